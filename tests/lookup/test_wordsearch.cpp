// The text rules of the search: the filter line and its bound value, the
// marker rewrites, and the LIKE match that SQLite connections use.
#include "LookupDb.h"

#include "db/SqlMarkers.h"
#include "db/SqliteFunctions.h"
#include "lookup/WordSearch.h"

#include <gtest/gtest.h>

using namespace ded::lookup;

namespace {

struct FilterCase {
    const char *op;
    CaseOption option;
    const char *word;
    const char *line;
    const char *value;
};

TEST(WordFilter, LineAndBoundValueByOperatorAndCase)
{
    const FilterCase cases[] = {
        {"Contendo", CaseOption::Maiusculas, " joão ",
         R"(WHERE UPPER(CAST("Nome" AS VARCHAR(4000))) LIKE :wordsearch ESCAPE '\')", "%JOÃO%"},
        {"Iniciado", CaseOption::Minusculas, "ÁGUA",
         R"(WHERE LOWER(CAST("Nome" AS VARCHAR(4000))) LIKE :wordsearch ESCAPE '\')", "água%"},
        {"Finalizado", CaseOption::Identico, "Ltda",
         R"(WHERE CAST("Nome" AS VARCHAR(4000)) LIKE :wordsearch ESCAPE '\')", "%Ltda"},
        // Wildcards and the escape character typed by the user match literally.
        {"Contendo", CaseOption::Identico, "100%_a\\b",
         R"(WHERE CAST("Nome" AS VARCHAR(4000)) LIKE :wordsearch ESCAPE '\')", "%100\\%\\_a\\\\b%"},
        // Quotes never reach the text: the word is a bound value.
        {"=", CaseOption::Identico, "d'água\"", R"(WHERE "Nome" = :wordsearch)", "d'água\""},
        {"<=", CaseOption::Maiusculas, "b", R"(WHERE UPPER(CAST("Nome" AS VARCHAR(4000))) <= :wordsearch)", "B"},
        // Anything that is not a listed operator compares with "=".
        {"; DROP", CaseOption::Identico, "x", R"(WHERE "Nome" = :wordsearch)", "x"},
    };
    for (const FilterCase &c : cases) {
        const WordFilter f =
            wordFilter(QStringLiteral("Nome"), QString::fromUtf8(c.op), c.option, QString::fromUtf8(c.word));
        EXPECT_EQ(f.line, QString::fromUtf8(c.line)) << c.op << " " << c.word;
        EXPECT_EQ(f.value, QString::fromUtf8(c.value)) << c.op << " " << c.word;
    }
    // A column name with a double quote stays one identifier.
    EXPECT_EQ(wordFilter(QStringLiteral("a\"b"), QStringLiteral("="), CaseOption::Identico, QStringLiteral("1")).line,
              QStringLiteral(R"(WHERE "a""b" = :wordsearch)"));
}

TEST(MarkerRewrite, OneFilterAndOneOrderWhateverTheSequence)
{
    QStringList sql = wrapStatement(QStringLiteral("SELECT a, b FROM t"));
    ASSERT_EQ(sql, (QStringList{"SELECT * FROM (", "SELECT a, b FROM t", ") PESQUISA", "/* Clausula WHERE */",
                                "/* Clausula ORDER BY */"}));
    sql = ded::db::replaceWhere(sql, {QStringLiteral("WHERE a = 1")});
    sql = ded::db::replaceWhere(sql, {QStringLiteral("WHERE a = 2")});
    EXPECT_EQ(sql.filter(QStringLiteral("WHERE a")), QStringList{QStringLiteral("WHERE a = 2")});
    sql = sortedBy(sql, QStringLiteral("b"));
    sql = sortedBy(sql, QStringLiteral("a"));
    // Searching after sorting keeps the sort; sorting after searching keeps the filter.
    sql = ded::db::replaceWhere(sql, {QStringLiteral("WHERE a = 3")});
    EXPECT_EQ(sql, (QStringList{"SELECT * FROM (", "SELECT a, b FROM t", ") PESQUISA", "/* Clausula WHERE */",
                                "WHERE a = 3", "/* Clausula ORDER BY */", "ORDER BY \"a\" NULLS LAST"}));
    // The status dialog's shape, and an order line at opening.
    EXPECT_EQ(wrapStatement(QStringLiteral("S"), QStringLiteral("T"), QStringLiteral(" x "),
                            QStringLiteral("SELECT T.*  FROM (")),
              (QStringList{"SELECT T.*  FROM (", "S", ") T ", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                           "ORDER BY \"x\" NULLS LAST"}));
    // Without markers the filter still goes in once, before any ORDER BY marker.
    const QStringList bare = ded::db::replaceWhere({QStringLiteral("SELECT 1")}, {QStringLiteral("WHERE 1=1")});
    EXPECT_EQ(bare, (QStringList{"SELECT 1", "/* Clausula WHERE */", "WHERE 1=1"}));
    EXPECT_EQ(ded::db::replaceWhere(bare, {QStringLiteral("WHERE 2=2")}),
              (QStringList{"SELECT 1", "/* Clausula WHERE */", "WHERE 2=2"}));
}

TEST(SqliteLike, CaseSensitiveWholeCharactersWithEscape)
{
    struct Case {
        const char32_t *pattern;
        const char32_t *text;
        bool match;
    };
    const Case cases[] = {
        {U"%ÃO%", U"JOÃO", true},  {U"%ão%", U"JOÃO", false},  {U"a_c", U"aÇc", true},      {U"a\\_c", U"a_c", true},
        {U"a\\_c", U"abc", false}, {U"100\\%", U"100%", true}, {U"100\\%", U"1000", false}, {U"%%", U"", true},
        {U"%b%b", U"abab", true},  {U"%b%b", U"abba", false},  {U"", U"x", false},          {U"A%", U"a", false},
    };
    for (const Case &c : cases) {
        const std::u32string p(c.pattern), t(c.text);
        EXPECT_EQ(ded::db::likeMatch(p.data(), long(p.size()), t.data(), long(t.size()), U'\\'), c.match)
            << QString::fromUcs4(p.data(), p.size()).toStdString() << " ~ "
            << QString::fromUcs4(t.data(), t.size()).toStdString();
    }
}

} // namespace
