// Named optional sections switched off and on in a statement's text, and the
// replace-all they are built on.
#include "DbFixture.h"

#include "db/Query.h"
#include "db/SqlMarkers.h"

using namespace ded::db;
using ded::test::DbTest;
using ded::test::Engine;

namespace {

// One row of the replace-all table: the text searched, what to find, what to put there, and the
// whole expected result, so a row also pins the parts that must stay untouched.
struct ReplaceCase {
    const char *what;
    const char *text, *find, *by, *expected;
};

class ReplaceAll : public testing::TestWithParam<ReplaceCase> {};

// The scan goes on behind each match in the source text and does not read its own output. With
// "::", find ":" and by "::", each colon is doubled once and the result is "::::"; a search that
// read its output again would keep finding colons. With ":::", find "::" and by ":", the first two
// colons become one and the third is left over, which gives "::". An empty find returns the text
// unchanged.
TEST_P(ReplaceAll, LeftToRightWithoutOverlap)
{
    const ReplaceCase &c = GetParam();
    EXPECT_EQ(replaceAll(c.text, c.find, c.by), QString::fromUtf8(c.expected)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceAll,
                         testing::Values(ReplaceCase{"every occurrence", "a:b:c", ":", "::", "a::b::c"},
                                         ReplaceCase{"replacement is not searched again", "::", ":", "::", "::::"},
                                         ReplaceCase{"overlapping candidates taken left to right", ":::", "::", ":",
                                                     "::"},
                                         ReplaceCase{"no occurrence", "abc", "x", "y", "abc"},
                                         ReplaceCase{"at both ends", "xax", "x", "", "a"},
                                         ReplaceCase{"empty find leaves the text", "abc", "", "z", "abc"}));

// One row of the switching table: the statement before, the names handed over in a single call,
// the state wanted, and the statement after. The state wanted may already hold, and then the text
// must come back as it was.
struct SwitchCase {
    const char *what;
    const char *sql;
    QStringList names;
    SectionState state;
    const char *expected;
};

class Switch : public testing::TestWithParam<SwitchCase> {};

TEST_P(Switch, RewritesTheText)
{
    const SwitchCase &c = GetParam();
    // This overload rewrites the string it is given, so the row's text goes into a variable first.
    QString sql = QString::fromUtf8(c.sql);
    switchSections(sql, c.names, c.state);
    EXPECT_EQ(sql, QString::fromUtf8(c.expected)) << c.what;
}

const auto Off = SectionState::Off;
const auto On = SectionState::On;

INSTANTIATE_TEST_SUITE_P(
    Cases, Switch,
    testing::Values(
        SwitchCase{"off: one comment, colons doubled",
                   "w /*A(I)*/and x = :p /*A(F)*/ z",
                   {"A"},
                   Off,
                   "w /*A(R)and x = ::p A(R)*/ z"},
        SwitchCase{"on: markers back, colons single",
                   "w /*A(R)and x = ::p A(R)*/ z",
                   {"A"},
                   On,
                   "w /*A(I)*/and x = :p /*A(F)*/ z"},
        SwitchCase{"off when already off: unchanged",
                   "w /*A(R)and x = ::p A(R)*/ z",
                   {"A"},
                   Off,
                   "w /*A(R)and x = ::p A(R)*/ z"},
        SwitchCase{"on when already on: unchanged",
                   "w /*A(I)*/and x = :p /*A(F)*/ z",
                   {"A"},
                   On,
                   "w /*A(I)*/and x = :p /*A(F)*/ z"},
        SwitchCase{"a name marking three sections switches all three",
                   "/*A(I)*/:a/*A(F)*/ :k /*A(I)*/:b/*A(F)*/\n/*A(I)*/:c/*A(F)*/",
                   {"A"},
                   Off,
                   "/*A(R)::aA(R)*/ :k /*A(R)::bA(R)*/\n/*A(R)::cA(R)*/"},
        SwitchCase{"colons outside the sections are left alone",
                   ":x /*A(I)*/:a/*A(F)*/ :y",
                   {"A"},
                   Off,
                   ":x /*A(R)::aA(R)*/ :y"},
        SwitchCase{"a name in no marker changes nothing", "/*A(I)*/:a/*A(F)*/", {"B"}, Off, "/*A(I)*/:a/*A(F)*/"},
        SwitchCase{"LINHA leaves LINHA_PRODUCAO alone",
                   "/*LINHA(I)*/:l/*LINHA(F)*/ /*LINHA_PRODUCAO(I)*/:lp/*LINHA_PRODUCAO(F)*/",
                   {"LINHA"},
                   Off,
                   "/*LINHA(R)::lLINHA(R)*/ /*LINHA_PRODUCAO(I)*/:lp/*LINHA_PRODUCAO(F)*/"},
        SwitchCase{"LINHA_PRODUCAO leaves LINHA alone, also off",
                   "/*LINHA(R)::lLINHA(R)*/ /*LINHA_PRODUCAO(R)::lpLINHA_PRODUCAO(R)*/",
                   {"LINHA_PRODUCAO"},
                   On,
                   "/*LINHA(R)::lLINHA(R)*/ /*LINHA_PRODUCAO(I)*/:lp/*LINHA_PRODUCAO(F)*/"},
        SwitchCase{"several names in one call, in the order given",
                   "/*A(I)*/:a/*A(F)*/ /*B(I)*/:b/*B(F)*/ /*C(I)*/:c/*C(F)*/",
                   {"C", "A"},
                   Off,
                   "/*A(R)::aA(R)*/ /*B(I)*/:b/*B(F)*/ /*C(R)::cC(R)*/"},
        SwitchCase{"a doubled colon inside an on section survives off and on",
                   "/*A(R)x::::int A(R)*/",
                   {"A"},
                   On,
                   "/*A(I)*/x::int /*A(F)*/"},
        SwitchCase{"a section spanning lines",
                   "where 1=1\n/*A(I)*/\n and x = :p\n/*A(F)*/\norder by 1",
                   {"A"},
                   Off,
                   "where 1=1\n/*A(R)\n and x = ::p\nA(R)*/\norder by 1"},
        SwitchCase{
            "an opening marker without a closing one is left as it is", "/*A(I)*/ :a", {"A"}, Off, "/*A(I)*/ :a"},
        SwitchCase{"a closing marker before the opening one is not a section",
                   "/*A(F)*/ :x /*A(I)*/ :a",
                   {"A"},
                   Off,
                   "/*A(F)*/ :x /*A(I)*/ :a"},
        SwitchCase{"another section nested inside is carried along",
                   "/*A(I)*/:a /*B(I)*/:b/*B(F)*//*A(F)*/",
                   {"A"},
                   Off,
                   "/*A(R)::a /*B(I)*/::b/*B(F)*/A(R)*/"}));

// Off then on gives back the stored text exactly, for every name and every
// order of switching, also after switching twice.
TEST(SwitchRoundTrip, OffThenOnRestoresTheStoredText)
{
    // A marks two sections and B one, and the body of B has brackets of its own. The :k in the
    // first line lies outside both and must come through unchanged.
    const QString stored = QStringLiteral("select 1 from t where x = :k\n"
                                          "/*A(I)*/and a = :a /*A(F)*/\n"
                                          "/*B(I)*/and b in (select n from u where c = :k) /*B(F)*/\n"
                                          "/*A(I)*/and a2 = :a /*A(F)*/");
    // The last list names B twice, so one call meets a section that is already in the state asked
    // for.
    for (const QStringList &names :
         {QStringList{"A"}, QStringList{"B"}, QStringList{"A", "B"}, QStringList{"B", "A", "B"}}) {
        QString sql = stored;
        switchSections(sql, names, SectionState::Off);
        // Without this check a switchSections that did nothing at all would pass the round trip.
        EXPECT_NE(sql, stored);
        // A second Off must leave the colons alone. If it doubled them again, ":a" would become
        // "::::a", and the single On below would bring back "::a" instead of the stored text.
        switchSections(sql, names, SectionState::Off);
        switchSections(sql, names, SectionState::On);
        EXPECT_EQ(sql, stored) << names.join(',').toStdString();
        // The same holds for On: the sections are already live, and nothing may be halved or
        // rewritten again.
        switchSections(sql, names, SectionState::On);
        EXPECT_EQ(sql, stored);
    }
}

// On a query: the parameters of an off section leave the statement; a name
// that also stands outside the section stays, with its value; switching the
// section on again brings its own parameters back without a value.
TEST(SwitchOnQuery, ParametersOfAnOffSectionVanish)
{
    Query q;
    // The name k stands both in the first line and inside section A, while a stands in A alone.
    // That difference decides which of them outlives the switch.
    q.setSql(QStringList{"select 1 from t where x = :k", "/*A(I)*/and a = :a and k2 = :k /*A(F)*/",
                         "/*B(I)*/and b = :b /*B(F)*/"});
    q.setFloat("k", 7);
    q.setFloat("a", 1);
    q.setFloat("b", 2);
    switchSections(q, {"A"}, SectionState::Off);
    // Taking A out removes a, but k is still found in the first line and b in section B, so both
    // stay with the values set above.
    EXPECT_EQ(q.paramNames(), QStringList({"k", "b"}));
    EXPECT_EQ(q.param("k")->value.toDouble(), 7);
    EXPECT_EQ(q.param("b")->value.toDouble(), 2);

    switchSections(q, {"A"}, SectionState::On);
    // The names follow their first appearance in the text, so a returns to its place between k and
    // b rather than at the end.
    EXPECT_EQ(q.paramNames(), QStringList({"k", "a", "b"}));
    // The 1 set earlier went away with the name. Whoever switches a section on has to set its
    // parameters again before relying on them.
    EXPECT_FALSE(q.param("a")->bound);
}

// A query whose name marks nothing is still written back, which closes it.
class SwitchOnOpenQuery : public DbTest {};

TEST_P(SwitchOnOpenQuery, RunsOnEveryEngineAndClosesTheQuery)
{
    if (IsSkipped())
        return;
    attach();
    // The counts below follow from these three rows: ids 1 to 3 with the names a, b and c.
    native->exec("INSERT INTO kelmo.evento (id, valor, nome) VALUES (1, 1, 'a'), (2, 2, 'b'), (3, 3, 'c')");
    Query q;
    q.setSql(QStringList{"select count(*) as n from kelmo.evento where id > :minimo",
                         "/*MAX(I)*/and id < :maximo /*MAX(F)*/", "/*NOME(I)*/and nome = :nome /*NOME(F)*/"});
    // With NOME off, :nome is no longer in the statement, so the first open needs values for
    // minimo and maximo alone.
    switchSections(q, {"NOME"}, SectionState::Off);
    q.setFloat("minimo", 0);
    q.setFloat("maximo", 3);
    q.open();
    // Above 0 and below 3 leaves the ids 1 and 2.
    EXPECT_EQ(q.asInteger("n"), 2);

    // Dropping the upper limit rewrites the statement, which closes the open query. The value 0 of
    // minimo is kept, so the next open needs no new setting and counts all three rows.
    switchSections(q, {"MAX"}, SectionState::Off);
    EXPECT_FALSE(q.isOpen());
    q.open();
    EXPECT_EQ(q.asInteger("n"), 3);

    switchSections(q, {"NADA"}, SectionState::Off);
    EXPECT_FALSE(q.isOpen());

    switchSections(q, {"NOME"}, SectionState::On);
    // This has to come after the switch: setting a parameter that the statement does not hold
    // throws. MAX is still off, so the name alone narrows the count to the row with id 2.
    q.setText("nome", "b");
    q.open();
    EXPECT_EQ(q.asInteger("n"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, SwitchOnOpenQuery, ded::test::bothEngines(), ded::test::engineName);

} // namespace
