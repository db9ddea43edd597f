// ded063-map as a scheduler runs it: a separate process over the demo
// database, judged by its exit code, its messages and the PDF it writes.
#include "erp/erp_db.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class CliTool : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        ded::erp::createSqliteDemo(s_dir->filePath(QStringLiteral("demo.db")).toStdString());
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static QString path(const QString &name) { return s_dir->filePath(name); }

    static ToolRun run(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), s_dir->path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(DED063_MAP_EXE), QStringList{"--db", path("demo.db")} + args);
        ToolRun r;
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
            return r;
        r.exitCode = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
};

std::unique_ptr<QTemporaryDir> CliTool::s_dir;

struct CliCase {
    const char *what;
    QStringList args;           // besides --db and --out
    int exitCode;
    QString message;            // expected on stderr
};

} // namespace

TEST_F(CliTool, RefusedRunsExitWithTheirCodeAndMessageAndWriteNoFile)
{
    const std::vector<CliCase> cases = {
        {"unknown company", {"--empresa", "99", "--inicio", "01/11/2026", "--fim", "30/11/2026"}, 2,
         "empresa 99 não encontrada ou sem permissão"},
        {"company the user may not see", {"--empresa", "2", "--user", "OPERADOR", "--inicio", "01/11/2026",
                                          "--fim", "30/11/2026"}, 2,
         "empresa 2 não encontrada ou sem permissão"},
        {"reversed dates", {"--empresa", "1", "--inicio", "30/11/2026", "--fim", "01/11/2026"}, 2,
         "Data Final menor que a Data Inicial! "},
        {"date that does not exist", {"--empresa", "1", "--inicio", "31/02/2026", "--fim", "30/11/2026"}, 2,
         "data inválida em --inicio: \"31/02/2026\""},
        {"period without slaughter", {"--empresa", "1", "--inicio", "01/01/2020", "--fim", "31/01/2020"}, 1,
         "Mapa de Abate - Nenhuma informação encontrada!"},
    };
    int i = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString pdf = path(QStringLiteral("refused%1.pdf").arg(++i));
        const ToolRun r = run(c.args + QStringList{"--out", pdf});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

TEST_F(CliTool, PeriodWithSlaughterWritesTheMap)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";

    const QString pdf = path(QStringLiteral("abate.pdf"));
    const ToolRun r = run({"--empresa", "1", "--inicio", "01/11/2026", "--fim", "30/11/2026", "--out", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), pdf);

    QProcess text;
    text.start(pdftotext, {"-enc", "UTF-8", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString &expected : {QStringLiteral("Mapa de Abate"), QStringLiteral("01 - Frigorífico São João Ltda"),
                                    QStringLiteral("01/11/2026 à 30/11/2026"), QStringLiteral("SIF: 1234"),
                                    QStringLiteral("Usuário: KELMO")})
        EXPECT_TRUE(page.contains(expected)) << expected.toStdString();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
