#pragma once
// The text side of a search window: the filter line that a typed word adds
// after the "/* Clausula WHERE */" marker, and the order line after the
// "/* Clausula ORDER BY */" marker. The word always travels as a bound
// parameter; only column names chosen from the statement's own result
// columns are written into the text (quoted).
#include <QString>
#include <QStringList>

namespace ded::lookup {

// Name of the parameter that carries the typed word.
inline const QString kWordParam = QStringLiteral("wordsearch");

// Case options of the search panel.
enum class CaseOption { Maiusculas, Minusculas, Identico };

// Operators as the newer dialogs list them, and as TF_PesquisaGlobal2 does.
const QStringList &operators5();
const QStringList &operators2();

// A column name as a quoted identifier (inner double quotes doubled).
QString quoteIdentifier(const QString &name);

// The typed word with LIKE's wildcards and the escape character made literal
// (each '\', '%' and '_' gets a '\' in front); used with ESCAPE '\'.
QString escapeLike(const QString &word);

// The ESCAPE clause that goes with escapeLike().
inline const QString kLikeEscape = QStringLiteral(" ESCAPE '\\'");

struct WordFilter {
    QString line;  // "WHERE <column expression> <comparison> :wordsearch"
    QString value; // value to bind as text to kWordParam
};

// The filter for a column, an operator text ("Iniciado", "Finalizado",
// "Contendo", "=", "<", "<=", ">", ">=", "<>") and a word. The word is
// trimmed; upper case compares UPPER(column) with the upper-cased word,
// lower case LOWER(column) with the lower-cased word, identical the column
// as it stands. LIKE operators compare the column as text and treat the
// word literally; the others compare with the operator.
WordFilter wordFilter(const QString &column, const QString &op, CaseOption caseOption, const QString &word);

// The statement shape of the newer dialogs: "SELECT * FROM (", the caller's
// statement, ")" with a name for the subquery (`alias`, or PESQUISA), the two
// marker lines, and an
// order line when `orderField` is not empty.
QStringList wrapStatement(const QString &sql, const QString &alias = QString(), const QString &orderField = QString(),
                          const QString &head = QStringLiteral("SELECT * FROM ("));

// The statement sorted (ascending) by one of its result columns: the one
// place that rewrites the order after the ORDER BY marker. With the
// statement's result columns (`fields`) the others follow as tie-breakers
// (db::orderByColumn).
QStringList sortedBy(const QStringList &sql, const QString &fieldName, const QStringList &fields = {});

} // namespace ded::lookup
