// Progress and cancel of a press, on both engines, through the driver and a
// real map (slaughter) over a small demo plant: the figures the layers report,
// and a cancel in each phase: what is left on the connection and on disk, and
// that the next press gives the pages of a press never cancelled.
#include "core/Progress.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Session.h"
#include "driver/Driver.h"
#include "driver/MapRegistry.h"
#include "driver/PageHeader.h"
#include "engine/Layout.h"
#include "engine/Model.h"
#include "engine/PdfWriter.h"
#include "erp/erp_connect.h"
#include "erp/erp_db.h"
#include "maps/Registry.h"
#include "maps/Slaughter.h"
#include "maps/SqlMapSection.h"
#include "support/ErpTestDb.h"
#include "support/PgEnv.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <functional>
#include <map>
#include <memory>

namespace {

using namespace ded;

// A demo plant: 40 days of 2,000 head, about a thousand map rows.
const erp::DemoSize kPlant{40, 2000};
const QDate kLast(2026, 11, 30);
const QDate kFirst = kLast.addDays(-39);

report::MapParams slaughterParams()
{
    report::MapParams p;
    p.ckMapaAbate = true;
    p.codigoEmpresa = 1;
    p.empresaTexto = report::empresaTexto(1, QStringLiteral("Frigorífico Um"));
    p.dataInicial = kFirst;
    p.dataFinal = kLast;
    p.dataInicialTexto = kFirst.toString(QStringLiteral("dd/MM/yyyy"));
    p.dataFinalTexto = kLast.toString(QStringLiteral("dd/MM/yyyy"));
    return p;
}

// Every text of every page, page by page: what two presses must agree on.
using PageTexts = std::vector<QStringList>;

// Keeps the pages' texts and hands the pages on to the PDF file.
class TextSink : public engine::PageSink {
public:
    TextSink(engine::PageSink &inner, PageTexts &texts) : m_inner(inner), m_texts(texts) {}
    void begin(const engine::Document &doc) override { m_inner.begin(doc); }
    void page(const engine::Document &doc, engine::Page &&page) override
    {
        QStringList texts;
        for (const engine::Primitive &item : page.items)
            if (item.kind == engine::Primitive::Text)
                texts << item.text;
        m_texts.push_back(texts);
        m_inner.page(doc, std::move(page));
    }
    void end(const engine::Document &doc) override { m_inner.end(doc); }

private:
    engine::PageSink &m_inner;
    PageTexts &m_texts;
};

// The driver's output as the tool's: the report becomes a PDF file, written
// whole or not at all; the pages' texts are kept.
class FilePorts : public report::MessagePort, public report::FocusPort, public report::OutputPort {
public:
    explicit FilePorts(QString file) : m_file(std::move(file)) {}
    report::DriverPorts ports() { return report::DriverPorts{*this, *this, *this}; }
    PageTexts pages;
    QStringList messages;

    void showMessage(report::MessageKind, const QString &text) override { messages << text; }
    void requestFocus(const QString &) override {}
    std::unique_ptr<report::PreviewWindow> createPreview() override
    {
        ADD_FAILURE() << "preview";
        return {};
    }
    void print(engine::Report *report, const QString &) override
    {
        pages.clear();
        engine::PdfWriter writer(m_file);
        TextSink sink(writer, pages);
        engine::generate(*report, sink, QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    }

private:
    QString m_file;
};

// One call of the listener.
struct Seen {
    ProgressPhase phase;
    std::int64_t rows;
    int pages;
};

// Records every call; `cancelWhen` may ask for the cancel. It is told how
// many calls in a row came in the current phase: the first is the phase
// change itself.
class Recorder : public ProgressListener {
public:
    std::vector<Seen> seen;
    std::function<bool(const Progress &, int callsInPhase)> cancelWhen;
    void progressed(Progress &p) noexcept override
    {
        m_inPhase = !seen.empty() && seen.back().phase == p.phase() ? m_inPhase + 1 : 1;
        seen.push_back({p.phase(), p.rows(), p.pages()});
        if (cancelWhen && cancelWhen(p, m_inPhase))
            p.requestCancel();
    }

private:
    int m_inPhase = 0;
};

// The demo plant on one engine, built once per engine for the whole suite.
struct Plant {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<erp::PgScratchDatabase> pg;
    erp::ConnectOptions options;
};

Plant &plantFor(db::Engine engine)
{
    static std::map<db::Engine, Plant> plants;
    Plant &plant = plants[engine];
    if (plant.options.where.isEmpty()) {
        plant.options.engine = engine;
        plant.options.beginSession = false;
        if (engine == db::Engine::Sqlite) {
            plant.dir = std::make_unique<QTemporaryDir>();
            plant.options.where = plant.dir->filePath(QStringLiteral("plant.db"));
            erp::createSqliteDemo(plant.options.where.toStdString(), kPlant);
        } else {
            plant.pg = std::make_unique<erp::PgScratchDatabase>(test::pgConninfo(), "ded_progress");
            plant.options.where = QString::fromStdString(plant.pg->conninfo());
            erp::createPgDemo(plant.pg->conninfo(), kPlant);
        }
    }
    return plant;
}

class PressProgress : public testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        DED_REQUIRE_ENGINE(GetParam());
        erp::installConnectionSetup();
        m_conn = erp::openNative(plantFor(GetParam()).options);
        m_database = std::make_unique<db::Database>(QString::fromLatin1(db::kDataBase));
        m_database->attachHandle(m_conn->dbHandle());
        db::setEmpresa(1);
        m_registry = maps::makeMapRegistry();
        ASSERT_TRUE(m_out.isValid());
        m_file = m_out.filePath(QStringLiteral("abate.pdf"));
    }
    void TearDown() override
    {
        m_registry.reset();
        m_database.reset();
        m_conn.reset();
    }

    // One press to the PDF file; with a token when `progress` is given.
    PageTexts press(Progress *progress)
    {
        FilePorts out(m_file);
        auto ports = out.ports();
        std::optional<ProgressScope> scope;
        if (progress)
            scope.emplace(*progress);
        report::runDriver(slaughterParams(), *m_registry, ports, report::OutputMode::Print);
        return out.pages;
    }

    // Rows of the map's statement, read apart from any press.
    int statementRows()
    {
        const report::MapParams p = slaughterParams();
        db::Query q;
        q.setSql(maps::slaughterStatement(maps::loadStatement(QStringLiteral("abate.sql")), p));
        maps::bindSlaughter(q, p);
        q.open();
        return q.recordCount();
    }

    std::unique_ptr<erp::NativeConnection> m_conn;
    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<report::MapRegistry> m_registry;
    QTemporaryDir m_out;
    QString m_file;
};

TEST_P(PressProgress, FiguresRiseThroughThePhasesAndEndAtTheRowAndPageCounts)
{
    const int rows = statementRows();
    ASSERT_GT(rows, 500);
    Recorder recorder;
    Progress progress(&recorder, std::chrono::milliseconds(0));
    const PageTexts pages = press(&progress);
    ASSERT_GT(pages.size(), 5u);

    EXPECT_EQ(progress.rows(), rows);
    EXPECT_EQ(progress.pages(), int(pages.size()));
    EXPECT_EQ(progress.phase(), ProgressPhase::Done);
    EXPECT_EQ(progress.caption(), "Mapa de Abate");

    // The phases come in their order, the figures never go back, and the
    // page figure passes through every count on the way.
    ASSERT_FALSE(recorder.seen.empty());
    std::vector<int> pagesSeen;
    for (size_t i = 1; i < recorder.seen.size(); ++i) {
        const Seen &a = recorder.seen[i - 1], &b = recorder.seen[i];
        EXPECT_LE(int(a.phase), int(b.phase)) << i;
        EXPECT_LE(a.rows, b.rows) << i;
        EXPECT_LE(a.pages, b.pages) << i;
        if (b.pages != a.pages)
            pagesSeen.push_back(b.pages);
    }
    std::vector<ProgressPhase> phases;
    for (const Seen &s : recorder.seen)
        if (phases.empty() || phases.back() != s.phase)
            phases.push_back(s.phase);
    EXPECT_EQ(phases, (std::vector<ProgressPhase>{ProgressPhase::Starting, ProgressPhase::Reading,
                                                  ProgressPhase::Layout, ProgressPhase::Writing, ProgressPhase::Done}));
    EXPECT_EQ(recorder.seen.back().phase, ProgressPhase::Done);
    EXPECT_EQ(recorder.seen.back().rows, rows);
    EXPECT_EQ(int(pagesSeen.size()), int(pages.size()));
    EXPECT_EQ(pagesSeen.back(), int(pages.size()));
    // Rows are seen during the layout, not all at its start: they are read
    // as the pages need them.
    bool rowsBetween = false;
    for (const Seen &s : recorder.seen)
        rowsBetween |= s.phase == ProgressPhase::Layout && s.rows > 1 && s.rows < rows;
    EXPECT_TRUE(rowsBetween);
}

// Where the cancel is asked for, and what the press had reached then.
struct CancelCase {
    const char *name;
    std::function<bool(const Progress &, int callsInPhase)> when;
    ProgressPhase reached;
    bool noRows; // cancelled before the statement gave its first row
};

// Later calls in the reading phase than the phase change come from inside a
// running statement.
const CancelCase kCancels[] = {
    {"statement", [](const Progress &p, int calls) { return p.phase() == ProgressPhase::Reading && calls > 1; },
     ProgressPhase::Reading, true},
    {"layout", [](const Progress &p, int) { return p.phase() == ProgressPhase::Layout && p.pages() >= 2; },
     ProgressPhase::Layout, false},
    {"writing", [](const Progress &p, int) { return p.phase() == ProgressPhase::Writing; }, ProgressPhase::Writing,
     false},
};

// A second session on the server: it may hold a lock that the map statement
// waits for (so that the statement still runs on the server when the cancel
// comes), and it reads the state of the press's backend.
class Observer {
public:
    explicit Observer(const erp::ConnectOptions &o) : m_conn(PQconnectdb(o.where.toUtf8().constData())) {}
    ~Observer()
    {
        if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            PQclear(PQexec(m_conn, "ROLLBACK"));
        PQfinish(m_conn);
    }
    void lockSlaughterLots()
    {
        PGresult *r = PQexec(m_conn, "BEGIN; LOCK TABLE kelmo_pec.lote_abate IN ACCESS EXCLUSIVE MODE");
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(m_conn);
        PQclear(r);
    }
    // The state of a backend as the server sees it.
    QString stateOf(int pid) const
    {
        const QByteArray sql = "select pg_stat_clear_snapshot(); "
                               "select coalesce(state, '') || ':' || coalesce(wait_event_type, '') "
                               "from pg_stat_activity where pid = " +
                               QByteArray::number(pid);
        PGresult *r = PQexec(m_conn, sql.constData());
        const QString s = PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QStringLiteral("gone");
        PQclear(r);
        return s;
    }

private:
    PGconn *m_conn = nullptr;
};

TEST_P(PressProgress, CancelInEachPhaseLeavesTheFileTheConnectionIdleAndTheNextPressWhole)
{
    const PageTexts reference = press(nullptr);
    ASSERT_GT(reference.size(), 5u);
    const bool pg = GetParam() == db::Engine::PostgreSql;

    for (const CancelCase &c : kCancels) {
        SCOPED_TRACE(c.name);
        {
            QFile earlier(m_file);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
            earlier.write("earlier output");
        }
        Recorder recorder;
        std::optional<ProgressPhase> phaseAtCancel;
        std::int64_t rowsAtCancel = -1;
        recorder.cancelWhen = [&](const Progress &p, int calls) {
            if (phaseAtCancel || !c.when(p, calls))
                return false;
            phaseAtCancel = p.phase();
            rowsAtCancel = p.rows();
            return true;
        };
        Progress progress(&recorder, std::chrono::milliseconds(0));
        {
            // On the server, the statement waits for a lock until it is
            // cancelled: without the cancel request it would never end.
            std::unique_ptr<Observer> observer;
            if (pg) {
                observer = std::make_unique<Observer>(plantFor(GetParam()).options);
                if (c.reached == ProgressPhase::Reading)
                    observer->lockSlaughterLots();
            }
            EXPECT_THROW(press(&progress), Cancelled);
            if (observer)
                EXPECT_EQ(observer->stateOf(PQbackendPID(m_conn->pg())), QStringLiteral("idle:Client"));
        }
        ASSERT_TRUE(phaseAtCancel.has_value());
        EXPECT_EQ(*phaseAtCancel, c.reached);
        if (c.noRows)
            EXPECT_EQ(rowsAtCancel, 0);
        // Nothing after the cancel reached the listener but the end.
        EXPECT_EQ(recorder.seen.back().phase, c.reached);

        // The earlier file is as it was, and nothing else was left beside it.
        QFile earlier(m_file);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), QByteArray("earlier output"));
        EXPECT_EQ(QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"abate.pdf"});

        // No statement, cursor or transaction left on the connection.
        if (pg) {
            EXPECT_EQ(PQtransactionStatus(m_conn->pg()), PQTRANS_IDLE);
            db::Query cursors;
            cursors.setSql(QStringLiteral("select count(*) as n, string_agg(statement, ' / ') as s from pg_cursors"
                                          " where name <> ''"));
            cursors.open();
            EXPECT_EQ(cursors.asInteger(QStringLiteral("n")), 0) << cursors.asString(QStringLiteral("s")).toStdString();
        } else {
            EXPECT_NE(sqlite3_get_autocommit(m_conn->lite()), 0);
            EXPECT_EQ(sqlite3_next_stmt(m_conn->lite(), nullptr), nullptr);
        }

        // The next press, on the same connection, gives the same pages.
        EXPECT_EQ(press(nullptr), reference);
        Progress again;
        EXPECT_EQ(press(&again), reference);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PressProgress, test::bothEngines(), test::engineName);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
