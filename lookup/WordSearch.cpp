/*
 * Builds the text pieces of a column search: the caller's statement becomes a named subquery, one
 * line filters it by a typed word, and another orders it. wrapStatement writes the two marker
 * lines that the later filter and order edits refer to. wordFilter returns its line and its value
 * apart; the line holds just the parameter name, so the value has to be bound to kWordParam before
 * the statement runs.
 */
#include "WordSearch.h"

#include "db/SqlMarkers.h"

namespace ded::lookup {

// Holds the same nine texts as operators2 with the first three in another order, so an index into
// one list doesn't fit the other. The list is static, which keeps the returned reference valid.
const QStringList &operators5()
{
    static const QStringList ops = {
        QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
        QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
        QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
    return ops;
}

const QStringList &operators2()
{
    static const QStringList ops = {
        QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
        QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
        QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
    return ops;
}

QString quoteIdentifier(const QString &name)
{
    QString q = name;
    // Doubling keeps an inner quote from ending the identifier early: a"b becomes "a""b".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString escapeLike(const QString &word)
{
    QString out;
    out.reserve(word.size() + 4);
    for (const QChar c : word) {
        // The backslash is escaped too, or a typed one would act on the character after it. Typed
        // 5%_a becomes 5\%\_a.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

WordFilter wordFilter(const QString &column, const QString &op, CaseOption caseOption, const QString &word)
{
    QString value = word.trimmed();
    const bool like =
        op == QLatin1String("Iniciado") || op == QLatin1String("Finalizado") || op == QLatin1String("Contendo");
    // Columns of any type compare as text under LIKE and under a case
    // function; identical comparisons with an operator leave the column's
    // type to the engine, as a typed comparison would.
    const QString asText = QStringLiteral("CAST(%1 AS VARCHAR(4000))").arg(quoteIdentifier(column));
    QString expr;
    switch (caseOption) {
    case CaseOption::Maiusculas:
        expr = QStringLiteral("UPPER(%1)").arg(asText);
        value = value.toUpper();
        break;
    case CaseOption::Minusculas:
        expr = QStringLiteral("LOWER(%1)").arg(asText);
        value = value.toLower();
        break;
    case CaseOption::Identico:
        expr = like ? asText : quoteIdentifier(column);
        break;
    }
    WordFilter f;
    const QString param = QLatin1Char(':') + kWordParam;
    // With "Contendo", Maiusculas and the word " ab% " on NOME, the value is %AB\%% and the line
    // compares UPPER(CAST("NOME" AS VARCHAR(4000))). Escaping comes before the outer wildcards are
    // added, so those keep their meaning. An empty word leaves only wildcards, which match every
    // non-null text.
    if (like) {
        const QString literal = escapeLike(value);
        if (op == QLatin1String("Iniciado"))
            f.value = literal + QLatin1Char('%');
        else if (op == QLatin1String("Finalizado"))
            f.value = QLatin1Char('%') + literal;
        else
            f.value = QLatin1Char('%') + literal + QLatin1Char('%');
        f.line = QStringLiteral("WHERE %1 LIKE %2%3").arg(expr, param, kLikeEscape);
    } else {
        static const QStringList relational = {QStringLiteral("="), QStringLiteral("<"),  QStringLiteral("<="),
                                               QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
        // Only the listed operators reach the text.
        const QString o = relational.contains(op) ? op : QStringLiteral("=");
        f.value = value;
        f.line = QStringLiteral("WHERE %1 %2 %3").arg(expr, o, param);
    }
    return f;
}

QStringList wrapStatement(const QString &sql, const QString &alias, const QString &orderField, const QString &head)
{
    QStringList lines;
    lines << head
          << sql
          // PostgreSQL wants every subquery in FROM named.
          << (alias.isEmpty() ? QStringLiteral(") PESQUISA") : QStringLiteral(") ") + alias + QLatin1Char(' '))
          << db::kWhereMarker << db::kOrderByMarker;
    // A blank order field leaves the ORDER BY marker as the last line, where an order can still be
    // added later.
    if (!orderField.trimmed().isEmpty())
        lines << db::orderByColumn(orderField.trimmed());
    return lines;
}

QStringList sortedBy(const QStringList &sql, const QString &fieldName, const QStringList &fields)
{
    return db::replaceOrderBy(sql, db::orderByColumn(fieldName, fields), {db::kWhereMarker});
}

} // namespace ded::lookup
