/*
 * Checks how the stock map nets production, receipts and sales into one work table, and how that
 * table is read and printed. In-memory rows stand for the five feeding maps; the copy writes them
 * to a temporary table of the database session, and the stored query returns the net weight by
 * day, category and group. The same session must therefore do the copy and the reading. The
 * remaining tests cover what surrounds the copy: rollback after an error, a transaction already
 * open, two sessions side by side, and the refusal of a destination filter.
 */
#include "MapPages.h"
#include "support/ErpTestDb.h"

#include "core/SilentAbort.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/UnitOfWork.h"
#include "driver/Driver.h"
#include "driver/PageHeader.h"
#include "engine/DisplayFormat.h"
#include "engine/Layout.h"
#include "engine/Model.h"
#include "engine/Pipeline.h"
#include "maps/Registry.h"
#include "maps/SqlMapSection.h"
#include "maps/Stock.h"
#include "support/RecordingPorts.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <map>
#include <sqlite3.h>
#include <tuple>

// GoogleTest finds this overload by argument-dependent lookup, so it stands in the global
// namespace next to QString and not in the unnamed one. It is inline so that several test sources
// can hold the same definition.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace ded;
using db::Engine;

using ded::test::ensureGuiApplication;
using ded::test::FixedHeaderSource;
using ded::test::pageTexts;

namespace {

// One source row as the feeding maps give it.
struct SourceRow {
    // Day and time are joined into one stamp when the row is added, but the net is kept by day, so
    // rows that differ only in their time still belong together.
    QDate day;
    int categoria;
    QString descricao;
    int inspecao;
    QString descSif, comestivel;
    double quantidade;
    QTime at = QTime(0, 0); // receipts carry their reception time
};

// The five feeding sections, in the order the driver opens them, with the
// day column each one names.
struct Feeder {
    // The feeders name their date differently, so the column name travels with the feed and also
    // names the first field of the in-memory source.
    const char *section, *dayColumn;
    // The copy order is separate from the opening order: production is opened last but copied
    // first. The sign is 1 for weight coming in and -1 for weight sold.
    int copyOrder, sign;
};
const Feeder kRecEst{"recebimento-interestadual", "DATA_RECEPCAO", 2, 1};
const Feeder kRecImp{"recebimento-importacao", "DATA_RECEPCAO", 3, 1};
const Feeder kVendEst{"vendas-interestadual", "data_faturamento", 4, -1};
const Feeder kVendInt{"vendas-internacional", "data_faturamento", 5, -1};
const Feeder kProd{"producao", "Data_Producao", 1, 1};

// Rows of each feeder, held for the stock step.
class Sources {
public:
    // Builds a source for one feeder and registers it. An empty row list still registers a source,
    // which is how the cases without rows are made.
    void add(const Feeder &f, const std::vector<SourceRow> &rows)
    {
        auto src = std::make_unique<engine::MemoryRowSource>();
        // The field order must match the order of values in addRow below: the stamp comes first,
        // the quantity last.
        src->setFields(
            {f.dayColumn, "ID_CATEGORIA_SIF", "DESCRICAO", "CODIGO_INSPECAO", "DESC_SIF", "COMESTIVEL", "QUANTIDADE"});
        for (const SourceRow &r : rows)
            src->addRow(
                {QDateTime(r.day, r.at), r.categoria, r.descricao, r.inspecao, r.descSif, r.comestivel, r.quantidade});
        // The input holds a plain pointer, so it is taken before the owner is moved into the other
        // list. The move hands over ownership without changing the address, and the pointer stays
        // valid even when the vector grows.
        m_inputs.push_back({f.section, src.get(), report::StockFeed{f.copyOrder, f.dayColumn, f.sign}});
        m_sources.push_back(std::move(src));
    }
    // The inputs stand in the order they were added. They point into this object, which has to
    // live until the copy has finished.
    const std::vector<report::StockInput> &inputs() const { return m_inputs; }

private:
    // Owns the sources that the entries of m_inputs point to.
    std::vector<std::unique_ptr<engine::MemoryRowSource>> m_sources;
    std::vector<report::StockInput> m_inputs;
};

// date|category|text|group|group text|edible|weight
QStringList stockRows(const QString &alias = QString::fromLatin1(db::kDataBase))
{
    // The alias chooses the connection, and with it the session whose temporary table is read.
    db::Query q(alias);
    q.setSql(maps::loadStatement("estoque.sql"));
    q.open();
    QStringList out;
    // The time is printed only when it is not midnight. A reception time that slipped through to
    // the stock rows would show up as a longer date and fail the comparison.
    for (q.first(); !q.eof(); q.next())
        out << QStringList{q.asDateTime("data").toString(
                               q.asDateTime("data").time() == QTime(0, 0) ? "dd/MM/yyyy" : "dd/MM/yyyy hh:mm"),
                           QString::number(q.asFloat("id_categoria_sif"), 'f', 0),
                           q.asString("descricao"),
                           QString::number(q.asFloat("codigo_inspecao"), 'f', 0),
                           q.asString("descricao_sif"),
                           q.asString("comestivel"),
                           QString::number(q.asFloat("peso"), 'f', 3)}
                   .join('|');
    return out;
}

const QDate d1(2026, 11, 10), d2(2026, 11, 20), d3(2026, 11, 30);

class StockMap : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // The engine check comes first, so nothing is created for an engine that is not available.
        DED_REQUIRE_ENGINE(GetParam());
        erp = std::make_unique<test::ErpTestDb>(GetParam());
        // The database object works on the handle of this connection. Statements run directly on
        // conn and those run through the alias are thus in one session and see the same temporary
        // table.
        conn = erp->connect(GetParam() == Engine::Sqlite ? QStringLiteral("KELMO") : QString());
        database = std::make_unique<db::Database>(QString::fromLatin1(db::kDataBase));
        database->attachHandle(conn->dbHandle());
    }
    void TearDown() override
    {
        // Released in reverse order of creation: the database before the connection whose handle
        // it was given, and that before the test database that made it. Resetting an empty pointer
        // does nothing, so this also holds if SetUp ended early.
        database.reset();
        conn.reset();
        erp.reset();
    }

    // The work table again, with a check that refuses weights from 1,000 kg:
    // an insert that fails midway through the copy.
    void refuseHeavyRows()
    {
        // The temporary schema is named in the drop, so only this session's table can be hit. A
        // weight of exactly 1,000 is refused as well, since the check asks for less.
        if (GetParam() == Engine::Sqlite) {
            test::exec(*conn, "drop table temp.mapa_sif_ded063_tmp");
            test::exec(*conn, "create temp table mapa_sif_ded063_tmp (data DATE, id_categoria_sif NUMERIC, "
                              "descricao TEXT, codigo_inspecao NUMERIC, descricao_sif TEXT, comestivel TEXT, "
                              "peso NUMERIC CHECK (peso < 1000))");
        } else {
            test::exec(*conn, "drop table pg_temp.mapa_sif_ded063_tmp");
            test::exec(*conn, "create temp table mapa_sif_ded063_tmp (data timestamp(0), id_categoria_sif numeric, "
                              "descricao varchar(100), codigo_inspecao numeric, descricao_sif varchar(100), "
                              "comestivel varchar(3), peso numeric check (peso < 1000))");
        }
    }

    std::unique_ptr<test::ErpTestDb> erp;
    std::unique_ptr<erp::NativeConnection> conn;
    std::unique_ptr<db::Database> database;
};

} // namespace

// The net weight per day, category and group, hand-computed.
TEST_P(StockMap, NetWeightPerDayCategoryAndGroup)
{
    const SourceRow bov100{d1, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 100};
    const SourceRow bov150{d1, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 150};
    const SourceRow miu40{d2, 3, "Miúdos", 201, "Miúdos comestíveis", "NÃO", 40};
    // The sources are added in the order written, and their feeders carry the copy order and the
    // sign. An expected list also fixes the order of the rows.
    struct Case {
        const char *what;
        std::vector<std::pair<Feeder, std::vector<SourceRow>>> sources;
        // The limit at 0 applies to the finished sum, not to each source: 100 - 150 gives 0, and
        // 100 + 20 + 5.5 - 30 - 45.25 gives 50.25. A key with sales alone keeps its row, with 0.
        // The differing texts show that day, category and group code form the key: 10 + 1 - 2 = 9
        // lands in one row.
        QStringList expected;
    } cases[] = {
        {"100 kg produced and 150 kg sold give 0, not -50",
         {{kProd, {bov100}}, {kVendEst, {bov150}}},
         {"10/11/2026|1|Carne bovina|101|Cortes bovinos|SIM|0.000"}},
        {"sales that meet no production or receipt give a row of 0",
         {{kProd, {bov100}}, {kVendInt, {miu40}}},
         {"10/11/2026|1|Carne bovina|101|Cortes bovinos|SIM|100.000",
          "20/11/2026|3|Miúdos|201|Miúdos comestíveis|NÃO|0.000"}},
        {"sources whose latest days differ land on different dates",
         {{kProd, {bov100}},
          {kRecEst, {{d2, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 30}}},
          {kVendEst, {{d2, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 10}}}},
         {"10/11/2026|1|Carne bovina|101|Cortes bovinos|SIM|100.000",
          "20/11/2026|1|Carne bovina|101|Cortes bovinos|SIM|20.000"}},
        {"production and both receipts add, both sales subtract",
         {{kProd, {bov100}},
          {kRecEst, {{d1, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 20}}},
          {kRecImp, {{d1, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 5.5}}},
          {kVendEst, {{d1, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 30}}},
          {kVendInt, {{d1, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 45.25}}}},
         {"10/11/2026|1|Carne bovina|101|Cortes bovinos|SIM|50.250"}},
        {"receipts with a reception time net with the same day's sales",
         {{kRecEst, {{d1, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 100, QTime(6, 48)}}},
          {kRecImp, {{d1, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 20, QTime(15, 14)}}},
          {kVendEst, {{d1, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 70}}}},
         {"10/11/2026|1|Carne bovina|101|Cortes bovinos|SIM|50.000"}},
        {"a source without rows changes nothing",
         {{kProd, {bov100}}, {kRecImp, {}}, {kVendInt, {}}},
         {"10/11/2026|1|Carne bovina|101|Cortes bovinos|SIM|100.000"}},
        {"texts that differ between sources: the largest of each",
         {{kProd, {{d1, 1, "Carne Bovina", 101, "Cortes", "NÃO", 10}}},
          {kRecEst, {{d1, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 1}}},
          {kVendEst, {{d1, 1, "Carne bovina", 101, "Cortes", "NÃO", 2}}}},
         {"10/11/2026|1|Carne bovina|101|Cortes bovinos|SIM|9.000"}},
        {"ordered by date, category and group whatever the sources' order",
         {{kProd,
           {{d3, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 1},
            miu40,
            {d2, 1, "Carne bovina", 102, "Cortes suínos", "SIM", 2},
            {d2, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 3}}}},
         {"20/11/2026|1|Carne bovina|101|Cortes bovinos|SIM|3.000",
          "20/11/2026|1|Carne bovina|102|Cortes suínos|SIM|2.000",
          "20/11/2026|3|Miúdos|201|Miúdos comestíveis|NÃO|40.000",
          "30/11/2026|1|Carne bovina|101|Cortes bovinos|SIM|1.000"}},
        {"no source rows at all: no rows", {{kProd, {}}, {kVendEst, {}}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // New sources for each case, while the database stays the same. Nothing cleans up in
        // between, so each copy has to empty the table before it fills it.
        Sources s;
        // opened in the driver's order (receipts, sales, production), copied in the copy order
        for (const auto &[feeder, rows] : c.sources)
            s.add(feeder, rows);
        maps::fillStockTable(s.inputs());
        EXPECT_EQ(stockRows(), c.expected);
    }
}

// The section with its report: the 0 of a clamped key is printed and added
// to the day's and the period's totals; the header lines, the destination
// among them, come from the snapshot.
TEST_P(StockMap, ReportPrintsClampedZerosAndTotals)
{
    ensureGuiApplication();
    Sources s;
    // Category 1 nets to 100 - 150 and is held at 0; category 3 keeps 1234.5. The totals are
    // therefore 1234.5, where adding the raw difference would give 1184.5.
    s.add(kProd, {{d1, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 100},
                  {d1, 3, "Miúdos", 201, "Miúdos comestíveis", "NÃO", 1234.5}});
    s.add(kVendEst, {{d1, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 150}});
    report::MapParams p;
    p.codigoEmpresa = 1;
    p.empresaTexto = report::empresaTexto(1, "Frigorífico Um");
    p.dataInicialTexto = "01/11/2026";
    p.dataFinalTexto = "30/11/2026";
    p.ckMapaEstoque = true;
    const report::HeaderTexts texts = report::headerTexts(p);
    // The test makes no copy of its own. The inputs reach the section through this context, so the
    // rows found after open come from the copy made there.
    report::SectionContext ctx{p, texts, s.inputs(), nullptr};
    maps::SqlMapSection section(maps::stockMap());
    section.open(ctx);
    // Without rows the label and page checks would make no sense, so the test stops here.
    ASSERT_FALSE(section.isEmpty());
    engine::Report &r = *section.report();
    EXPECT_EQ(r.label("pplDescEmpresaMapaEst").text(), QStringLiteral(" 01 - Frigorífico Um"));
    EXPECT_EQ(r.label("pplDescPeriodoMapaEst").text(), QStringLiteral("01/11/2026 à 30/11/2026"));
    // No group, category or destination was set in the parameters, and the header prints its
    // wording for "all" in each case.
    EXPECT_EQ(r.label("pplGrupoSifMapaEst").text(), QStringLiteral("< Todos >"));
    EXPECT_EQ(r.label("ppCategoriaMapaEst").text(), QStringLiteral("< Todas >"));
    EXPECT_EQ(r.label("ppDestinoMapaEst").text(), QStringLiteral("< Todos >"));

    const engine::Document doc = engine::generate(r);
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList t = pageTexts(doc);
    // filter matches part of a text, whereas count below matches the whole text. "0,000" therefore
    // does not count "1.234,500" although the characters look alike at the end.
    EXPECT_EQ(t.filter("ESTOQUE").size(), 2);
    EXPECT_EQ(t.count("0,000"), 1);     // the clamped row
    EXPECT_EQ(t.count("1.234,500"), 3); // its row, the day's total, the period's total
    EXPECT_TRUE(t.contains("10/11/2026"));
    EXPECT_TRUE(t.contains("TOTAL"));
}

// One unit of work: a failing insert leaves the work table as the last good
// run left it, never half a copy, and the error reaches the caller; the next
// run starts from an empty table.
TEST_P(StockMap, AFailingInsertRollsTheWholeCopyBack)
{
    refuseHeavyRows();
    Sources good;
    good.add(kProd, {{d1, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 5}});
    EXPECT_EQ(maps::fillStockTable(good.inputs()), 1);

    Sources bad;
    // Production is copied before receipts, so the rows of 7 and 8 kg are already inserted when
    // the 2,000 kg row is refused. The failure thus really comes in the middle of the copy.
    bad.add(kProd, {{d2, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 7},
                    {d2, 3, "Miúdos", 201, "Miúdos comestíveis", "SIM", 8}});
    bad.add(kRecEst, {{d2, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 2000}});
    EXPECT_THROW(maps::fillStockTable(bad.inputs()), db::DbError);
    // The old 5 kg row is back, so the rollback covers the delete at the start of the copy and not
    // only the inserts.
    EXPECT_EQ(stockRows(), QStringList{"10/11/2026|1|Carne bovina|101|Cortes bovinos|SIM|5.000"});
    // PostgreSQL lists prepared statements per session in this view, so the question must be put
    // on the connection that did the copy.
    if (GetParam() == Engine::PostgreSql)
        EXPECT_EQ(test::scalar(*conn, "select count(*) from pg_prepared_statements"), "0")
            << "the compiled insert is released after the failure as well";

    Sources next;
    // An ordinary copy must work again on the same session. It leaves only its own row, a sale
    // without stock held at 0, and the 5 kg row is gone.
    next.add(kVendInt, {{d3, 3, "Miúdos", 201, "Miúdos comestíveis", "NÃO", 1}});
    maps::fillStockTable(next.inputs());
    EXPECT_EQ(stockRows(), QStringList{"30/11/2026|3|Miúdos|201|Miúdos comestíveis|NÃO|0.000"});
}

// A missing work table (a database error of the delete) is an error, not an
// empty map.
TEST_P(StockMap, AFailingDeleteIsAnError)
{
    // With the table gone, the first statement of the copy, the delete, already fails before any
    // row is read into it.
    test::exec(*conn, GetParam() == Engine::Sqlite ? "drop table temp.mapa_sif_ded063_tmp"
                                                   : "drop table pg_temp.mapa_sif_ded063_tmp");
    Sources s;
    s.add(kProd, {{d1, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 5}});
    EXPECT_THROW(maps::fillStockTable(s.inputs()), db::DbError);
}

// The copy inside a transaction the host left open is a savepoint: it
// neither commits nor ends the host's transaction.
TEST_P(StockMap, CopyInsideTheHostsTransactionKeepsItOpen)
{
    // SQLite switches autocommit off while a transaction is open. For PostgreSQL the status must
    // be PQTRANS_INTRANS, which also excludes a transaction that is open but failed.
    auto inTransaction = [&] {
        return GetParam() == Engine::Sqlite ? sqlite3_get_autocommit(conn->lite()) == 0
                                            : PQtransactionStatus(conn->pg()) == PQTRANS_INTRANS;
    };
    // Opened directly on the connection, outside the program's own unit of work, as a host would
    // do it.
    test::exec(*conn, "begin");
    Sources s;
    s.add(kProd, {{d1, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 5}});
    maps::fillStockTable(s.inputs());
    EXPECT_TRUE(inTransaction());
    // The row is visible inside the open transaction; the rollback below then proves that it had
    // not been committed.
    EXPECT_EQ(stockRows().size(), 1);
    test::exec(*conn, "rollback");
    EXPECT_TRUE(stockRows().isEmpty()) << "the host's rollback takes the copy with it";
}

// The insert is compiled once and run once per row, inside one unit of work.
TEST_P(StockMap, OneCompiledInsertForEveryRow)
{
    // The statement is declared after the unit of work, so it is destroyed before it when the
    // scope ends.
    db::UnitOfWork work;
    // The insert names the table under KELMO_VEN, yet the counts below find its rows in the
    // session's temporary table.
    db::RepeatedStatement insert({"INSERT INTO KELMO_VEN.MAPA_SIF_DED063_TMP (ID_CATEGORIA_SIF, DESCRICAO, PESO)",
                                  " VALUES (:CAT, :DESCRICAO, :PESO)"});
    for (int i = 1; i <= 3; ++i) {
        // Parameters are set again for each row. Row 2 has a null description between two rows
        // with text, so a null must not stick to the next run. Setting "descricao" for :DESCRICAO
        // also shows that case does not matter in parameter names.
        insert.setFloat("CAT", i);
        if (i == 2)
            insert.setNull("DESCRICAO");
        else
            insert.setText("descricao", QString("d%1").arg(i));
        insert.setFloat("PESO", i * 1.5);
        insert.exec();
        EXPECT_EQ(insert.rowsAffected(), 1);
    }
    // Three executions, one compilation: new values alone must not cause the statement to be
    // prepared again.
    EXPECT_EQ(insert.compilations(), 1);
    work.commit();
    const QString table = GetParam() == Engine::Sqlite ? "temp.mapa_sif_ded063_tmp" : "pg_temp.mapa_sif_ded063_tmp";
    EXPECT_EQ(test::scalar(*conn, "select count(*) from " + table), "3");
    // count(column) skips nulls, so the row without a description is missing here: 2 of 3. The
    // weights add up to 1.5 + 3 + 4.5 = 9.
    EXPECT_EQ(test::scalar(*conn, "select count(descricao) from " + table), "2");
    EXPECT_DOUBLE_EQ(test::scalar(*conn, "select sum(peso) from " + table).toDouble(), 9.0);
}

// Two users at once: each session's work table holds its own rows only, and
// one user's run never deletes the other's.
TEST_P(StockMap, TwoUsersSeeOnlyTheirOwnRows)
{
    // A second connection means a second session with a work table of its own. It is declared
    // before the database object that uses its handle and so outlives it.
    auto other = erp->connect(GetParam() == Engine::Sqlite ? QStringLiteral("KELMO") : QString());
    db::Database second(QStringLiteral("Data_Base_2"));
    second.attachHandle(other->dbHandle());

    Sources mine, theirs;
    mine.add(kProd, {{d1, 1, "Carne bovina", 101, "Cortes bovinos", "SIM", 11}});
    theirs.add(kProd, {{d2, 3, "Miúdos", 201, "Miúdos comestíveis", "NÃO", 22}});
    maps::fillStockTable(mine.inputs());
    // Both copies run before either table is read. In a shared table the second copy would have
    // emptied the first one's rows.
    maps::fillStockTable(theirs.inputs(), "Data_Base_2");
    const QStringList myRows{"10/11/2026|1|Carne bovina|101|Cortes bovinos|SIM|11.000"};
    const QStringList theirRows{"20/11/2026|3|Miúdos|201|Miúdos comestíveis|NÃO|22.000"};
    EXPECT_EQ(stockRows(), myRows);
    EXPECT_EQ(stockRows("Data_Base_2"), theirRows);

    // a second run of the first user empties only that user's table
    maps::fillStockTable(mine.inputs());
    EXPECT_EQ(stockRows("Data_Base_2"), theirRows);
    EXPECT_EQ(stockRows(), myRows);
}

// With the stock map a destination is refused before any statement runs,
// naming the field; an empty one serves both sales maps.
TEST_P(StockMap, DestinationThatCannotServeBothSalesMapsIsRefused)
{
    auto registry = maps::makeMapRegistry();
    struct Case {
        QString destino;
        bool refused;
    } cases[] = {{"SP", true}, {"1058", true}, {" ", false}, {"", false}};
    // A text and a number are both refused, while a single space counts as empty. The parameters
    // are built anew each time, so no destination carries over.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.destino.toStdString());
        report::MapParams p;
        registry->find("estoque")->tick(p);
        p.codigoEmpresa = 1;
        p.dataInicial = p.dataFinal = d1;
        p.dataInicialTexto = p.dataFinalTexto = "10/11/2026";
        p.edDestino = c.destino;
        report::RecordingPorts rec;
        auto ports = rec.ports();
        FixedHeaderSource header;
        // The driver may leave by a silent abort, which carries no message to the caller. What
        // matters is what was recorded in the ports, so the exception is swallowed and the events
        // are checked.
        try {
            report::runDriver(p, *registry, ports, report::OutputMode::Preview, &header);
        } catch (const SilentAbort &) {
        }
        const QStringList errors = rec.messages().filter("error:");
        if (c.refused) {
            // One event in total means that the refusal is reported once and no warning or preview
            // follows it.
            ASSERT_EQ(rec.events.size(), 1) << rec.events.join(", ").toStdString();
            EXPECT_TRUE(errors.size() == 1 && errors.first().contains("Destino"));
            // No section's query is open, so the refusal came before the feeding maps were run.
            // The cast to a reference throws if a section is of another type, so the loop relies
            // on all of them being SQL map sections.
            for (const auto &s : registry->sections())
                EXPECT_FALSE(dynamic_cast<maps::SqlMapSection &>(*s).query().isOpen()) << s->name().toStdString();
        } else {
            EXPECT_TRUE(errors.isEmpty()) << rec.events.join(", ").toStdString();
            // an empty database: the stock map's warning ends the press
            EXPECT_EQ(rec.events, QStringList{"warning:Mapa de Estoque - Nenhuma informação encontrada!"});
        }
    }
}

// Each test above runs once per engine, with the engine's name in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, StockMap, test::bothEngines(), test::engineName);
