// ded063-map: produces a SIGSIF map as a PDF file without a window, through
// the same driver as the report window. Meant for schedulers.
#include "CliPorts.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Session.h"
#include "erp_sqlite.h"
#include "forms/Guard.h"
#include "report/Driver.h"
#include "report/PageHeader.h"

#include <QCommandLineParser>
#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>

namespace {

enum ExitCode {
    kOk = 0,           // the map was written
    kNoData = 1,       // the map had no rows (its warning is printed)
    kBadOptions = 2,   // unknown option value, company, line or date
    kDbError = 3,      // database or output failure
    kRejected = 4,     // the driver refused the parameters (message printed)
};

const char *kHelp =
    "Generates a SIGSIF map as a PDF file.\n"
    "\n"
    "Exit codes:\n"
    "  0  the PDF file was written\n"
    "  1  no rows for the chosen period (\"... - Nenhuma informação encontrada!\")\n"
    "  2  invalid options: unknown map, company or line; invalid or reversed dates\n"
    "  3  database or output error\n"
    "  4  the parameters were refused by the map driver (message printed)";

[[noreturn]] void fail(int code, const QString &text)
{
    std::fprintf(stderr, "ded063-map: %s\n", text.toLocal8Bit().constData());
    std::exit(code);
}

QDate parseDate(const QString &text, const char *option)
{
    const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        fail(kBadOptions, QStringLiteral("data inválida em --%1: \"%2\" (use dd/mm/aaaa)")
                              .arg(QLatin1String(option), text));
    return d;
}

double parseCode(const QString &text, const char *option)
{
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < 0)
        fail(kBadOptions, QStringLiteral("código inválido em --%1: \"%2\"").arg(QLatin1String(option), text));
    return double(v);
}

// The native connection the tool opens, closed at exit.
struct Connection {
    sqlite3 *lite = nullptr;
    PGconn *pg = nullptr;
    ~Connection()
    {
        if (lite)
            sqlite3_close(lite);
        if (pg)
            PQfinish(pg);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ded063-map"));

    QCommandLineParser cl;
    cl.setApplicationDescription(QString::fromUtf8(kHelp));
    cl.addHelpOption();
    const QCommandLineOption oDb("db", "SQLite ERP database (main file).", "PATH",
                                 QStringLiteral("build/demo/demo.db"));
    const QCommandLineOption oPg("pg", "PostgreSQL connection string instead of --db.", "CONNINFO");
    const QCommandLineOption oMap("map", "Map to produce: abate.", "MAP", QStringLiteral("abate"));
    const QCommandLineOption oEmpresa("empresa", "Company code.", "N");
    const QCommandLineOption oInicio("inicio", "First day, dd/mm/yyyy.", "DATE");
    const QCommandLineOption oFim("fim", "Last day, dd/mm/yyyy (counted whole).", "DATE");
    const QCommandLineOption oLinha("linha", "Slaughter line (0 = all).", "N", QStringLiteral("0"));
    const QCommandLineOption oOrdMun("ordenar-municipio", "Sort each day by municipality.");
    const QCommandLineOption oOut("out", "PDF file to write.", "FILE.pdf");
    const QCommandLineOption oUser("user", "Database user (SQLite session user; PostgreSQL login).", "NAME");
    cl.addOptions({oDb, oPg, oMap, oEmpresa, oInicio, oFim, oLinha, oOrdMun, oOut, oUser});
    cl.process(app);

    if (!cl.positionalArguments().isEmpty())
        fail(kBadOptions, QStringLiteral("argumento inesperado: %1").arg(cl.positionalArguments().first()));
    if (cl.value(oMap).compare(QLatin1String("abate"), Qt::CaseInsensitive) != 0)
        fail(kBadOptions, QStringLiteral("mapa desconhecido: \"%1\" (disponível: abate)").arg(cl.value(oMap)));
    for (const auto *o : {&oEmpresa, &oInicio, &oFim, &oOut})
        if (!cl.isSet(*o))
            fail(kBadOptions, QStringLiteral("falta a opção --%1").arg(o->names().first()));

    ded::report::MapParams p;
    p.ckMapaAbate = true;
    p.ckOrdMunicipio = cl.isSet(oOrdMun);
    p.codigoEmpresa = parseCode(cl.value(oEmpresa), "empresa");
    p.idLinhaProducao = parseCode(cl.value(oLinha), "linha");
    p.dataInicial = parseDate(cl.value(oInicio), "inicio");
    p.dataFinal = parseDate(cl.value(oFim), "fim");
    p.dataInicialTexto = p.dataInicial.toString(QStringLiteral("dd/MM/yyyy"));
    p.dataFinalTexto = p.dataFinal.toString(QStringLiteral("dd/MM/yyyy"));
    if (p.dataInicial > p.dataFinal)
        fail(kBadOptions, QStringLiteral("Data Final menor que a Data Inicial! "));
    const QString out = cl.value(oOut);

    Connection conn;
    const QByteArray user = cl.value(oUser).toUtf8();
    Ded063DbHandle handle{};
    if (cl.isSet(oPg)) {
        const QByteArray info = cl.value(oPg).toUtf8();
        // The user name goes as its own keyword, never spliced into the string.
        const char *keys[] = {"dbname", user.isEmpty() ? nullptr : "user", nullptr};
        const char *vals[] = {info.constData(), user.isEmpty() ? nullptr : user.constData(), nullptr};
        conn.pg = PQconnectdbParams(keys, vals, 1);
        if (PQstatus(conn.pg) != CONNECTION_OK)
            fail(kDbError, QStringLiteral("não foi possível conectar: %1").arg(QString::fromUtf8(PQerrorMessage(conn.pg))));
        handle = {DED063_ENGINE_POSTGRESQL, conn.pg};
    } else {
        const QString path = cl.value(oDb);
        if (!QFileInfo::exists(path))
            fail(kBadOptions, QStringLiteral("banco de dados não encontrado: %1").arg(path));
        char *err = nullptr;
        const QByteArray file = path.toUtf8();
        if (erp_sqlite_open(file.constData(), user.isEmpty() ? nullptr : user.constData(), 0, &conn.lite, &err)
            != SQLITE_OK) {
            const QString msg = QString::fromUtf8(err ? err : "erro");
            sqlite3_free(err);
            fail(kDbError, QStringLiteral("não foi possível abrir %1: %2").arg(path, msg));
        }
        handle = {DED063_ENGINE_SQLITE, conn.lite};
    }

    int code = kOk;
    try {
        ded::db::Database database(QString::fromLatin1(ded::db::kDataBase));
        database.attachHandle(handle);

        // The company must be one the user may see, as in the window's list.
        {
            ded::db::Query q;
            q.setSql(QStringList{
                QStringLiteral("SELECT e.razao_social FROM kelmo_fis.empresa e"),
                QStringLiteral(" WHERE e.codigo_empresa = :codigo_empresa"),
                QStringLiteral("   AND {fn KELMO.PERMISSAO_EMPRESA(e.codigo_empresa)} = 1")});
            q.setFloat(QStringLiteral("codigo_empresa"), p.codigoEmpresa);
            q.open();
            if (q.isEmpty())
                fail(kBadOptions, QStringLiteral("empresa %1 não encontrada ou sem permissão").arg(p.codigoEmpresa));
            p.empresaTexto = ded::report::empresaTexto(p.codigoEmpresa, q.asString(QStringLiteral("razao_social")));
        }
        // The line must be a slaughter line of the company the user works on.
        if (p.idLinhaProducao != 0) {
            ded::db::Query q;
            q.setSql(QStringList{
                QStringLiteral("SELECT lp.descricao FROM kelmo_pcp.linha_producao lp"),
                QStringLiteral("  JOIN kelmo_pcp.usuario_linha_producao ul ON ul.id_linha_producao = lp.id_linha_producao"),
                QStringLiteral(" WHERE ul.usuario = TRIM({user})"),
                QStringLiteral("   AND lp.codigo_empresa = :codigo_empresa"),
                QStringLiteral("   AND lp.id_linha_producao = :id_linha_producao"),
                QStringLiteral("   AND lp.tipo_processo = 'M'")});
            q.setFloat(QStringLiteral("codigo_empresa"), p.codigoEmpresa);
            q.setFloat(QStringLiteral("id_linha_producao"), p.idLinhaProducao);
            q.open();
            if (q.isEmpty())
                fail(kBadOptions, QStringLiteral("linha de produção %1 não encontrada para a empresa %2")
                                      .arg(p.idLinhaProducao).arg(p.codigoEmpresa));
            p.linhaDescricao = q.asString(QStringLiteral("descricao"));
        }
        // The logo follows the session's company.
        ded::db::setEmpresa(p.codigoEmpresa);

        auto registry = ded::report::makeMapRegistry();

        ded::cli::CliPorts cliPorts(out);
        auto ports = cliPorts.ports();
        const ded::report::DriverOutcome outcome =
            ded::report::runDriver(p, *registry, ports, ded::report::OutputMode::Print);
        if (outcome.produced.isEmpty())
            code = kNoData;
        else
            std::fprintf(stdout, "%s\n", out.toLocal8Bit().constData());
    } catch (const ded::SilentAbort &) {
        code = kRejected;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "ded063-map: %s\n", e.what());
        code = kDbError;
    }
    return code;
}
