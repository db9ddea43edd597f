/*
 * Checks what one press of the print or preview button does, with fake map sections and recording
 * ports in place of queries, message boxes and report output. The validation tests feed MapParams
 * to validateParams or runDriver and expect messages in a fixed order, then a SilentAbort before a
 * section is opened. The walk tests fill a registry with eight fakes, set ticks and rows, run the
 * driver and read what happened. The fakes log their openings into the same event list the ports
 * write to, so one comparison pins the order across sections, warnings and output.
 */
#include "core/SilentAbort.h"
#include "driver/Driver.h"
#include "engine/Pipeline.h"
#include "support/RecordingPorts.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

using namespace ded::report;

namespace {

// A section whose ticking, rows and role in the stock map are set by the test.
struct FakeSection : MapSection {
    int pos;
    QString nm;
    // Decides from the parameters of the press whether the section takes part, so a test ticks
    // maps in MapParams and not on the fake.
    std::function<bool(const MapParams &)> tick;
    // Controls isEmpty alone; the row source below holds no rows either way.
    bool hasRows = false;
    // Set for the sections whose rows go into the stock map, and empty for the others.
    std::optional<StockFeed> feed;
    // Gives the fake both special rules of the stock map at once: with no rows it aborts the
    // press, and after its output the walk goes on.
    bool stock = false;
    bool throwOnOpen = false;
    int opens = 0;
    // Not owned, and may be null; then openings are counted but not logged.
    QStringList *log = nullptr;
    // Copied in open, because the context belongs to the driver's call and the tests look at the
    // texts after the press.
    HeaderTexts seen;
    std::vector<StockInput> stockInputsSeen;
    // Its address is what matters: the stock test compares it to see whose rows were handed over.
    ded::engine::MemoryRowSource data{{QStringLiteral("data"), QStringLiteral("peso")}, {}};

    FakeSection(int p, QString n, std::function<bool(const MapParams &)> t)
        : pos(p), nm(std::move(n)), tick(std::move(t))
    {
    }
    int position() const override { return pos; }
    QString name() const override { return nm; }
    QString caption() const override { return QStringLiteral("Mapa ") + nm; }
    QString reportName() const override { return QStringLiteral("pp_") + nm; }
    bool ticked(const MapParams &p) const override { return tick(p); }
    QString noDataWarning() const override { return nm + QStringLiteral(" - Nenhuma informação encontrada!"); }
    std::optional<StockFeed> stockFeed() const override { return feed; }
    bool abortsWhenEmpty() const override { return stock; }
    bool continuesAfterOutput() const override { return stock; }
    void open(const SectionContext &ctx) override
    {
        // Counting and logging come before the throw, so an opening that fails still leaves its
        // trace.
        ++opens;
        seen = ctx.texts;
        stockInputsSeen = ctx.stockInputs;
        if (log)
            *log << QStringLiteral("open:") + nm;
        if (throwOnOpen)
            throw std::runtime_error("ORA-00942");
    }
    bool isEmpty() const override { return !hasRows; }
    ded::engine::RowSource &rows() override { return data; }
    // The fakes have no report object. What the ports record is the name from reportName, as in
    // "preview:pp_abate".
    ded::engine::Report *report() override { return nullptr; }
};

// The eight sections of the window, with fakes in place of the maps.
struct Walk : ::testing::Test {
    MapRegistry queries;
    RecordingPorts rec;
    MapParams p;
    // Borrowed pointers into the sections owned by the registry above, valid as long as the
    // registry keeps them.
    FakeSection *abate, *recEst, *recImp, *vendEst, *vendInt, *prod, *estoque, *verif;

    // Builds a fake, ties it to the shared event list and gives it to the registry. Returns a
    // plain pointer, so that a test can set rows before the press and read the counters after it.
    FakeSection *add(int pos, const char *name, std::function<bool(const MapParams &)> t,
                     std::optional<StockFeed> feed = std::nullopt)
    {
        auto s = std::make_unique<FakeSection>(pos, QString::fromLatin1(name), std::move(t));
        s->feed = feed;
        s->log = &rec.events;
        // Taken before the move, since the unique_ptr is empty once the registry has the section.
        FakeSection *raw = s.get();
        queries.add(std::move(s));
        return raw;
    }

    void SetUp() override
    {
        // Added out of order on purpose: the walk follows position().
        verif = add(8, "verif", [](const MapParams &m) { return m.ckProdutos; });
        abate = add(1, "abate", [](const MapParams &m) { return m.ckMapaAbate; });
        // Receipts and sales are ticked by two boxes together, the map and its variant. A variant
        // left ticked under an unticked map therefore selects nothing.
        recEst = add(
            2, "recEst", [](const MapParams &m) { return m.ckMapaRecebimento && m.ckInterMapRec; },
            StockFeed{2, "DATA_RECEPCAO", 1});
        recImp = add(
            3, "recImp", [](const MapParams &m) { return m.ckMapaRecebimento && m.ckImpMapRec; },
            StockFeed{3, "DATA_RECEPCAO", 1});
        // Sales carry the sign -1, where receipts and production carry 1.
        vendEst = add(
            4, "vendEst", [](const MapParams &m) { return m.ckMapaVendas && m.ckEstadualMapaVendas; },
            StockFeed{4, "data_faturamento", -1});
        vendInt = add(
            5, "vendInt", [](const MapParams &m) { return m.ckMapaVendas && m.ckInternacionalMapaVendas; },
            StockFeed{5, "data_faturamento", -1});
        // Production has copy order 1 although it stands sixth in the walk, so a mix-up of the two
        // orders would show in the stock test.
        prod = add(
            6, "prod", [](const MapParams &m) { return m.ckMapaProducao; }, StockFeed{1, "Data_Producao", 1});
        estoque = add(7, "estoque", [](const MapParams &m) { return m.ckMapaEstoque; });
        estoque->stock = true;
        p.dataInicialTexto = QStringLiteral("01/03/2025");
        p.dataFinalTexto = QStringLiteral("31/03/2025");
        // Without a company the driver refuses the press, so each walk test needs one.
        p.codigoEmpresa = 1;
    }

    // Runs the driver once with the current parameters. Events and opening counts add up over
    // several presses in one test; they are not reset here.
    DriverOutcome press(OutputMode mode = OutputMode::Preview)
    {
        auto ports = rec.ports();
        return runDriver(p, queries, ports, mode);
    }

    // The stock map is refused unless receipts, sales, production and all four variants are ticked
    // too, so a stock test has to tick the whole set to get past validation.
    void tickStockWithAll()
    {
        p.ckMapaEstoque = p.ckMapaRecebimento = p.ckMapaVendas = p.ckMapaProducao = true;
        p.ckInterMapRec = p.ckImpMapRec = true;
        p.ckEstadualMapaVendas = p.ckInternacionalMapaVendas = true;
    }
};

} // namespace

// ---- validation ------------------------------------------------------------

struct ValidationCase {
    // Shown by SCOPED_TRACE, so a failure names its case.
    const char *what;
    // Changes parameters that start out with two valid date texts and are otherwise at their
    // defaults.
    std::function<void(MapParams &)> set;
    QStringList events; // expected, in order
};

TEST(DriverValidation, MessagesInOrderThenSilentAbort)
{
    // A bad final date also sends the focus here, so the date cases share this one event.
    const QString focus = QStringLiteral("focus:cxDataInicial");
    const std::vector<ValidationCase> cases = {
        {"blank initial date",
         [](MapParams &m) {
             // A text of blanks counts as no date. The map is ticked so that the date is the one
             // thing wrong.
             m.dataInicialTexto = " ";
             m.ckMapaAbate = true;
         },
         {"error:" + msg::kDataInvalida, focus}},
        {"blank final date still focuses the initial date",
         [](MapParams &m) {
             m.dataFinalTexto = " ";
             m.ckMapaAbate = true;
         },
         {"error:" + msg::kDataInvalida, focus}},
        {"date check comes before the map check",
         [](MapParams &m) { m.dataFinalTexto = " "; },
         {"error:" + msg::kDataInvalida, focus}},
        // The day after 31/12/9999 has a five-digit year: as SQLite text it
        // sorts before every date and the period would find nothing.
        {"final day 31/12/9999",
         [](MapParams &m) {
             m.dataFinal = QDate(9999, 12, 31);
             m.dataFinalTexto = "31/12/9999";
             m.ckMapaAbate = true;
         },
         {"error:" + msg::kDataInvalida, focus}},
        {"no map ticked", [](MapParams &) {}, {"error:" + msg::kSelecioneMapa}},
        {"receipts without a variant",
         [](MapParams &m) {
             // For receipts a variant is required, and the message comes with the focus on the
             // initial date. Sales have no such rule, as the next test shows.
             m.ckMapaRecebimento = true;
             m.ckInterMapRec = m.ckImpMapRec = false;
         },
         {"error:" + msg::kSelecioneRecebimento, focus}},
        {"stock with its sales map unticked (variants still ticked)",
         [](MapParams &m) {
             // The variant checks look at their own boxes and not at the map above them, so with
             // the sales variants still ticked there is a single warning.
             m.ckMapaEstoque = m.ckMapaRecebimento = m.ckMapaProducao = true;
             m.ckInterMapRec = m.ckImpMapRec = m.ckEstadualMapaVendas = m.ckInternacionalMapaVendas = true;
             m.ckMapaVendas = false;
         },
         {"warning:" + msg::kEstoqueVendas}},
        {"stock alone: every prerequisite warned, in order",
         [](MapParams &m) {
             // The warnings are gathered up before the abort instead of stopping at the first:
             // three for the maps, then four for the variants.
             m.ckMapaEstoque = true;
             m.ckInterMapRec = m.ckImpMapRec = m.ckEstadualMapaVendas = m.ckInternacionalMapaVendas = false;
         },
         {"warning:" + msg::kEstoqueRecebimentos, "warning:" + msg::kEstoqueVendas, "warning:" + msg::kEstoqueProducao,
          "warning:" + msg::kEstoqueRecInter, "warning:" + msg::kEstoqueRecImp, "warning:" + msg::kEstoqueVendEst,
          "warning:" + msg::kEstoqueVendInt}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MapParams m;
        m.dataInicialTexto = "01/03/2025";
        m.dataFinalTexto = "31/03/2025";
        // Applied after the valid dates, so that a case can overwrite them.
        c.set(m);
        // New for each case, as the event list is compared as a whole and must not hold messages
        // of the case before.
        RecordingPorts rec;
        auto ports = rec.ports();
        EXPECT_THROW(validateParams(m, ports), ded::SilentAbort);
        EXPECT_EQ(rec.events, c.events);
    }
}

// Two things that look like mistakes are accepted without a message: an initial date after the
// final one, and the sales map with neither variant ticked.
TEST(DriverValidation, ReversedDatesAndSalesWithoutVariantPass)
{
    MapParams m;
    m.dataInicialTexto = "31/03/2025";
    m.dataFinalTexto = "01/03/2025";
    m.ckMapaVendas = true;
    m.ckEstadualMapaVendas = m.ckInternacionalMapaVendas = false;
    m.codigoEmpresa = 1;
    RecordingPorts rec;
    auto ports = rec.ports();
    EXPECT_NO_THROW(validateParams(m, ports));
    EXPECT_TRUE(rec.events.isEmpty());

    // The latest final day whose next day still has four digits.
    m.dataInicial = QDate(9999, 1, 1);
    m.dataFinal = QDate(9999, 12, 30);
    m.dataInicialTexto = "01/01/9999";
    m.dataFinalTexto = "30/12/9999";
    EXPECT_NO_THROW(validateParams(m, ports));
    EXPECT_TRUE(rec.events.isEmpty());
}

TEST(DriverValidation, CompanyZeroNeverReachesASection)
{
    MapRegistry q;
    // Ticked whatever the parameters say, so zero openings can come from the validation alone.
    auto s = std::make_unique<FakeSection>(1, "abate", [](const MapParams &) { return true; });
    FakeSection *raw = s.get();
    q.add(std::move(s));
    MapParams m;
    // Dates and map are valid and the company is left unset, which makes the missing company the
    // sole reason for the refusal. It is reported without moving the focus.
    m.dataInicialTexto = m.dataFinalTexto = QStringLiteral("01/03/2025");
    m.ckMapaAbate = true;
    RecordingPorts rec;
    auto ports = rec.ports();
    EXPECT_THROW(runDriver(m, q, ports, OutputMode::Preview), ded::SilentAbort);
    EXPECT_EQ(rec.events, QStringList{"error:Nenhuma empresa selecionada!"});
    EXPECT_EQ(raw->opens, 0);
}

TEST(DriverValidation, NothingOpensWhenValidationFails)
{
    MapRegistry q;
    auto s = std::make_unique<FakeSection>(1, "abate", [](const MapParams &) { return true; });
    FakeSection *raw = s.get();
    q.add(std::move(s));
    MapParams m;
    m.dataInicialTexto = " ";
    m.ckMapaAbate = true;
    RecordingPorts rec;
    auto ports = rec.ports();
    EXPECT_THROW(runDriver(m, q, ports, OutputMode::Preview), ded::SilentAbort);
    EXPECT_EQ(raw->opens, 0);
}

// ---- the section walk ------------------------------------------------------

TEST_F(Walk, TickedMapWithoutDataWarnsAndEndsWhenNothingFollows)
{
    p.ckMapaAbate = true;
    const DriverOutcome o = press();
    EXPECT_EQ(rec.events, QStringList({"open:abate", "warning:abate - Nenhuma informação encontrada!"}));
    // The outcome keeps two lists: names of sections that were output, and names of sections that
    // were opened and had no rows.
    EXPECT_TRUE(o.produced.isEmpty());
    EXPECT_EQ(o.empty, QStringList{"abate"});
}

TEST_F(Walk, EmptyMapIsFollowedByTheNextTickedOne)
{
    // The window's rules allow this pair only with the stock map, but the frame
    // must not depend on them: an empty section hands over to the next.
    p.ckMapaAbate = true;
    p.ckProdutos = true;
    verif->hasRows = true;
    press();
    EXPECT_EQ(rec.events, QStringList({"open:abate", "warning:abate - Nenhuma informação encontrada!", "open:verif",
                                       "preview:pp_verif", "preview-closed"}));
}

TEST_F(Walk, OnlyTheFirstMapWithRowsIsOutput)
{
    p.ckMapaRecebimento = true;
    p.ckInterMapRec = p.ckImpMapRec = true;
    recEst->hasRows = recImp->hasRows = true;
    const DriverOutcome o = press();
    // Both have rows, but without the stock map the first output ends the press. The second
    // section is not just left without output, it is not opened at all.
    EXPECT_EQ(o.produced, QStringList{"recEst"});
    EXPECT_EQ(recImp->opens, 0);
}

TEST_F(Walk, StockTickedFeedersOnlyOpenThenStockAndVerificationFollow)
{
    tickStockWithAll();
    p.ckProdutos = true;
    estoque->hasRows = verif->hasRows = true;
    recEst->hasRows = false; // an empty feeder gives no warning either
    prod->hasRows = true;    // a feeder with rows gives no report
    press();
    // Feeders are opened in walk order and leave no other event, with or without rows. The preview
    // of the stock map is closed before verif is opened, so the two previews do not overlap.
    EXPECT_EQ(rec.events, QStringList({"open:recEst", "open:recImp", "open:vendEst", "open:vendInt", "open:prod",
                                       "open:estoque", "preview:pp_estoque", "preview-closed", "open:verif",
                                       "preview:pp_verif", "preview-closed"}));
}

// The stock section gets the open rows of every feeder, each opened once in
// this press and not reopened, with the feeder's day column and sign.
TEST_F(Walk, StockSectionReceivesTheFeedersOpenRows)
{
    tickStockWithAll();
    estoque->hasRows = true;
    press();
    QStringList got;
    for (const StockInput &in : estoque->stockInputsSeen) {
        // Flattens each input to one text, such as "recEst:2:DATA_RECEPCAO:1", so that name, copy
        // order, day column and sign are compared together.
        got << QStringLiteral("%1:%2:%3:%4")
                   .arg(in.section)
                   .arg(in.feed.copyOrder)
                   .arg(in.feed.dayColumn)
                   .arg(in.feed.sign);
        const auto *owner = static_cast<FakeSection *>(queries.find(in.section));
        // Compares addresses: the stock section must get the feeder's own row source and not a
        // copy or a second query.
        EXPECT_EQ(in.rows, &const_cast<FakeSection *>(owner)->data);
        EXPECT_EQ(owner->opens, 1);
    }
    // The inputs arrive in the order of the walk. The copy order is handed along as a number and
    // does not sort them, so prod comes last with its 1.
    EXPECT_EQ(got, QStringList({"recEst:2:DATA_RECEPCAO:1", "recImp:3:DATA_RECEPCAO:1", "vendEst:4:data_faturamento:-1",
                                "vendInt:5:data_faturamento:-1", "prod:1:Data_Producao:1"}));
    // Without the stock map nothing is handed over.
    p.ckMapaEstoque = false;
    p.ckMapaAbate = false;
    p.ckProdutos = true;
    // With the stock map unticked, the receipts, sales and production sections are ordinary ones.
    // They have no rows, so the walk passes them and reaches verif.
    verif->hasRows = true;
    press();
    EXPECT_TRUE(verif->stockInputsSeen.empty());
}

TEST_F(Walk, EmptyStockMapWarnsAndAborts)
{
    tickStockWithAll();
    p.ckProdutos = true;
    verif->hasRows = true;
    auto ports = rec.ports();
    EXPECT_THROW(runDriver(p, queries, ports, OutputMode::Preview), ded::SilentAbort);
    // Feeders were opened before this, but messages() leaves the openings out. The one warning
    // also shows that the empty feeders stayed silent.
    EXPECT_EQ(rec.messages(), QStringList{"warning:estoque - Nenhuma informação encontrada!"});
    // Unlike an ordinary empty map, an empty stock map does not hand over to the next section,
    // even though verif is ticked and has rows.
    EXPECT_EQ(verif->opens, 0);
}

// The slaughter map is no feeder, so ticking the stock map does not change its rule: it stands
// first, has rows, and its output ends the press.
TEST_F(Walk, SlaughterWithRowsEndsThePressBeforeTheStockMap)
{
    tickStockWithAll();
    p.ckMapaAbate = true;
    abate->hasRows = estoque->hasRows = true;
    const DriverOutcome o = press();
    EXPECT_EQ(o.produced, QStringList{"abate"});
    EXPECT_EQ(recEst->opens, 0);
    EXPECT_EQ(estoque->opens, 0);
}

TEST_F(Walk, PrintOrPreviewBySender)
{
    QObject printButton, viewButton;
    printButton.setObjectName("B_Imprime");
    viewButton.setObjectName("B_Visualiza");
    // The mode comes from the sender's object name. The view button and a press without a sender
    // both give the preview.
    EXPECT_EQ(modeForSender(&printButton), OutputMode::Print);
    EXPECT_EQ(modeForSender(&viewButton), OutputMode::Preview);
    EXPECT_EQ(modeForSender(nullptr), OutputMode::Preview);

    p.ckMapaAbate = true;
    abate->hasRows = true;
    press(modeForSender(&printButton));
    EXPECT_EQ(rec.events, QStringList({"open:abate", "print:pp_abate"}));
    // Printing goes straight to the output; no preview is created and then left unused.
    EXPECT_EQ(rec.previewsCreated, 0);
}

TEST_F(Walk, PreviewIsReleasedWhenTheReportFails)
{
    p.ckMapaAbate = true;
    abate->hasRows = true;
    // Fails in the middle of the output, at a point where the preview already exists.
    rec.onOutput = [](const QString &) { throw std::runtime_error("user lookup failed"); };
    EXPECT_THROW(press(), std::runtime_error);
    EXPECT_EQ(rec.previewsCreated, 1);
    // The preview created for this press must be gone once the exception has reached the caller;
    // otherwise each failed report would leave one behind.
    EXPECT_EQ(rec.previewsAlive, 0);
}

TEST_F(Walk, DatabaseErrorWhileOpeningEndsThePressWithoutPreview)
{
    p.ckMapaAbate = true;
    abate->throwOnOpen = true;
    // The driver passes the error on with its own type instead of turning it into a SilentAbort or
    // a warning, so the caller can still tell the two apart.
    EXPECT_THROW(press(), std::runtime_error);
    EXPECT_EQ(rec.previewsCreated, 0);
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_F(Walk, EveryPressReopensAndPassesTheHeaderTexts)
{
    p.ckMapaAbate = true;
    p.numSIF = 1234;
    p.lbGrupoSIF = "FRIGORIFICO";
    p.empresaTexto = " 01 - KELMO";
    // The section has no rows and each press ends in a warning, but the texts are still seen, as
    // open receives them before the rows are looked at.
    press();
    press();
    // Two presses mean two openings: no result is kept from one press to the next.
    EXPECT_EQ(abate->opens, 2);
    EXPECT_EQ(abate->seen.periodo, QStringLiteral("01/03/2025 à 31/03/2025"));
    // Built from numSIF and lbGrupoSIF with " - " between them. The company text below is passed
    // on as it is, with its leading blank.
    EXPECT_EQ(abate->seen.grupoSif, QStringLiteral("1234 - FRIGORIFICO"));
    EXPECT_EQ(abate->seen.empresa, QStringLiteral(" 01 - KELMO"));
}

// A position holds one section. Here c takes the place of b at 3, and the sections come back
// sorted by position although a was added after b.
TEST(MapRegistryTest, SectionWithTheSamePositionReplacesTheOld)
{
    MapRegistry q;
    q.add(std::make_unique<FakeSection>(3, "b", [](const MapParams &) { return true; }));
    q.add(std::make_unique<FakeSection>(1, "a", [](const MapParams &) { return true; }));
    q.add(std::make_unique<FakeSection>(3, "c", [](const MapParams &) { return true; }));
    // The lines below index the list, so a wrong size must end the test here.
    ASSERT_EQ(q.sections().size(), 2u);
    EXPECT_EQ(q.sections()[0]->name(), "a");
    EXPECT_EQ(q.sections()[1]->name(), "c");
    // The section was added as "a": find takes no account of case. For a name that is not
    // registered, such as the replaced b, it returns null.
    EXPECT_EQ(q.find("A")->position(), 1);
    EXPECT_EQ(q.find("b"), nullptr);
}
