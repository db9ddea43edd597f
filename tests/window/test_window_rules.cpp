// Check-box rules, enabled states, tab order and the parameter snapshot of
// the report window. The window is not shown here, so it opens no query.
#include "WindowTestSupport.h"

#include "db/SqlMarkers.h"
#include "forms/Language.h"
#include "maps/Slaughter.h"
#include "maps/SqlMapSection.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using ded::report::TF_RMapa_SIGSIF_DED063;
using ded::test::RecordingWindow;

namespace {

// The map boxes and their variants, whose ticks the rules keep consistent.
const QStringList kMapBoxes = {
    "ckMapaAbate",          "CkMapaRecebimento",         "ckInterMapRec",  "ckImpMapRec",   "ckMapaVendas",
    "ckEstadualMapaVendas", "ckInternacionalMapaVendas", "ckMapaProducao", "ckMapaEstoque", "ckProdutos",
};

// EXPECT_NE only records a failure and the function still returns the null pointer. The callers
// use the result at once, so the name has to match an object name in the window exactly, including
// its case, as in "CkMapaRecebimento" beside "ckMapaVendas".
QCheckBox *box(QWidget &w, const QString &name)
{
    auto *c = w.findChild<QCheckBox *>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// Collects the ticks in the order of kMapBoxes, not in the order of the clicks, so two ways to the
// same state give the same string. With nothing ticked the result is the empty string.
QString ticked(QWidget &w)
{
    QStringList on;
    for (const QString &name : kMapBoxes)
        if (box(w, name)->isChecked())
            on << name;
    return on.join(' ');
}

// One run of the rules on a fresh window. An empty click list tests the state the constructor
// leaves. The expected text is compared as a whole, so its names need the order of kMapBoxes and
// single blanks between them.
struct RuleCase {
    const char *title;
    QStringList clicks; // user clicks, in order
    QString expected;   // ticked map boxes afterwards, in kMapBoxes order
};

// Has to stand above kRuleCases: both are filled at run time from top to bottom, and the cases
// copy this string. It can be extended in front with ckMapaAbate because that box comes first in
// kMapBoxes.
const QString kStockSet = "CkMapaRecebimento ckInterMapRec ckImpMapRec ckMapaVendas ckEstadualMapaVendas "
                          "ckInternacionalMapaVendas ckMapaProducao ckMapaEstoque";

// ckImpMapRec and ckInternacionalMapaVendas start ticked and keep their ticks while their own map
// is off, which is why they turn up in cases about other maps. For example, clicking ckMapaAbate
// and then ckMapaVendas unticks slaughter, ticks sales and leaves both variants alone. Only
// unticking stock takes the variants' ticks away, so the cases that go through stock twice start
// from an empty set.
const RuleCase kRuleCases[] = {
    {"initial state", {}, "ckImpMapRec ckInternacionalMapaVendas"},
    {"stock ticks every map it is computed from, both variants each", {"ckMapaEstoque"}, kStockSet},
    {"unticking stock unticks them all", {"ckMapaEstoque", "ckMapaEstoque"}, ""},
    {"receipts after stock off tick Importações alone",
     {"ckMapaEstoque", "ckMapaEstoque", "CkMapaRecebimento"},
     "CkMapaRecebimento ckImpMapRec"},
    {"sales after stock off tick Internacional alone",
     {"ckMapaEstoque", "ckMapaEstoque", "ckMapaVendas"},
     "ckMapaVendas ckInternacionalMapaVendas"},
    {"sales unticks slaughter", {"ckMapaAbate", "ckMapaVendas"}, "ckImpMapRec ckMapaVendas ckInternacionalMapaVendas"},
    {"sales unticks receipts",
     {"CkMapaRecebimento", "ckMapaVendas"},
     "ckImpMapRec ckMapaVendas ckInternacionalMapaVendas"},
    {"sales unticks production and verification",
     {"ckMapaProducao", "ckProdutos", "ckMapaVendas"},
     "ckImpMapRec ckMapaVendas ckInternacionalMapaVendas"},
    {"Interestadual of sales unticks Internacional",
     {"ckMapaVendas", "ckEstadualMapaVendas"},
     "ckImpMapRec ckMapaVendas ckEstadualMapaVendas"},
    {"Interestadual of receipts unticks Importações",
     {"CkMapaRecebimento", "ckInterMapRec"},
     "CkMapaRecebimento ckInterMapRec ckInternacionalMapaVendas"},
    {"Importações of receipts unticks Interestadual",
     {"CkMapaRecebimento", "ckInterMapRec", "ckImpMapRec"},
     "CkMapaRecebimento ckImpMapRec ckInternacionalMapaVendas"},
    {"receipts unticks production",
     {"ckMapaProducao", "CkMapaRecebimento"},
     "CkMapaRecebimento ckImpMapRec ckInternacionalMapaVendas"},
    {"production unticks slaughter",
     {"ckMapaAbate", "ckMapaProducao"},
     "ckImpMapRec ckInternacionalMapaVendas ckMapaProducao"},
    {"slaughter unticks verification",
     {"ckProdutos", "ckMapaAbate"},
     "ckMapaAbate ckImpMapRec ckInternacionalMapaVendas"},
    {"with stock ticked, both variants may stay ticked",
     {"ckMapaEstoque", "ckInterMapRec", "ckInterMapRec"},
     kStockSet},
    {"with stock ticked, slaughter unticks nothing", {"ckMapaEstoque", "ckMapaAbate"}, "ckMapaAbate " + kStockSet},
    {"unticking sales under stock keeps its variants",
     {"ckMapaEstoque", "ckMapaVendas"},
     "CkMapaRecebimento ckInterMapRec ckImpMapRec ckEstadualMapaVendas ckInternacionalMapaVendas "
     "ckMapaProducao ckMapaEstoque"},
    {"stock unticks verification", {"ckProdutos", "ckMapaEstoque"}, kStockSet},
    // Verification unticks the stock map, whose own rule unticks verification
    // as well: the user's tick must survive that.
    {"verification over stock keeps its tick", {"ckMapaEstoque", "ckProdutos"}, "ckProdutos"},
};

// GoogleTest finds this function through the namespace of RuleCase and shows the title in its
// messages; without it, a failing case would be printed as raw bytes.
void PrintTo(const RuleCase &c, std::ostream *os)
{
    *os << c.title;
}

class CheckRules : public testing::TestWithParam<RuleCase> {};

TEST_P(CheckRules, ClicksGiveTicks)
{
    RecordingWindow w;
    for (const QString &name : GetParam().clicks) {
        QCheckBox *c = box(w, name);
        // click() does nothing on a disabled box. Without this check, a case that clicks a control
        // before its map is ticked would fail later with a puzzling set of ticks.
        ASSERT_TRUE(c->isEnabled()) << name.toStdString() << " is disabled";
        // The rules run inside this call, through the toggled signal, so the next click already
        // meets their result.
        c->click();
    }
    EXPECT_EQ(ticked(w), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Window, CheckRules, testing::ValuesIn(kRuleCases),
                         [](const testing::TestParamInfo<RuleCase> &i) {
                             // GoogleTest takes only ASCII letters, digits and underscores in
                             // these names and wants each to be unique. Blanks and accented
                             // letters are dropped and the index is added: "initial state" becomes
                             // "initialstate_0", and "Importações" shrinks to "Importaes".
                             QString n = QString::fromUtf8(i.param.title);
                             QString out;
                             for (QChar ch : n)
                                 if (ch.isLetterOrNumber() && ch.unicode() < 128)
                                     out += ch;
                             return out.toStdString() + "_" + std::to_string(i.index);
                         });

TEST(WindowRules, RulesCascadeThroughProgrammaticChanges)
{
    // Another rule (or code) changing a box runs that box's rule too.
    RecordingWindow w;
    // setChecked() emits toggled but not clicked, so this passes only while the rules hang on
    // toggled. One change has to set off the rules of receipts, sales and production as well,
    // which the three enabled fields below show.
    w.ckMapaEstoque->setChecked(true);
    EXPECT_EQ(ticked(w), kStockSet);
    EXPECT_TRUE(w.chkRetEst->isEnabled()); // via CkMapaRecebimento's rule
    EXPECT_TRUE(w.edDestino->isEnabled()); // via ckMapaVendas's rule
    EXPECT_TRUE(w.NumLote->isEnabled());   // via ckMapaProducao's rule
}

TEST(WindowRules, SalesVariantClearsDestination)
{
    RecordingWindow w;
    w.ckMapaVendas->click();
    // The destination is a state's abbreviation for one variant and a country code for the other,
    // so a change of variant must drop it. The texts are set again in each round because the first
    // click has already cleared them.
    for (QCheckBox *variant : {w.ckEstadualMapaVendas, w.ckInternacionalMapaVendas}) {
        w.edDestino->setText("SP");
        w.lbDestino->setText("SAO PAULO");
        variant->click();
        EXPECT_EQ(w.edDestino->text(), "") << variant->objectName().toStdString();
        EXPECT_EQ(w.lbDestino->text(), "< Todos >");
    }
}

TEST(WindowRules, OrdMunicipioTickReachesTheSlaughterStatement)
{
    RecordingWindow w;
    // The registry hands out a general section, while definition() is needed here. The cast gives
    // null both when "abate" is not registered and when it is another kind of section, and the
    // next line stops the test in either case.
    auto *abate = dynamic_cast<ded::maps::SqlMapSection *>(w.mapRegistry().find("abate"));
    ASSERT_NE(abate, nullptr);
    // ckOrdMunicipio is disabled until the slaughter map is ticked, and a click on it would be
    // ignored. It starts unticked, so the two rounds below see true first and then false.
    w.ckMapaAbate->click();
    for (bool tick : {true, false}) {
        w.ckOrdMunicipio->click();
        const ded::report::MapParams p = w.snapshot();
        EXPECT_EQ(p.ckOrdMunicipio, tick);
        const QStringList sql = abate->definition().adjust(ded::maps::loadStatement("abate.sql"), p);
        // The order clause must be the last line of the statement. The count after it shows that
        // the tick swaps the clause and does not add a second one beside it.
        EXPECT_EQ(sql.last(), tick ? ded::maps::kOrderByMunicipio : ded::maps::kOrderByLote);
        EXPECT_EQ(sql.filter(ded::db::kOrderByMarker).size(), 1);
    }
}

// --- enabled states ---------------------------------------------------------

const QStringList kSlaughterControls = {"DBLookLinha", "ckOrdMunicipio"};
// These lists repeat, by object name, what receiptControls(), salesControls() and
// productionControls() return in the window. A control added to one of those needs its name here
// too, or its enabled state goes untested.
const QStringList kReceiptControls = {"chkRetEst",   "chkComp",    "chkRetArm",     "chkTransP",     "chkTransTri",
                                      "chkProdRast", "chkAbertos", "ChkEncerrados", "ckInterMapRec", "ckImpMapRec"};
const QStringList kSalesControls = {"edDestino", "b_Destino", "ckEstadualMapaVendas", "ckInternacionalMapaVendas"};
const QStringList kProductionControls = {
    "memoLinhaProd",    "NumLote",         "NumFamilia",       "NumFamiliaREND",  "NumGrupo",           "NumLinha",
    "NumOrdem",         "b_LinhaProducao", "b_Lote",           "b_Familia",       "b_familiaRend",      "b_Grupo",
    "b_Linha",          "b_Ordem",         "MemoLinhaProdNao", "MemoGrupoSIFNao", "b_LinhaProducaoNao", "b_grupoSifNao",
    "ckvisualizaSobras"};
// cbTipoProd sits inside the production frame but does not follow ckMapaProducao, so it belongs
// here and not in kProductionControls.
const QStringList kAlwaysEnabled = {"cbTipoProd",    "ckProdutos",    "NumCategoriaProd", "NumSIFProd",  "ckSifBr",
                                    "ckMapaEstoque", "dbLookEmpresa", "cxDataInicial",    "cxDataFinal", "NumCategoria",
                                    "NumSIF",        "b_Categoria",   "b_GrupoSif"};

// The ASSERT leaves only this helper, not the calling test, and needs the function to return void.
// A missing name therefore ends the list at that point while the caller carries on.
void expectEnabled(QWidget &w, const QStringList &names, bool enabled)
{
    for (const QString &n : names) {
        auto *c = w.findChild<QWidget *>(n);
        ASSERT_NE(c, nullptr) << n.toStdString();
        EXPECT_EQ(c->isEnabled(), enabled) << n.toStdString();
    }
}

TEST(WindowEnabled, MapGroupsFollowTheirCheckBox)
{
    struct Group {
        const char *box;
        QStringList controls;
    };
    const Group groups[] = {{"ckMapaAbate", kSlaughterControls},
                            {"CkMapaRecebimento", kReceiptControls},
                            {"ckMapaVendas", kSalesControls},
                            {"ckMapaProducao", kProductionControls}};
    for (const Group &g : groups) {
        SCOPED_TRACE(g.box);
        // A new window for each group, so that ticks left by the group before cannot untick or
        // enable anything here. The first click must enable the group and the second must disable
        // it again.
        RecordingWindow w;
        expectEnabled(w, g.controls, false);
        box(w, g.box)->click();
        expectEnabled(w, g.controls, true);
        expectEnabled(w, kAlwaysEnabled, true);
        box(w, g.box)->click();
        expectEnabled(w, g.controls, false);
        expectEnabled(w, kAlwaysEnabled, true);
    }
}

TEST(WindowEnabled, UntickedByAnotherMapDisablesAgain)
{
    RecordingWindow w;
    w.ckMapaProducao->click();
    // Slaughter unticks production from within its own rule. The production controls go off only
    // because that change runs the production rule in turn.
    w.ckMapaAbate->click();
    expectEnabled(w, kProductionControls, false);
    expectEnabled(w, kSlaughterControls, true);
    expectEnabled(w, {"cbTipoProd"}, true);
}

// --- layout ------------------------------------------------------------------

TEST(WindowLayout, CaptionSizeAndInitialValues)
{
    RecordingWindow w;
    EXPECT_EQ(w.windowTitle(), QString("DED063 - Relatório Mapa SIGSIF"));
    EXPECT_EQ(w.size(), QSize(731, 634));
    EXPECT_EQ(w.ckMapaProducao->text(), QString("Imprimir Mapa de Produção   "));
    EXPECT_EQ(w.cbTipoProd->count(), 2);
    EXPECT_EQ(w.cbTipoProd->currentText(), QString("Automática"));
    EXPECT_EQ(w.NumCategoriaProd->value(), 99999);
    EXPECT_EQ(w.NumCategoria->text(), QString("0"));
    // Every control stays inside the client area, below the tool bar.
    for (QWidget *c : w.findChildren<QWidget *>()) {
        // A geometry is relative to the parent, so only direct children of the window can be
        // compared with its client area. Controls inside the frames are covered by their frame,
        // and plain captions have no object name.
        if (c->parentWidget() != &w || c->objectName().isEmpty() || c == w.Panel_ToolBar)
            continue;
        const QRect r = c->geometry();
        // The area runs from y 37 to 633, as 634 - 37 gives 597 rows. contains() accepts a control
        // that touches the edge.
        EXPECT_TRUE(QRect(0, 37, 731, 634 - 37).contains(r)) << c->objectName().toStdString();
    }
}

TEST(WindowLayout, CaptionStaysPortugueseInEveryLanguage)
{
    RecordingWindow w;
    auto &lang = ded::LangDispatcher::instance();
    lang.setLanguage(ded::LangDispatcher::English);
    const QString title = w.windowTitle();
    // The texts are read while English is set and compared only after the switch back. The
    // language belongs to the whole process, so the tests that follow must find Portuguese again.
    const QString sair = w.B_Sair->text();
    lang.setLanguage(ded::LangDispatcher::Portuguese);
    EXPECT_EQ(title, QString("DED063 - Relatório Mapa SIGSIF"));
    EXPECT_EQ(sair, QString("E&xit")); // the inherited tool bar does follow
}

TEST(WindowLayout, TabOrderFollowsTheGroups)
{
    RecordingWindow w;
    const QStringList anchors = {"dbLookEmpresa",
                                 "cxDataInicial",
                                 "cxDataFinal",
                                 "NumCategoria",
                                 "NumSIF",
                                 "ckMapaAbate",
                                 "DBLookLinha",
                                 "ckOrdMunicipio",
                                 "CkMapaRecebimento",
                                 "chkRetEst",
                                 "ckImpMapRec",
                                 "ckMapaVendas",
                                 "edDestino",
                                 "ckInternacionalMapaVendas",
                                 "ckMapaProducao",
                                 "memoLinhaProd",
                                 "MemoGrupoSIFNao",
                                 "ckMapaEstoque",
                                 "ckProdutos",
                                 "NumCategoriaProd",
                                 "NumSIFProd",
                                 "ckSifBr"};
    QStringList chain;
    QWidget *start = w.dbLookEmpresa;
    QWidget *c = start;
    do {
        // The focus chain also holds widgets that are no tab stops of interest, such as labels and
        // frames, so only the anchors are kept. Controls between two anchors may move without
        // failing this test.
        if (anchors.contains(c->objectName()))
            chain << c->objectName();
        // The walk ends after one full circle or as soon as as many anchors have been met as are
        // listed, whichever comes first. An anchor missing from the chain thus gives a shorter
        // list and no endless loop.
        c = c->nextInFocusChain();
    } while (c && c != start && chain.size() < anchors.size());
    EXPECT_EQ(chain, anchors);
}

// --- snapshot ----------------------------------------------------------------

TEST(WindowSnapshot, CarriesTheControls)
{
    RecordingWindow w;
    w.cxDataInicial->setDate(QDate(2026, 11, 1));
    w.cxDataFinal->setDate(QDate(2026, 11, 30));
    w.NumCategoria->setValue(3);
    // The label is filled by hand, since the check that normally writes it looks the code up in
    // the database.
    w.lbCategoria->setText("BOVINOS");
    w.NumSIF->setValue(1234);
    w.ckMapaProducao->click();
    // The final line break must not become a third, empty code: the snapshot is expected to hold
    // "10" and "20" only.
    w.memoLinhaProd->setPlainText("10\n20\n");
    w.MemoGrupoSIFNao->setPlainText("7");
    w.cbTipoProd->setCurrentIndex(1);
    w.NumFamiliaREND->setValue(44);
    w.NumLinha->setValue(5);
    w.ckSifBr->click();

    const ded::report::MapParams p = w.snapshot();
    EXPECT_EQ(p.dataInicialTexto, "01/11/2026");
    EXPECT_EQ(p.dataFinalTexto, "30/11/2026");
    EXPECT_EQ(p.dataInicial, QDate(2026, 11, 1));
    EXPECT_EQ(p.dataFinal, QDate(2026, 11, 30));
    EXPECT_EQ(p.numCategoria, 3);
    EXPECT_EQ(p.lbCategoria, "BOVINOS");
    EXPECT_EQ(p.numSIF, 1234);
    // numSIF is 1234, yet its label still has the starting text: the snapshot copies both as they
    // stand and looks nothing up.
    EXPECT_EQ(p.lbGrupoSIF, "< Todos >");
    EXPECT_TRUE(p.ckMapaProducao);
    EXPECT_FALSE(p.ckMapaRecebimento);
    EXPECT_EQ(p.memoLinhaProd, (QStringList{"10", "20"}));
    EXPECT_EQ(p.memoGrupoSIFNao, QStringList{"7"});
    EXPECT_TRUE(p.memoLinhaProdNao.isEmpty());
    EXPECT_EQ(p.cbTipoProd, 1);
    EXPECT_EQ(p.numFamiliaRend, 44);
    EXPECT_EQ(p.numLinha, 5);
    EXPECT_EQ(p.numCategoriaProd, 99999);
    EXPECT_TRUE(p.ckSifBr);
    // Ticks of the receipt and sales groups are carried although neither map is ticked, so a
    // reader of the parameters has to look at the map's own flag first.
    EXPECT_TRUE(p.ckImpMapRec);
    EXPECT_TRUE(p.chkEncerrados);
    EXPECT_FALSE(p.chkAbertos);
    EXPECT_TRUE(p.ckInternacionalMapaVendas);
    // Not shown: no company or line row yet.
    EXPECT_EQ(p.codigoEmpresa, 0);
    EXPECT_EQ(p.idLinhaProducao, 0);
}

TEST(WindowSnapshot, BlankDateComesThroughAsSingleBlank)
{
    RecordingWindow w;
    w.cxDataFinal->setBlank();
    const ded::report::MapParams p = w.snapshot();
    // A blank date is one blank and not an empty text, and its date value is invalid. Code that
    // reads the parameters can rely on either sign.
    EXPECT_EQ(p.dataFinalTexto, " ");
    EXPECT_FALSE(p.dataFinal.isValid());
    EXPECT_TRUE(w.cxDataFinal->isBlank());
    // The other field shows today although FormShow() has not run, so the date comes from the
    // field itself.
    EXPECT_EQ(p.dataInicialTexto, QDate::currentDate().toString("dd/MM/yyyy"));
}

TEST(WindowSnapshot, DeletingTheWholeDateBlanksIt)
{
    RecordingWindow w;
    w.cxDataInicial->setFocus();
    w.cxDataInicial->selectAll();
    // The key goes straight to the field, which works although the window is not shown. Deleting
    // the selected text must give the same blank state as setBlank().
    QTest::keyClick(w.cxDataInicial, Qt::Key_Delete);
    EXPECT_EQ(w.snapshot().dataInicialTexto, " ");
}

TEST(WindowSnapshot, DestinationIsTypedInUpperCase)
{
    RecordingWindow w;
    // edDestino is disabled until the sales map is ticked, and a disabled field takes no typed
    // keys.
    w.ckMapaVendas->click();
    // Typing is needed here, because the change to upper case listens to textEdited, which
    // setText() does not emit.
    QTest::keyClicks(w.edDestino, "sp");
    EXPECT_EQ(w.snapshot().edDestino, "SP");
}

} // namespace
