// Statement text rules that need no database: parameter names, the colon
// rules, dialect escapes and the date text form.
#include "db/SqlText.h"
#include "db/DbError.h"
#include "db/Dialects.h"
#include "db/Query.h"

#include <gtest/gtest.h>

using namespace ded::db;

namespace {

// One row of the scanner table: a statement, the distinct parameter names expected from it, and
// the text expected after rewriting.
struct ParamCase {
    const char *what;
    const char *sql;
    QStringList names;
    const char *rewritten; // each name replaced by <name>
};

class ParamScan : public testing::TestWithParam<ParamCase> {};

// rewriteParams gives two results in one pass: the rewritten text and, through the last argument,
// the list of names. Names are compared without regard to case and listed once, in the spelling
// met first, while the callback gets the spelling found at each place. So ":Cod", ":COD" and
// ":cod" list just "Cod" but are rewritten to <Cod>, <COD> and <cod>.
TEST_P(ParamScan, NamesAndRewrite)
{
    const ParamCase &c = GetParam();
    QStringList names;
    const QString out = rewriteParams(
        QString::fromUtf8(c.sql), [](const QString &n) { return "<" + n + ">"; }, &names);
    EXPECT_EQ(names, c.names) << c.what;
    EXPECT_EQ(out, QString::fromUtf8(c.rewritten)) << c.what;
}

// Literals, quoted identifiers and comments are copied as they stand, with colons and all. In
// "'it''s :no' || :yes" the doubled quote does not end the literal, so :no stays text and yes is
// the one parameter. Outside them "::" shrinks to a single colon and names nothing, and a colon
// followed by a blank or "=" is left alone. A literal without its closing quote runs to the end of
// the text, so the :p behind it is not a parameter.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamScan,
    testing::Values(ParamCase{"repeated name in other case is one parameter",
                              "a = :Cod or b = :COD or c = :cod",
                              {"Cod"},
                              "a = <Cod> or b = <COD> or c = <cod>"},
                    ParamCase{"doubled colon is a literal colon", "x::y :a", {"a"}, "x:y <a>"},
                    ParamCase{"numeric name", "k = :1", {"1"}, "k = <1>"},
                    ParamCase{"colon without name stays", "a := b : c", {}, "a := b : c"},
                    ParamCase{"string literal, doubled quote inside",
                              "'it''s :no' || :yes || ':no'",
                              {"yes"},
                              "'it''s :no' || <yes> || ':no'"},
                    ParamCase{"quoted identifier",
                              "select \"a:b\" from t where x = :p",
                              {"p"},
                              "select \"a:b\" from t where x = <p>"},
                    ParamCase{"line comment ends at the line break", "-- :no\n:yes", {"yes"}, "-- :no\n<yes>"},
                    ParamCase{"block comment across lines", "/* :no\n :no */ :yes", {"yes"}, "/* :no\n :no */ <yes>"},
                    ParamCase{"doubled colon inside a literal is kept", "':: :x'", {}, "':: :x'"},
                    ParamCase{"unterminated literal swallows the rest", "x = 'abc :p", {}, "x = 'abc :p"},
                    ParamCase{"names in order of first appearance", ":b :a :B", {"b", "a"}, "<b> <a> <B>"}));

// One source text with its expected form for each of the two engines.
struct EscapeCase {
    const char *sql;
    const char *sqlite;
    const char *pg;
};

class Escapes : public testing::TestWithParam<EscapeCase> {};

// Both dialects expand the same source text, so each row shows side by side where they part.
// Parameters such as :c and :empresa pass through expand unchanged, so they can still be bound
// afterwards.
TEST_P(Escapes, ExpandPerEngine)
{
    const EscapeCase &c = GetParam();
    EXPECT_EQ(SqliteDialect().expand(QString::fromUtf8(c.sql)), QString::fromUtf8(c.sqlite));
    EXPECT_EQ(PgDialect().expand(QString::fromUtf8(c.sql)), QString::fromUtf8(c.pg));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Escapes,
    testing::Values(
        EscapeCase{"select {user} from dual", "select upper(kelmo_user()) from dual",
                   "select upper(session_user) from dual"},
        EscapeCase{"{now}", "strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')",
                   "CAST(statement_timestamp() AS timestamp(0))"},
        EscapeCase{"{day(coalesce(a.dt, (b)))}", "strftime('%Y-%m-%d 00:00:00', coalesce(a.dt, (b)))",
                   "date_trunc('day', CAST(coalesce(a.dt, (b)) AS timestamp))"},
        EscapeCase{"{day({now})}", "strftime('%Y-%m-%d 00:00:00', strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))",
                   "date_trunc('day', CAST(CAST(statement_timestamp() AS timestamp(0)) AS timestamp))"},
        EscapeCase{"select {fn KELMO.PKG_KELMO.GET_EMPRESA} e", "select kelmo_pkg_kelmo_get_empresa() e",
                   "select kelmo.pkg_kelmo_get_empresa() e"},
        EscapeCase{"{fn KELMO.PERMISSAO_EMPRESA(:c)} = 1", "kelmo_permissao_empresa(:c) = 1",
                   "kelmo.permissao_empresa(:c) = 1"},
        EscapeCase{"{fn kelmo.pkg_erro.mensagem_erro('a)}')}", "kelmo_pkg_erro_mensagem_erro('a)}')",
                   "kelmo.pkg_erro_mensagem_erro('a)}')"},
        EscapeCase{"{call KELMO.PKG_KELMO.SET_EMPRESA(:empresa)}", "SELECT kelmo_pkg_kelmo_set_empresa(:empresa)",
                   "SELECT kelmo.pkg_kelmo_set_empresa(:empresa)"},
        EscapeCase{"{CALL KELMO.SET_NLS_PARAMETERS}", "SELECT kelmo_set_nls_parameters()",
                   "SELECT kelmo.set_nls_parameters()"},
        EscapeCase{"(select x from t order by id desc {First  Row})", "(select x from t order by id desc LIMIT 1)",
                   "(select x from t order by id desc FETCH FIRST 1 ROWS ONLY)"},
        EscapeCase{"x = '{user}' /* {now} */ -- {fn A.B}\n", "x = '{user}' /* {now} */ -- {fn A.B}\n",
                   "x = '{user}' /* {now} */ -- {fn A.B}\n"},
        // The session's work tables under their schema names, in any case
        // and spacing; other names, literals, comments and quoted names stay.
        EscapeCase{"DELETE FROM KELMO.CLAUSULA_IN WHERE CHAVE = :Chave",
                   "DELETE FROM temp.clausula_in WHERE CHAVE = :Chave",
                   "DELETE FROM pg_temp.clausula_in WHERE CHAVE = :Chave"},
        EscapeCase{"select * from kelmo . kelmo_session s,KELMO_VEN.Mapa_Sif_Ded063_Tmp t",
                   "select * from temp.kelmo_session s,temp.mapa_sif_ded063_tmp t",
                   "select * from pg_temp.kelmo_session s,pg_temp.mapa_sif_ded063_tmp t"},
        EscapeCase{"x.kelmo.clausula_in, kelmo.clausula_in2, xkelmo.clausula_in, kelmo.clausula_in.chave",
                   "x.kelmo.clausula_in, kelmo.clausula_in2, xkelmo.clausula_in, temp.clausula_in.chave",
                   "x.kelmo.clausula_in, kelmo.clausula_in2, xkelmo.clausula_in, pg_temp.clausula_in.chave"},
        EscapeCase{"'kelmo.clausula_in' \"kelmo\".\"clausula_in\" -- kelmo.clausula_in",
                   "'kelmo.clausula_in' \"kelmo\".\"clausula_in\" -- kelmo.clausula_in",
                   "'kelmo.clausula_in' \"kelmo\".\"clausula_in\" -- kelmo.clausula_in"}));

// A bad escape throws instead of passing into the statement as text. The four rows are an unknown
// word, a missing closing brace, a function name followed by something other than arguments, and
// an argument list that is not closed.
TEST(EscapeErrors, UnknownUnclosedOrBadNameThrow)
{
    const SqliteDialect d;
    for (const char *sql : {"{usr}", "select {now", "{fn KELMO.X; DROP TABLE t}", "{fn A.B(1}"})
        EXPECT_THROW(d.expand(QString::fromUtf8(sql)), DbError) << sql;
}

TEST(DateText, OneTextPerInstantAndParseBack)
{
    const QDate d(2026, 11, 30);
    // The fraction is written when there are milliseconds, and then with three digits: none at
    // midnight, ".040" for 40 ms.
    EXPECT_EQ(toSqlDateText(QDateTime(d, QTime(0, 0))), "2026-11-30 00:00:00");
    EXPECT_EQ(toSqlDateText(QDateTime(d, QTime(7, 5, 9, 40))), "2026-11-30 07:05:09.040");
    EXPECT_EQ(toSqlDateText(finalDayEnd(d)), "2026-11-30 23:59:59.136");

    // The parser takes a bare date, a blank or a T before the time, and fractions of differing
    // length: ".5" is 500 ms and ".136421" comes back as 136 ms. An empty QDateTime is expected
    // where the text is no date it accepts, such as 30 February or a date with the day first.
    struct {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"2026-11-30", calendarDateTime(d)},
        {"2026-11-30 23:59:59", calendarDateTime(d, QTime(23, 59, 59))},
        {"2026-11-30T23:59:59.5", calendarDateTime(d, QTime(23, 59, 59, 500))},
        {"2026-11-30 23:59:59.136421", calendarDateTime(d, QTime(23, 59, 59, 136))},
        // a server's offset is dropped: the day and time stay as written
        {"2026-11-30 12:00:00-03", calendarDateTime(d, QTime(12, 0))},
        {"2026-02-30 00:00:00", QDateTime()},
        {"30/11/2026", QDateTime()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseSqlDateTime(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Values belong to the parameter name, without regard to case, and not to a place in the text.
// Setting "a" fills :A, and when the new text says :a the 3 is still there. The name c is new and
// starts unbound; b is no longer in the text and goes, value included.
TEST(QueryText, ReplacingTextKeepsValuesOfNamesStillPresent)
{
    Query q;
    q.setSql(QStringList{"select * from t where a = :A", "and b = :b"});
    q.setFloat("a", 3);
    q.setText("B", "x");
    q.setSql("select * from t where a = :a and c = :c");
    // The lines below dereference the result of param, so a missing parameter must end the test
    // here.
    ASSERT_NE(q.param("A"), nullptr);
    EXPECT_TRUE(q.param("A")->bound);
    EXPECT_EQ(q.param("a")->value.toDouble(), 3.0);
    EXPECT_FALSE(q.param("c")->bound);
    EXPECT_FALSE(q.hasParam("b"));
    // Setting a name the statement does not hold is an error and not a silent no-op, so a misspelt
    // name shows up at once.
    EXPECT_THROW(q.setText("b", "x"), DbError);

    // Adding a line extends the list of names with d but leaves the value of a bound, just as
    // replacing the text did.
    q.addLine("and d = :d");
    EXPECT_EQ(q.paramNames(), (QStringList{"a", "c", "d"}));
    EXPECT_TRUE(q.param("a")->bound);
}

} // namespace
