// Demo host: does what the ERP does with the module. Opens the ERP database,
// leaves its connection parameters as "*BDE*" rows in its own session, loads
// the library, calls DOVovo, opens the report window, and calls LibExit before
// unloading.
#include "db/DbError.h"
#include "erp/erp_connect.h"
#include "include/ded063.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QLibrary>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using DOVovoFn = void (*)(intptr_t, Ded063DbHandle *, intptr_t);
using OpenFn = void (*)(intptr_t, uint8_t);
using ExitFn = void (*)();

// In "return fail(...), 2;" the comma operator drops the false, so the message is printed and main
// exits with 2.
bool fail(const QString &msg)
{
    std::fprintf(stderr, "ded063-host: %s\n", qPrintable(msg));
    return false;
}

} // namespace

// Without a display Qt's windowing ends the process at start. Help and
// version need no window: they get the offscreen platform; anything else is
// told how to run the host.
bool prepareDisplay(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--help" || a == "-h" || a == "-?" || a == "--help-all" || a == "--version" || a == "-v") {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            // Qt's own notes about the headless platform are not the help.
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &) {
                if (type == QtFatalMsg)
                    std::abort();
            });
            return true;
        }
    }
    return fail(QStringLiteral("no display: run it under X (for example with xvfb-run -a), "
                               "or with QT_QPA_PLATFORM=offscreen"));
}

int main(int argc, char **argv)
{
    if (!prepareDisplay(argc, argv))
        return 2;
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(true);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Demo host of the DED063 module"));
    p.addHelpOption();
    QCommandLineOption optSqlite(QStringLiteral("sqlite"), QStringLiteral("SQLite ERP database (main file)."),
                                 QStringLiteral("path"));
    QCommandLineOption optPg(QStringLiteral("pg"), QStringLiteral("PostgreSQL connection string."),
                             QStringLiteral("conninfo"));
    QCommandLineOption optUser(QStringLiteral("user"), QStringLiteral("ERP user (SQLite login name)."),
                               QStringLiteral("name"), QStringLiteral("KELMO"));
    QCommandLineOption optLang(QStringLiteral("language"), QStringLiteral("1 Portuguese, 2 Spanish, 3 English."),
                               QStringLiteral("n"), QStringLiteral("1"));
    QCommandLineOption optCompany(QStringLiteral("company"), QStringLiteral("Default company of the session."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    QCommandLineOption optLib(QStringLiteral("lib"), QStringLiteral("Path of libded063."), QStringLiteral("path"));
    QCommandLineOption optMode(QStringLiteral("mode"),
                               QStringLiteral("modal (default), nonmodal, or menu (a small ERP window with both)."),
                               QStringLiteral("mode"), QStringLiteral("modal"));
    p.addOptions({optSqlite, optPg, optUser, optLang, optCompany, optLib, optMode});
    p.process(app);

    ded::erp::ConnectOptions connect;
    connect.user = p.value(optUser);
    if (p.isSet(optPg)) {
        connect.engine = ded::db::Engine::PostgreSql;
        connect.where = p.value(optPg);
        connect.user.clear(); // the login is the connection string's
    } else {
        connect.where = p.value(optSqlite);
        if (connect.where.isEmpty())
            return fail(QStringLiteral("give --sqlite PATH or --pg CONNINFO")), 2;
    }
    std::unique_ptr<ded::erp::NativeConnection> conn;
    try {
        conn = ded::erp::openNative(connect);
    } catch (const ded::db::DbError &e) {
        return fail(e.message()), 2; // never holds the connection string
    }
    sqlite3 *lite = conn->lite();
    PGconn *pg = conn->pg();
    Ded063DbHandle handle = conn->handle();

    // The ERP's own session works in the user's company: the module's logo
    // follows it.
    {
        const QByteArray company = p.value(optCompany).toUtf8();
        if (lite) {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(lite, "SELECT kelmo_pkg_kelmo_set_empresa(?)", -1, &st, nullptr);
            sqlite3_bind_double(st, 1, company.toDouble());
            const int rc = st ? sqlite3_step(st) : SQLITE_ERROR;
            sqlite3_finalize(st);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                return fail(QString::fromUtf8(sqlite3_errmsg(lite))), 2;
        } else {
            const char *values[1] = {company.constData()};
            PGresult *r = PQexecParams(pg, "SELECT kelmo.pkg_kelmo_set_empresa(CAST($1 AS double precision))", 1,
                                       nullptr, values, nullptr, nullptr, 0);
            const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
            if (!ok)
                fail(QString::fromUtf8(PQresultErrorMessage(r)));
            PQclear(r);
            if (!ok)
                return 2;
        }
    }

    // The ERP leaves its connection parameters for the module. The password
    // is not among them: the module works through the host's open connection.
    try {
        ded::erp::leaveSessionParams(*conn, {{QStringLiteral("LANGUAGE"), p.value(optLang)},
                                             {QStringLiteral("USER NAME"), p.value(optUser)},
                                             {QStringLiteral("DEFAULT COMPANY"), p.value(optCompany)}});
    } catch (const ded::db::DbError &e) {
        return fail(e.message()), 2;
    }

    QString libPath = p.value(optLib);
    if (libPath.isEmpty())
        libPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../shell/libded063.so"));
    QLibrary lib(libPath);
    if (!lib.load())
        return fail(lib.errorString()), 2;
    auto doVovo = reinterpret_cast<DOVovoFn>(lib.resolve("DOVovo"));
    auto open = reinterpret_cast<OpenFn>(lib.resolve("Ex_F_RMapa_SIGSIF_DED063"));
    auto libExit = reinterpret_cast<ExitFn>(lib.resolve("LibExit"));
    if (!doVovo || !open || !libExit)
        return fail(QStringLiteral("the library lacks an entry point")), 2;

    doVovo(0, &handle, 0);

    const QString mode = p.value(optMode);
    int rc = 0;
    if (mode == QLatin1String("modal")) {
        open(0, 1);
    } else if (mode == QLatin1String("nonmodal")) {
        open(0, 0);
        // The host's own loop keeps running; it ends when no window is visible.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    return;
            app.quit();
        });
        poll.start(300);
        rc = app.exec();
    } else {
        QWidget erp;
        erp.setWindowTitle(QStringLiteral("ERP (demonstração)"));
        auto *layout = new QVBoxLayout(&erp);
        layout->addWidget(new QLabel(QStringLiteral("Módulo DED063 - Relatório Mapa SIGSIF")));
        auto *modal = new QPushButton(QStringLiteral("Abrir (modal)"));
        auto *nonModal = new QPushButton(QStringLiteral("Abrir (não modal)"));
        layout->addWidget(modal);
        layout->addWidget(nonModal);
        QObject::connect(modal, &QPushButton::clicked, [&] { open(0, 1); });
        QObject::connect(nonModal, &QPushButton::clicked, [&] { open(0, 0); });
        erp.show();
        rc = app.exec();
    }
    libExit();
    lib.unload();
    return rc;
}
