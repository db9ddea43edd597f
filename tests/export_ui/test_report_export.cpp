// The report windows' export: the "Exportar" window's paths (no path, ".pdf"
// always appended, "No" to the overwrite question, a full disk), the two
// sheets of exportar_excel2, and opening the file.
#include "export/PrintFormExport.h"
#include "export/RelatorioExportar.h"
#include "forms/Preview.h"

#include "db/Database.h"
#include "db/Query.h"
#include "engine/Model.h"
#include "engine/Template.h"
#include "support/ErpTestDb.h"
#include "support/XlsxReader.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace ded;
namespace msg = exporter::msg;

namespace {

// Stands in for the user in the report exports: it answers with the preset values and logs every
// call, so a test can check the exact order of questions, messages and openings.
class RecordingPrompts : public exporter::ExportPrompts {
public:
    QStringList log; // "ask:TEXT", "tell:TEXT", "open:PATH"
    bool answer = true;
    // What open() reports back; false plays a machine where nothing can open the spreadsheet.
    bool opens = true;
    bool ask(QWidget *, QMessageBox::Icon, const QString &, const QString &text) override
    {
        log << QStringLiteral("ask:") + text;
        return answer;
    }
    void tell(QWidget *, QMessageBox::Icon, const QString &, const QString &text) override
    {
        log << QStringLiteral("tell:") + text;
    }
    bool open(const QString &path) override
    {
        log << QStringLiteral("open:") + path;
        return opens;
    }
};

// A file that can't be opened reads as empty, so the checks for "%PDF" or for the earlier content
// fail on it.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT needs a function returning void. A failure here ends only this helper, not the test that
// called it.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Writes beyond `bytes` fail as on a full disk (the signal ignored, the
// write gets EFBIG); the limit is lifted again at the end of the scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default this signal ends the process. Ignoring it makes the write return an error
        // that the export code can handle.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = m_saved;
        // Only the soft limit is lowered. The hard one keeps its saved value, so the destructor
        // may raise the soft limit again without special rights.
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the signal handler, so the default action is not in force
        // while writes are still limited.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

// Gives each test a fresh SQLite database with two companies, an open query over them and a
// one-label report. The prompts are replaced by recorded ones, and files go to a temporary folder.
class ReportExport : public testing::Test {
protected:
    void SetUp() override
    {
        erp.emplace(db::Engine::Sqlite);
        conn = erp->connect();
        database = std::make_unique<db::Database>(QString::fromLatin1(db::kDataBase));
        database->attachHandle(conn->dbHandle());
        test::exec(
            *conn,
            QStringLiteral(
                "insert into kelmo_fis.empresa (codigo_empresa, razao_social, sif) values (1, 'Frigorífico Um', 2)"));
        test::exec(
            *conn,
            QStringLiteral(
                "insert into kelmo_fis.empresa (codigo_empresa, razao_social, sif) values (2, 'Frigorífico Dois', 5)"));
        query = std::make_unique<db::Query>();
        // The ORDER BY fixes the rows the cell checks rely on: company 1 lands in sheet row 2 and
        // company 2 in row 3, below the header.
        query->setSql(
            QStringLiteral("SELECT codigo_empresa, razao_social, sif FROM kelmo_fis.empresa ORDER BY codigo_empresa"));
        query->open();
        // A single label is enough for a printable page; the PDF tests look at the file and the
        // messages, not at the page's content.
        report = engine::parseTemplate(
            QStringLiteral("report ppTeste\n"
                           "header height=10\n"
                           "  label ppLabel1 text=\"Relatório de teste\" left=0 top=0 width=80\n"),
            QStringLiteral("teste"));
        exporter::setExportPrompts(&prompts);
    }
    void TearDown() override
    {
        // The prompts are unregistered first. The query then goes before the database, the
        // connection and the test database it depends on.
        exporter::setExportPrompts(nullptr);
        query.reset();
        database.reset();
        conn.reset();
        erp.reset();
    }

    // The "Exportar" window with a format and a path, "&Salvar" pressed.
    void save(int format, const QString &path)
    {
        exporter::TF_RelatorioExportar w;
        // The window gets plain pointers; the fixture keeps ownership and outlives the window,
        // which lasts only for this call.
        w.Q_Registro = query.get();
        w.ppRelatorio = report.get();
        w.show();
        EXPECT_EQ(w.cxComboFormaExportar->currentText(), QStringLiteral("Excel"));
        // Index 0 is Excel, the choice the window opens with, and index 1 is PDF.
        w.cxComboFormaExportar->setCurrentIndex(format);
        w.caminho->setText(path);
        w.B_Localiza->click();
        // Stored in the fixture because the window is gone when save() returns. focusWidget() asks
        // for the window's own focus child, which does not require the window to be active.
        focusAfter = w.focusWidget() == w.caminho;
    }

    std::optional<test::ErpTestDb> erp;
    std::unique_ptr<erp::NativeConnection> conn;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Query> query;
    std::unique_ptr<engine::Report> report;
    RecordingPrompts prompts;
    QTemporaryDir dir;
    bool focusAfter = false;
};

} // namespace

TEST_F(ReportExport, WindowCaptionsAndAnEmptyPathAsksForOne)
{
    exporter::TF_RelatorioExportar w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Exportar"));
    EXPECT_EQ(w.B_Localiza->text(), QStringLiteral("&Salvar"));
    // isHidden() is true only for a widget hidden explicitly. isVisible() would be false for every
    // button here, as this window is not shown.
    EXPECT_TRUE(w.b_detalhe->isHidden());
    EXPECT_TRUE(w.b_imprime->isHidden());
    save(1, QString());
    EXPECT_EQ(prompts.log, QStringList{QStringLiteral("tell:") + msg::kSemCaminho});
    EXPECT_TRUE(focusAfter);
    // An empty path must not leave a file behind, not even one called just ".pdf".
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(ReportExport, PdfAlwaysGetsPdfAppended)
{
    // "mapa" gives mapa.pdf and "mapa.pdf" gives mapa.pdf.pdf. The second round therefore does not
    // hit the first one's file, and no overwrite question appears in the log.
    for (const QString name : {"mapa", "mapa.pdf"}) {
        SCOPED_TRACE(name.toStdString());
        prompts.log.clear();
        const QString path = dir.filePath(name);
        save(1, path);
        const QByteArray pdf = readAll(path + QStringLiteral(".pdf"));
        EXPECT_TRUE(pdf.startsWith("%PDF")) << pdf.left(20).toStdString();
        // Only the first round can check this: in the second, `path` is mapa.pdf, which the first
        // round has already written.
        EXPECT_FALSE(QFile::exists(path) && name == QLatin1String("mapa"));
        EXPECT_EQ(prompts.log, QStringList{QStringLiteral("tell:") + msg::kExportado});
    }
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("mapa.pdf.pdf"))));
}

TEST_F(ReportExport, NoToTheOverwriteQuestionLeavesTheFileAndSaysNothingElse)
{
    const QString path = dir.filePath(QStringLiteral("mapa.pdf"));
    writeFile(path, "earlier file");
    prompts.answer = false;
    // The path typed has no suffix, yet the question comes up, so the check for an existing file
    // is made on the name with ".pdf" appended.
    save(1, dir.filePath(QStringLiteral("mapa")));
    EXPECT_EQ(prompts.log, QStringList{QStringLiteral("ask:") + msg::kSobrescrever});
    EXPECT_EQ(readAll(path), QByteArray("earlier file"));

    prompts.log.clear();
    prompts.answer = true;
    save(1, dir.filePath(QStringLiteral("mapa")));
    EXPECT_EQ(prompts.log,
              (QStringList{QStringLiteral("ask:") + msg::kSobrescrever, QStringLiteral("tell:") + msg::kExportado}));
    EXPECT_TRUE(readAll(path).startsWith("%PDF"));
}

TEST_F(ReportExport, FullDiskLeavesTheEarlierFile)
{
    const QByteArray earlier("earlier file, to be kept whole");
    const QString pdf = dir.filePath(QStringLiteral("mapa.pdf"));
    const QString xlsx = dir.filePath(QStringLiteral("dados.xlsx"));
    // Both files are written before the limit is set, and both are read back after its scope has
    // ended.
    writeFile(pdf, earlier);
    writeFile(xlsx, earlier);
    {
        // 512 bytes is less than either export needs, so both fail part of the way through
        // writing.
        FileSizeLimit full(512);
        // The PDF's failure goes on to the error dialog; the spreadsheet's
        // ends in its own message.
        EXPECT_ANY_THROW(exporter::exportar_pdf(nullptr, *report, pdf));
        exporter::exportar_excel2(nullptr, *query, xlsx);
    }
    EXPECT_EQ(readAll(pdf), earlier);
    EXPECT_EQ(readAll(xlsx), earlier);
    // The PDF export asks before replacing and then throws, so it adds only the question. The
    // spreadsheet export does not ask and adds only its error message.
    EXPECT_EQ(prompts.log,
              (QStringList{QStringLiteral("ask:") + msg::kSobrescrever, QStringLiteral("tell:") + msg::kErroArquivo}));
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(ReportExport, Excel2WritesTheDataSheetAndAnEmptyOneThenOffersToOpen)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    const QString path = dir.filePath(QStringLiteral("dados.xlsx"));
    // An existing file at the target shows that this export replaces without a question: the first
    // log entry is already the one that follows the export.
    writeFile(path, "earlier");
    prompts.opens = false;
    save(0, path);
    // Replaced without asking; then the question, the opening, and the
    // warning when nothing opens it.
    EXPECT_EQ(prompts.log, (QStringList{QStringLiteral("ask:") + msg::kConcluida, QStringLiteral("open:") + path,
                                        QStringLiteral("tell:") + msg::kSemOffice}));
    const test::Sheet s = test::readXlsx(path);
    EXPECT_EQ(s.sheetNames, (QStringList{QStringLiteral("Relatório"), QStringLiteral("Planilha2")}));
    // The header row uses the query's field names, unlike the column chooser's export, which
    // writes display names.
    EXPECT_EQ(s.cells.at("A1").value, QStringLiteral("codigo_empresa"));
    EXPECT_EQ(s.cells.at("B1").value, QStringLiteral("razao_social"));
    EXPECT_EQ(s.cells.at("A2").value, QStringLiteral("1"));
    EXPECT_EQ(s.cells.at("B3").value, QStringLiteral("Frigorífico Dois"));
    EXPECT_EQ(s.cells.at("C3").value, QStringLiteral("5"));
    // The second sheet is present in the workbook but has no cells at all.
    EXPECT_TRUE(test::readXlsx(path, 2).cells.empty());
}

TEST_F(ReportExport, ExcelByRecognisedTextWidensColumnsAndAsksBeforeReplacing)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    const QString path = dir.filePath(QStringLiteral("planilha.xlsx"));
    // The last argument limits the columns: 2 keeps codigo_empresa and razao_social and leaves out
    // sif, the third field of the query.
    exporter::exportar_excel(nullptr, *query, path, 2);
    EXPECT_EQ(prompts.log, QStringList{QStringLiteral("tell:") + msg::kExportado});
    const test::Sheet s = test::readXlsx(path);
    EXPECT_EQ(s.cells.count("C1"), 0u); // two columns only
    EXPECT_EQ(s.cells.at("A2").value, QStringLiteral("1"));
    EXPECT_EQ(s.cells.at("B2").value, QStringLiteral("Frigorífico Um"));
    ASSERT_EQ(s.widths.size(), 2u);
    // "codigo_empresa" (14) + 3; "Frigorífico Dois" (16) + 5.
    EXPECT_NEAR(s.widths[0], 17 + 0.7109375, 0.001);
    EXPECT_NEAR(s.widths[1], 21 + 0.7109375, 0.001);

    prompts.log.clear();
    prompts.answer = false;
    // The whole file is compared byte for byte, so even a rewrite with the same data but different
    // bytes would be noticed.
    const QByteArray before = readAll(path);
    exporter::exportar_excel(nullptr, *query, path, 0);
    EXPECT_EQ(prompts.log, QStringList{QStringLiteral("ask:") + msg::kSobrescrever});
    EXPECT_EQ(readAll(path), before);
}

namespace ded::test {

int grabReportExportWindows(const QString &folder)
{
    // No query or report is set: the window is only drawn and nothing is saved from it.
    exporter::TF_RelatorioExportar w;
    w.show();
    w.caminho->setText(QStringLiteral("/home/usuario/Documentos/mapa"));
    QApplication::processEvents();
    w.grab().save(folder + QStringLiteral("/TF_RelatorioExportar.png"));
    TF_Preview preview;
    // The handler does nothing, as the export button is not pressed while the picture is taken.
    preview.setExportHandler([] {});
    preview.resize(979, 300);
    preview.show();
    QApplication::processEvents();
    preview.grab().save(folder + QStringLiteral("/TF_Preview_Exportar.png"));
    // main joins this with the other function's result by a bitwise or, so the program ends with 0
    // only when both return 0.
    return 0;
}

} // namespace ded::test
