/*
 * Rewrites a portable statement into one engine's SQL in two passes. Dialect::expand() first has
 * expandEscapes() replace the {…} escapes, then scans the result for the session work tables and
 * moves them to the engine's session schema. Both passes copy literals and comments over whole by
 * means of scan::skipQuoted(), so text inside them is not rewritten. The scanning is shared; the
 * SQLite and PostgreSQL classes supply just the replacement text through virtual methods.
 * Malformed input throws DbError before any text is returned, and the dialect objects hold no
 * state.
 */
#include "Dialect.h"
#include "DbError.h"
#include "Dialects.h"
#include "SqlScan.h"

#include <QRegularExpression>

namespace ded::db {

namespace {

// Index of the '}' closing the escape opened at `open`, or -1. Literals and
// comments inside the escape are skipped; nested escapes are allowed.
qsizetype matchingBrace(const QString &sql, qsizetype open)
{
    // Depth counts the braces still open. For "{day({now})}" it goes 1, 2, 1, 0, and the index
    // returned is 11, the last brace, not the inner one at 9.
    int depth = 0;
    qsizetype i = open;
    const qsizetype n = sql.size();
    while (i < n) {
        // Jumping over quoted text keeps a brace inside a literal, such as '}', from closing the
        // escape early.
        const qsizetype end = scan::skipQuoted(sql, i);
        if (end >= 0) {
            i = end;
            continue;
        }
        if (sql[i] == QLatin1Char('{'))
            ++depth;
        else if (sql[i] == QLatin1Char('}') && --depth == 0)
            return i;
        ++i;
    }
    return -1;
}

// "NAME(args)" or "NAME" -> name and args; throws for anything else.
void splitCall(const QString &body, const QString &escape, QString &name, QString &args)
{
    // The name ends up in the SQL text, so it has to be identifiers joined by single dots:
    // "KELMO.PERMISSAO" passes, "A..B" and "1X" throw.
    static const QRegularExpression nameRe(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)*$"));
    const QString t = body.trimmed();
    const qsizetype paren = t.indexOf(QLatin1Char('('));
    if (paren < 0) {
        // A routine without parentheses gets empty arguments. functionCall() still writes the
        // parentheses, so {fn A.B} becomes a_b() on SQLite.
        name = t;
        args.clear();
    } else {
        if (!t.endsWith(QLatin1Char(')')))
            throw DbError(QStringLiteral("Invalid {%1 ...} escape: %2").arg(escape, t));
        name = t.left(paren).trimmed();
        // Takes what lies between the first '(' and the final ')'. For "F(a, b)" the size is 7 and
        // paren is 1, so 4 characters are taken from index 2: "a, b".
        args = t.mid(paren + 1, t.size() - paren - 2);
    }
    if (!nameRe.match(name).hasMatch())
        throw DbError(QStringLiteral("Invalid routine name in {%1 ...} escape: %2").arg(escape, name));
}

QStringList routineParts(const QString &oracleName)
{
    return oracleName.trimmed().toLower().split(QLatin1Char('.'));
}

} // namespace

const QStringList &Dialect::sessionTables()
{
    // Entries must be lower case with exactly one dot: expand() compares them with the lower-case
    // pair from dottedName() and keeps what follows the dot as the table name.
    static const QStringList tables{QStringLiteral("kelmo.clausula_in"), QStringLiteral("kelmo.kelmo_session"),
                                    QStringLiteral("kelmo_ven.mapa_sif_ded063_tmp")};
    return tables;
}

namespace {

// Whether `sql` may name a session work table (a cheap test before the scan).
bool mayNameSessionTable(const QString &sql)
{
    // Looks for the last part alone, because blanks may surround the dot, as in "KELMO .
    // CLAUSULA_IN", and a search for the full name would miss that. A false hit, for example
    // inside a literal, merely costs the scan in expand().
    for (const QString &t : Dialect::sessionTables())
        if (sql.contains(QStringView(t).mid(t.indexOf(QLatin1Char('.')) + 1), Qt::CaseInsensitive))
            return true;
    return false;
}

// Reads "name [blanks] . [blanks] name" at i; returns its end, or -1.
qsizetype dottedName(const QString &sql, qsizetype i, QString &lowerName)
{
    const qsizetype n = sql.size();
    // Gives the index just past the identifier that starts at j, or -1 when j is at the end or
    // holds neither a letter nor an underscore.
    auto word = [&](qsizetype j) {
        if (j >= n || !(sql[j].isLetter() || sql[j] == QLatin1Char('_')))
            return qsizetype(-1);
        while (j < n && scan::isNameChar(sql[j]))
            ++j;
        return j;
    };
    const qsizetype first = word(i);
    if (first < 0)
        return -1;
    qsizetype j = first;
    while (j < n && sql[j].isSpace())
        ++j;
    if (j >= n || sql[j] != QLatin1Char('.'))
        return -1;
    ++j;
    while (j < n && sql[j].isSpace())
        ++j;
    const qsizetype second = word(j);
    if (second < 0)
        return -1;
    // Set on success only. Case and blanks are normalised here, so "KELMO . Clausula_In" yields
    // "kelmo.clausula_in" and can be looked up directly.
    lowerName = sql.mid(i, first - i).toLower() + QLatin1Char('.') + sql.mid(j, second - j).toLower();
    return second;
}

} // namespace

QString Dialect::expand(const QString &sql) const
{
    // Escapes go first so that a work table named inside an escape's arguments is also seen by the
    // scan below.
    const QString expanded = expandEscapes(sql);
    if (!mayNameSessionTable(expanded))
        return expanded;
    QString out;
    out.reserve(expanded.size() + 16);
    const qsizetype n = expanded.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype end = scan::skipQuoted(expanded, i);
        if (end >= 0) {
            out += QStringView(expanded).mid(i, end - i);
            i = end;
            continue;
        }
        const QChar c = expanded[i];
        // A name may start only where no longer name is in progress. In "A.KELMO.CLAUSULA_IN" the
        // pair A.KELMO is copied first, and CLAUSULA_IN then follows a dot, so nothing is
        // replaced.
        const bool starts = (c.isLetter() || c == QLatin1Char('_')) &&
                            (i == 0 || !(scan::isNameChar(expanded[i - 1]) || expanded[i - 1] == QLatin1Char('.') ||
                                         expanded[i - 1] == QLatin1Char('$')));
        QString name;
        const qsizetype stop = starts ? dottedName(expanded, i, name) : -1;
        if (stop < 0) {
            if (starts) { // copy the whole word: no table name starts inside it
                qsizetype j = i;
                while (j < n && scan::isNameChar(expanded[j]))
                    ++j;
                out += QStringView(expanded).mid(i, j - i);
                i = j;
            } else {
                out += c;
                ++i;
            }
            continue;
        }
        // (also as the qualifier of a column: KELMO.CLAUSULA_IN.CHAVE)
        if (sessionTables().contains(name)) {
            // On SQLite KELMO.CLAUSULA_IN.CHAVE becomes temp.clausula_in.CHAVE. The scan resumes
            // at ".CHAVE", which is copied character by character because a name after a dot is
            // not a start.
            out += sessionSchema() + QLatin1Char('.') + name.mid(name.indexOf(QLatin1Char('.')) + 1);
        } else {
            out += QStringView(expanded).mid(i, stop - i);
        }
        i = stop;
    }
    return out;
}

QString Dialect::expandEscapes(const QString &sql) const
{
    if (!sql.contains(QLatin1Char('{')))
        return sql;
    QString out;
    out.reserve(sql.size() + 32);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype end = scan::skipQuoted(sql, i);
        if (end >= 0) {
            out += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        if (sql[i] != QLatin1Char('{')) {
            out += sql[i];
            ++i;
            continue;
        }
        const qsizetype close = matchingBrace(sql, i);
        if (close < 0)
            throw DbError(QStringLiteral("Unclosed escape in statement: %1").arg(sql.mid(i, 40)));
        // The lower-case copy serves to recognise the keyword. Arguments are cut from body, which
        // keeps its case, since folding would change the literals in them.
        const QString body = sql.mid(i + 1, close - i - 1).trimmed();
        const QString lower = body.toLower();
        // The greedy group runs to the last parenthesis, so "day(f(a, b))" captures "f(a, b)". The
        // dot also matches line breaks, which lets the expression span lines.
        static const QRegularExpression dayRe(QStringLiteral("^day\\s*\\((.*)\\)$"),
                                              QRegularExpression::DotMatchesEverythingOption |
                                                  QRegularExpression::CaseInsensitiveOption);
        QString name, args;
        if (lower == QLatin1String("user")) {
            out += currentUser();
        } else if (lower == QLatin1String("now")) {
            out += currentTimestamp();
        } else if (lower.simplified() == QLatin1String("first row")) {
            out += firstRowOnly();
        } else if (const auto m = dayRe.match(body); m.hasMatch()) {
            // The argument is expanded by recursion before it is wrapped. {day({now})} captures
            // "{now}", which turns into the engine's clock expression inside truncDay().
            out += truncDay(expandEscapes(m.captured(1)));
        } else if (lower.startsWith(QLatin1String("fn")) && body.size() > 2 && body[2].isSpace()) {
            // The name is split off and checked as written; only the arguments are expanded
            // afterwards, so an escape cannot supply the routine name.
            splitCall(body.mid(3), QStringLiteral("fn"), name, args);
            out += functionCall(name, expandEscapes(args));
        } else if (lower.startsWith(QLatin1String("call")) && body.size() > 4 && body[4].isSpace()) {
            splitCall(body.mid(5), QStringLiteral("call"), name, args);
            out += procedureCall(name, expandEscapes(args));
        } else {
            throw DbError(QStringLiteral("Unknown escape in statement: {%1}").arg(body));
        }
        // Resumes after the closing brace in the source text. The replacement itself is not
        // scanned again for escapes.
        i = close + 1;
    }
    return out;
}

// --- SQLite -------------------------------------------------------------

QString SqliteDialect::name() const
{
    return QStringLiteral("sqlite");
}
QString SqliteDialect::currentUser() const
{
    return QStringLiteral("upper(kelmo_user())");
}
QString SqliteDialect::currentTimestamp() const
{
    // SQLite's 'now' is UTC; 'localtime' shifts it. The result has the same layout as the stored
    // date text, so the two compare correctly as strings.
    return QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')");
}
QString SqliteDialect::truncDay(const QString &expr) const
{
    // arg() replaces %1 alone: its markers need a digit after the percent sign, so %Y, %m and %d
    // reach strftime intact.
    return QStringLiteral("strftime('%Y-%m-%d 00:00:00', %1)").arg(expr);
}
QString SqliteDialect::routineName(const QString &oracleName) const
{
    return routineParts(oracleName).join(QLatin1Char('_'));
}
QString SqliteDialect::functionCall(const QString &oracleName, const QString &args) const
{
    return routineName(oracleName) + QLatin1Char('(') + args + QLatin1Char(')');
}
QString SqliteDialect::procedureCall(const QString &oracleName, const QString &args) const
{
    return QStringLiteral("SELECT ") + functionCall(oracleName, args);
}
QString SqliteDialect::firstRowOnly() const
{
    return QStringLiteral("LIMIT 1");
}
QString SqliteDialect::enableRole(const QString &) const
{
    // An empty text tells the caller that there is no statement to run.
    return QString();
}
QString SqliteDialect::sessionSchema() const
{
    return QStringLiteral("temp");
}

// --- PostgreSQL ---------------------------------------------------------

QString PgDialect::name() const
{
    return QStringLiteral("postgresql");
}
QString PgDialect::currentUser() const
{
    return QStringLiteral("upper(session_user)");
}
QString PgDialect::sessionSchema() const
{
    return QStringLiteral("pg_temp");
}
// The clock when the statement started, not when an enclosing transaction
// did (the host's connection may keep one open).
QString PgDialect::currentTimestamp() const
{
    return QStringLiteral("CAST(statement_timestamp() AS timestamp(0))");
}
QString PgDialect::truncDay(const QString &expr) const
{
    // The cast settles the type: a date column and a text parameter sent untyped both give a
    // timestamp without time zone.
    return QStringLiteral("date_trunc('day', CAST(%1 AS timestamp))").arg(expr);
}
QString PgDialect::routineName(const QString &oracleName) const
{
    QStringList parts = routineParts(oracleName);
    // A name without a schema is returned bare, leaving the server's search path to find it.
    // Otherwise the first part stays the schema and the rest is joined: "A.B.C" gives "a.b_c".
    if (parts.size() < 2)
        return parts.value(0);
    const QString schema = parts.takeFirst();
    return schema + QLatin1Char('.') + parts.join(QLatin1Char('_'));
}
QString PgDialect::functionCall(const QString &oracleName, const QString &args) const
{
    return routineName(oracleName) + QLatin1Char('(') + args + QLatin1Char(')');
}
QString PgDialect::procedureCall(const QString &oracleName, const QString &args) const
{
    return QStringLiteral("SELECT ") + functionCall(oracleName, args);
}
QString PgDialect::firstRowOnly() const
{
    return QStringLiteral("FETCH FIRST 1 ROWS ONLY");
}
QString PgDialect::enableRole(const QString &role) const
{
    // SET ROLE takes no bind parameter, so the name is written into the statement and must match a
    // plain identifier first. An empty name, or one with a blank inside, throws.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ident.match(role).hasMatch())
        throw DbError(QStringLiteral("Invalid role name: %1").arg(role));
    return QStringLiteral("SET ROLE ") + role.toLower();
}

} // namespace ded::db
