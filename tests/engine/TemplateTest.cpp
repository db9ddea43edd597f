/*
 * Checks how template text becomes a report object and how faulty text is refused. A table of
 * small templates, each with one fault, runs through a single test body that expects an
 * EngineError whose message helps to find the fault. The other tests parse a template using the
 * different component kinds and read the settings back through the typed accessors, then load the
 * built-in templates from the Qt resources. Nothing is shared between tests; each one parses or
 * loads its own report.
 */
#include "engine/Template.h"

#include <QDir>
#include <gtest/gtest.h>
#include <set>

using namespace ded::engine;

namespace {

// One faulty template and what its error must say. The name becomes the suffix of the generated
// test name, so it has to be unique in the table and made of letters and digits.
struct LoadError {
    const char *name;
    const char *text;
    std::vector<const char *> mentions; // every one must appear in the message
};

class TemplateErrors : public ::testing::TestWithParam<LoadError> {};

TEST_P(TemplateErrors, AreClearAndNameTheTemplateAndComponent)
{
    const LoadError &c = GetParam();
    try {
        parseTemplate(QString::fromUtf8(c.text), QStringLiteral("t.report"));
        // Reached only when parseTemplate accepts the faulty text. FAIL() leaves the test body,
        // and an exception of another type is not caught here, so googletest reports that as a
        // failure too.
        FAIL() << "loaded without error";
    } catch (const EngineError &e) {
        // The name passed by the caller is looked for, not the "r" of the template's own report
        // line.
        EXPECT_TRUE(e.message().contains("t.report")) << e.what();
        for (const char *m : c.mentions)
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(m))) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TemplateErrors,
    ::testing::Values(
        LoadError{
            "UnknownField", "report r\nfields A B\ndetail height=4\n  field f1 field=C\n", {"'f1'", "'C'", "line 4"}},
        LoadError{"UnknownSumField", "report r\nfields A\ndetail height=4\n  calc c1 sum=B\n", {"'c1'", "'B'"}},
        LoadError{"GroupOnUnknownField", "report r\nfields A\ngroup X\n", {"'X'"}},
        LoadError{"DuplicateName",
                  "report r\ndetail height=4\n  label Lb text=a\nsummary height=4\n  label lB text=b\n",
                  {"'lB'", "duplicate", "line 3"}},
        LoadError{"UnknownKey", "report r\ndetail height=4\n  label a txet=x\n", {"'a'", "txet"}},
        LoadError{"UnknownFlag", "report r\ndetail height=4\n  label a bolder\n", {"'a'", "bolder"}},
        LoadError{"BadNumber", "report r\ndetail height=4\n  label a left=1,5\n", {"left", "1,5"}},
        LoadError{"BadColour", "report r\ndetail height=4\n  shape s fill=blurple\n", {"blurple"}},
        LoadError{"OutsideBand", "report r\n  label a\n", {"'a'", "outside a band"}},
        LoadError{"GroupBandOutsideGroup", "report r\ngroupheader height=4\n", {"outside a group"}},
        LoadError{"SecondDetail", "report r\ndetail height=4\ndetail height=4\n", {"second"}},
        LoadError{"ResetWithoutGroup", "report r\nsummary height=4\n  calc c sum=A reset=group\n", {"'c'"}},
        LoadError{"ResetOnMissingGroup",
                  "report r\ngroup A\ndetail height=4\n  calc c sum=A reset=group group=B\n",
                  {"'c'", "'B'"}},
        LoadError{"UnknownStatement", "report r\nbanner height=4\n", {"banner"}},
        LoadError{"NoReport", "detail height=4\n", {"report"}},
        LoadError{"UnterminatedQuote", "report r\ndetail height=4\n  label a text=\"abc\n", {"quote"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TemplateLoad, ReadsEveryComponentKindWithItsSettings)
{
    // The raw string hands backslashes and quotes to the parser untouched, so the escapes in the
    // label's text are undone by the parser and not by the compiler.
    auto r = parseTemplate(QString::fromUtf8(R"(# comment
report rep
paper 210 297
orientation landscape
margins 10 6.35 6.35 19.05
font family=Arial size=7
fields DATA PESO OBS
header height=37.306
  label t text="Mapa de Abate \"A\"" left=164.303 top=19.582 width=29.633 size=12 bold align=right anchor-right   # trailing comment
  label code text="DED063" background=silver align=center size=8 bold
  image logo left=3.175 top=0.794 width=37.571 height=23.548
  checkbox ck checked width=3.435 height=3.435
group DATA no-reprint
  groupheader height=12.7
    shape sh width=196.773 height=5.014 fill=silver no-outline
    field d field=DATA italic
  groupfooter height=5.292
    calc g sum=PESO reset=group format="#,0.000;-#,0.000"
detail height=3.704
  memo m field=OBS
  line l width=10 weight=0.5 vertical hidden
footer height=3.7
  sysvar pg var=pagenumber bold
summary height=5.8
  calc tot sum=peso
)"),
                           "rep");
    EXPECT_EQ(r->name(), QStringLiteral("rep"));
    EXPECT_EQ(r->page.orientation, Orientation::Landscape);
    // Of the four margins the first is the top (10) and the last the bottom (19.05).
    EXPECT_DOUBLE_EQ(r->page.marginTop, 10);
    EXPECT_DOUBLE_EQ(r->page.marginBottom, 19.05);
    // The paper is given as 210 by 297; landscape swaps the sides, so the width becomes 297.
    EXPECT_DOUBLE_EQ(r->page.pageWidth(), 297);

    const Label &t = r->label("T"); // names compare without regard to case
    EXPECT_EQ(t.text(), QStringLiteral("Mapa de Abate \"A\""));
    EXPECT_EQ(t.align, Align::Right);
    EXPECT_TRUE(t.font.bold);
    // The label's own size=12 wins over the size=7 of the report's font line.
    EXPECT_DOUBLE_EQ(t.font.size, 12);
    EXPECT_TRUE(t.anchorRight);
    EXPECT_EQ(r->label("code").background, QColor("silver"));
    EXPECT_DOUBLE_EQ(r->label("code").font.size, 8);
    // The template sets no tag on the image, so this is the default.
    EXPECT_EQ(r->image("logo").tag(), 0);
    EXPECT_TRUE(r->checkBox("ck").isChecked());
    ASSERT_EQ(r->groups.size(), 1u);
    EXPECT_FALSE(r->groups[0]->reprintHeader);
    // The group line says only no-reprint; keepTogether is on unless the template says otherwise.
    EXPECT_TRUE(r->groups[0]->keepTogether);
    EXPECT_FALSE(r->shape("sh").outline);
    EXPECT_TRUE(r->dbText("d").font.italic);
    // Field d gives no size and inherits 7 from the font line, while its italic flag is still
    // applied.
    EXPECT_DOUBLE_EQ(r->dbText("d").font.size, 7);
    EXPECT_EQ(r->calc("g").reset, ResetOn::Group);
    // The template writes reset=group without naming one, so the calc takes the group whose footer
    // holds it.
    EXPECT_EQ(r->calc("g").resetGroup, QStringLiteral("DATA"));
    EXPECT_EQ(r->calc("g").displayFormat, QStringLiteral("#,0.000;-#,0.000"));
    // Without a reset setting a sum runs over the whole report.
    EXPECT_EQ(r->calc("tot").reset, ResetOn::Report);
    EXPECT_EQ(r->memo("m").field, QStringLiteral("OBS"));
    EXPECT_TRUE(r->line("l").vertical);
    EXPECT_FALSE(r->line("l").isVisible());
    EXPECT_EQ(r->systemVariable("pg").variable, SysVar::PageNumber);
}

TEST(TemplateLoad, RunTimeAccessByNameChecksNameAndKind)
{
    auto r = parseTemplate("report rep\ndetail height=4\n  label a text=x\n", "rep");
    EXPECT_THROW(r->label("nope"), EngineError);
    // The name exists but belongs to a label, so asking for an image must throw, and the message
    // has to give the real kind.
    try {
        r->image("a");
        FAIL();
    } catch (const EngineError &e) {
        EXPECT_TRUE(e.message().contains("'a'")) << e.what();
        EXPECT_TRUE(e.message().contains("label")) << e.what();
    }
}

TEST(TemplateLoad, BuiltInTemplatesComeFromTheLibrary)
{
    auto r = loadTemplate(QStringLiteral("sample"));
    EXPECT_EQ(r->name(), QStringLiteral("sample"));
    // The set drops repeated kinds, so its size counts distinct kinds however many components the
    // sample has.
    std::set<ComponentKind> kinds;
    for (Component *c : r->allComponents())
        kinds.insert(c->kind());
    EXPECT_EQ(kinds.size(), 9u) << "the sample shows every component kind";
    EXPECT_THROW(loadTemplate(QStringLiteral("no-such-report")), EngineError);
}

TEST(TemplateLoad, EveryBuiltInTemplateLoads)
{
    const QStringList files = QDir(QStringLiteral(":/templates")).entryList(QDir::Files);
    // A missing resource folder gives an empty list, and the loop below would then pass without
    // loading anything.
    EXPECT_TRUE(files.contains(QStringLiteral("sample.report")));
    for (const QString &f : files) {
        // Catching inside the loop reports each broken template and still goes on to the next.
        try {
            loadTemplateFile(QStringLiteral(":/templates/") + f);
        } catch (const EngineError &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

} // namespace
