// "Exportar" in the preview of the report window writes the files the
// command-line tool writes for the same map and parameters: the PDF and the
// CSV byte for byte (both print at the moment SOURCE_DATE_EPOCH gives), the
// XLSX cell for cell. The save dialog proposes the map's title and period.
#include "ModalSteps.h"
#include "WindowTestSupport.h"

#include "db/Database.h"
#include "db/Query.h"
#include "db/Session.h"
#include "erp/erp_connect.h"
#include "erp/erp_db.h"
#include "export/PreviewExport.h"
#include "export/PrintFormExport.h"
#include "forms/Preview.h"
#include "support/ErpTestDb.h"
#include "support/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

using namespace ded;

namespace {
// The export's question and message, answered and recorded.
class Prompts : public exporter::ExportPrompts {
public:
    // Every question and message in the order it came, with a prefix that tells the two apart.
    QStringList log;
    bool answer = true;
    // Logs the question before answering, so a refused one shows up in the log too.
    bool ask(QWidget *, QMessageBox::Icon, const QString &, const QString &text) override
    {
        log << QStringLiteral("ask:") + text;
        return answer;
    }
    void tell(QWidget *, QMessageBox::Icon, const QString &, const QString &text) override
    {
        log << QStringLiteral("tell:") + text;
    }
};
} // namespace

namespace ded::test {
// Defined in main.cpp, where the error handler fills it. It is declared here so that a failed
// export can print what the guard caught.
QStringList &handledErrors();
}

namespace {

// A file that can't be opened gives "<missing>", which differs from an empty file and, at 9 bytes,
// fails the size check of the comparison test.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs each test once per database engine. SetUp builds the demo database and a report window
// ready to print the slaughter map for company 1 and November 2026; exportFromPreview then drives
// the window, and runTool drives the command-line program on the same data.
class PreviewExport : public testing::TestWithParam<db::Engine> {
protected:
    // One folder serves the whole suite, so files written by one test or engine are still there
    // for the next. Tests that share a file name must allow for that.
    static void SetUpTestSuite() { s_dir = std::make_unique<QTemporaryDir>(); }
    static void TearDownTestSuite() { s_dir.reset(); }

    void SetUp() override
    {
        DED_REQUIRE_ENGINE(GetParam());
        // The window's pages and the tool's (which inherits the variable)
        // print at the same moment.
        qputenv("SOURCE_DATE_EPOCH", "1793786400");
        // Registers a pointer to a member of this fixture, which is why TearDown clears it before
        // the fixture goes away.
        exporter::setExportPrompts(&prompts);
        erp::ConnectOptions c;
        c.engine = GetParam();
        if (GetParam() == db::Engine::Sqlite) {
            c.where = s_dir->filePath(QStringLiteral("demo.db"));
            erp::createSqliteDemo(c.where.toStdString());
        } else {
            pg.emplace(db::Engine::PostgreSql, /*withSchema=*/false);
            erp::createPgDemo(pg->where().toStdString());
            c.where = pg->where();
        }
        where = c.where;
        // runTool passes this same location to the tool, so both exports read one database.
        conn = erp::openNative(c);
        database = std::make_unique<db::Database>(QString::fromLatin1(db::kDataBase));
        // The handle comes from `conn`, so `database` has to be dropped before the connection is;
        // TearDown keeps that order.
        database->attachHandle(conn->dbHandle());
        // The host's session works on company 1 (its logo heads the map).
        db::setEmpresa(1);
        window = std::make_unique<test::RecordingWindow>();
        window->show();
        // These dates must match the --inicio and --fim arguments in runTool, or the two outputs
        // would cover different periods.
        window->cxDataInicial->setDate(QDate(2026, 11, 1));
        window->cxDataFinal->setDate(QDate(2026, 11, 30));
        db::Query *empresas = window->Q_Empresa();
        ASSERT_NE(empresas, nullptr);
        // Stays -1 while the company is not found. The loop condition tests it too, so the search
        // ends at the first match.
        int company1 = -1;
        for (int i = 0; i < empresas->recordCount() && company1 < 0; ++i) {
            empresas->moveTo(i);
            if (empresas->asInteger(QStringLiteral("codigo_empresa")) == 1)
                company1 = i;
        }
        ASSERT_GE(company1, 0);
        // The list index is taken to be the same as the query's row number, so the one value found
        // above serves both calls.
        window->dbLookEmpresa->setCurrentIndex(company1);
        empresas->moveTo(company1); // the chosen company is the list's current row
        window->NumSIF->setFocus();
        window->ckMapaAbate->click();
    }
    void TearDown() override
    {
        // Takes things down in the reverse order of their use: the window, the database it
        // queries, the connection, then the PostgreSQL database. If SetUp stopped early, some of
        // these are still empty and resetting them does nothing.
        window.reset();
        database.reset();
        conn.reset();
        pg.reset();
        qunsetenv("SOURCE_DATE_EPOCH");
        exporter::setExportPrompts(nullptr);
    }

    // Presses "Visualiza", exports from the preview to `target` and closes
    // the preview. Returns the name the save dialog proposed.
    QString exportFromPreview(const QString &target)
    {
        QString proposed;
        // Each function in the list handles one modal window, in the order they appear; the last
        // argument is the action that opens the first. Here that is the preview, then the save
        // dialog.
        test::ModalSteps steps;
        const int ran = steps.run({[&](QWidget *modal) {
                                       auto *preview = qobject_cast<TF_Preview *>(modal);
                                       // A failed ASSERT inside the lambda leaves only the lambda.
                                       // The test itself goes on, with the failure recorded.
                                       ASSERT_NE(preview, nullptr);
                                       EXPECT_TRUE(preview->B_Exportar->isVisible());
                                       // Queued so that this step returns before the click. The
                                       // click stays busy while the save dialog is open, and the
                                       // second step has to run during that time. close() follows
                                       // once the dialog is done.
                                       QMetaObject::invokeMethod(
                                           preview,
                                           [preview] {
                                               preview->B_Exportar->click();
                                               preview->close();
                                           },
                                           Qt::QueuedConnection);
                                   },
                                   [&](QWidget *modal) {
                                       auto *dialog = qobject_cast<QFileDialog *>(modal);
                                       ASSERT_NE(dialog, nullptr);
                                       // "fileNameEdit" is the object name of the name field in
                                       // Qt's own file dialog. Without such a field the proposed
                                       // name stays empty and the caller's comparison fails.
                                       if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                                           proposed = name->text();
                                       dialog->selectFile(target);
                                       // The full path goes into the field itself as well, because
                                       // accepting the dialog takes the file from the text typed
                                       // there.
                                       if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                                           name->setText(target);
                                       // accept() is a protected slot of QFileDialog, so it is
                                       // called by name; queued, it runs after this step has
                                       // returned.
                                       QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                                   }},
                                  [&] { window->clickVisualiza(); });
        // Two windows must have been handled. A save dialog that did not appear shows up here as
        // 1.
        EXPECT_EQ(ran, 2);
        return proposed;
    }

    // Returns an empty string when the exit code is 0, otherwise what the tool wrote to its error
    // output, so that a failed comparison prints the reason.
    QString runTool(const QString &out) const
    {
        QProcess p;
        const QString source = GetParam() == db::Engine::Sqlite ? QStringLiteral("--db") : QStringLiteral("--pg");
        p.start(QStringLiteral(DED063_MAP_EXE), {source, where, "--map", "abate", "--empresa", "1", "--inicio",
                                                 "01/11/2026", "--fim", "30/11/2026", "--out", out});
        // The limit is in milliseconds, two minutes in all.
        p.waitForFinished(120000);
        return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    // Holds a value only in the PostgreSQL runs; for SQLite the database is a file in the shared
    // folder.
    std::optional<test::ErpTestDb> pg;
    QString where;
    Prompts prompts;
    std::unique_ptr<erp::NativeConnection> conn;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<test::RecordingWindow> window;
};

std::unique_ptr<QTemporaryDir> PreviewExport::s_dir;

} // namespace

TEST_P(PreviewExport, FilesAreTheFilesOfTheCommandLineTool)
{
    // The engine's name is part of the folder because both engines share s_dir. With one folder,
    // the second engine would find the first one's files and get a replace question that the log
    // check does not expect.
    const QString dir =
        s_dir->filePath(QStringLiteral("same-") + QString::fromStdString(test::engineName({GetParam(), 0})));
    QDir().mkpath(dir);
    for (const char *ext : {"pdf", "csv", "xlsx"}) {
        SCOPED_TRACE(ext);
        const QString fromPreview = dir + QStringLiteral("/preview.") + QLatin1String(ext);
        const QString fromTool = dir + QStringLiteral("/tool.") + QLatin1String(ext);
        prompts.log.clear();
        const QString proposed = exportFromPreview(fromPreview);
        // The proposal ends in .pdf for all three formats, as it is read before the target name is
        // typed. The target's suffix then decides the format.
        EXPECT_EQ(proposed, QStringLiteral("Mapa de Abate 01-11-2026 a 30-11-2026.pdf"));
        EXPECT_EQ(prompts.log, QStringList{QStringLiteral("tell:") + exporter::msg::kExportado});
        ASSERT_TRUE(window->messages.isEmpty()) << window->messages.join('\n').toStdString();
        ASSERT_EQ(runTool(fromTool), QString());
        const QByteArray a = readAll(fromPreview), b = readAll(fromTool);
        // Keeps two missing or nearly empty files from passing as equal; on failure it prints the
        // errors the guard caught.
        ASSERT_GT(a.size(), 100) << test::handledErrors().join('\n').toStdString();
        if (QLatin1String(ext) == QLatin1String("pdf")) {
            EXPECT_TRUE(a.startsWith("%PDF"));
            EXPECT_EQ(a, b);
        } else if (QLatin1String(ext) == QLatin1String("csv")) {
            EXPECT_EQ(a, b);
        } else if (!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
            // The workbooks are compared by what is read out of them. Without unzip, the XLSX
            // round checks only that the preview's file has more than 100 bytes.
            const test::Sheet x = test::readXlsx(fromPreview), y = test::readXlsx(fromTool);
            EXPECT_EQ(x.sheetNames, y.sheetNames);
            EXPECT_EQ(x.widths, y.widths);
            // Equal counts, together with every cell of one being found in the other, mean that
            // neither file has a cell the other lacks.
            ASSERT_EQ(x.cells.size(), y.cells.size());
            for (const auto &[ref, cell] : x.cells) {
                ASSERT_EQ(y.cells.count(ref), 1u) << ref.toStdString();
                EXPECT_EQ(y.cells.at(ref).value, cell.value) << ref.toStdString();
                EXPECT_EQ(y.cells.at(ref).format, cell.format) << ref.toStdString();
                EXPECT_EQ(y.cells.at(ref).bold, cell.bold) << ref.toStdString();
            }
        }
    }
}

// A file of that name is replaced only when the user says so.
TEST_P(PreviewExport, NoToTheReplaceQuestionKeepsTheEarlierFile)
{
    const QString path = s_dir->filePath(QStringLiteral("existente.pdf"));
    {
        // Opening for writing truncates, so the PDF left here by an earlier engine's run is
        // replaced by the known text.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier file");
    }
    prompts.answer = false;
    exportFromPreview(path);
    // A single entry: after "No" there is no success message either.
    EXPECT_EQ(prompts.log, QStringList{QStringLiteral("ask:") + exporter::msg::kSobrescrever});
    EXPECT_EQ(readAll(path), QByteArray("earlier file"));
    prompts.log.clear();
    prompts.answer = true;
    exportFromPreview(path);
    EXPECT_EQ(prompts.log, (QStringList{QStringLiteral("ask:") + exporter::msg::kSobrescrever,
                                        QStringLiteral("tell:") + exporter::msg::kExportado}));
    EXPECT_TRUE(readAll(path).startsWith("%PDF"));
}

INSTANTIATE_TEST_SUITE_P(Engines, PreviewExport, test::bothEngines(), test::engineName);

TEST(PreviewExportNames, ProposedNameAndFormatOfTheChosenFile)
{
    exporter::PreviewExportInfo info{QStringLiteral("vendas-interestadual"),
                                     QStringLiteral("Mapa de Vendas Interestadual"), QDate(2026, 2, 1),
                                     QDate(2026, 2, 28)};
    EXPECT_EQ(exporter::proposedFileName(info),
              QStringLiteral("Mapa de Vendas Interestadual 01-02-2026 a 28-02-2026.pdf"));
    // The colon and the slash each become a hyphen, while the blanks stay: "Mapa: A/B" turns into
    // "Mapa- A-B".
    info.caption = QStringLiteral("Mapa: A/B");
    EXPECT_EQ(exporter::proposedFileName(info), QStringLiteral("Mapa- A-B 01-02-2026 a 28-02-2026.pdf"));

    struct Case {
        const char *file;
        const char *filter;
        exporter::ReportFormat format;
    };
    // A known suffix decides, in capitals or not. An unknown one such as .txt counts as none and
    // leaves the choice to the filter, and with an empty filter as well the result is PDF.
    const Case cases[] = {
        {"/tmp/a.pdf", "CSV (*.csv)", exporter::ReportFormat::Pdf}, // the suffix wins
        {"/tmp/a.XLSX", "PDF (*.pdf)", exporter::ReportFormat::Xlsx},
        {"/tmp/a.csv", "PDF (*.pdf)", exporter::ReportFormat::Csv},
        {"/tmp/a", "Planilha XLSX (*.xlsx)", exporter::ReportFormat::Xlsx}, // no suffix: the filter
        {"/tmp/a.txt", "CSV (*.csv)", exporter::ReportFormat::Csv},
        {"/tmp/a", "", exporter::ReportFormat::Pdf},
    };
    for (const Case &c : cases)
        EXPECT_EQ(exporter::formatForFile(QString::fromUtf8(c.file), QString::fromUtf8(c.filter)), c.format) << c.file;
}
