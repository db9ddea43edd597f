// ded063-map: produces a SIGSIF map without a window, through the same driver
// as the report window, as a PDF file or as its data (CSV, XLSX). Meant for
// schedulers: one summary line on success, one line per failure, an exit code
// that tells the outcomes apart.
#include "CliPorts.h"
#include "LazyLibpq.h"
#include "ProgressLine.h"

#include "core/Progress.h"
#include "core/SilentAbort.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Kelmo.h"
#include "db/Query.h"
#include "db/Session.h"
#include "engine/EngineError.h"
#include "erp/erp_connect.h"
#include "export/AtomicFile.h"
#include "export/ExportError.h"
#include "report/Driver.h"
#include "report/MapRegistry.h"
#include "report/PageHeader.h"

#include <QCommandLineParser>
#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

using ded::cli::OutputFormat;
using ded::report::MapParams;
using ded::report::MapRegistry;
using ded::report::MapSection;

enum ExitCode {
    kOk = 0,           // the file was written
    kNoData = 1,       // the map had no rows (its warning is printed)
    kBadOptions = 2,   // unknown option or map, missing value, invalid company, line, SIF group,
                       // SIF category, destination, date or format,
                       // --out naming a database file
    kDbError = 3,      // database or output failure
    kRejected = 4,     // the driver refused the parameters (message printed)
    kInterrupted = 130,   // stopped by SIGINT (128 + the signal's number)
    kTerminated = 143,    // stopped by SIGTERM
};

// SQLite memory (bytes, the whole process) past which SQLite recycles its
// page caches (main()).
constexpr sqlite3_int64 kSqliteSoftHeapLimit = 4 * 1024 * 1024;

// SQLite sizes each sorter's working memory by the main file's page cache;
// the ERP's tables are in the attached schema files, so this bounds only the
// sorters of a large statement (256 KiB each, the rest goes to temporary
// files) and not the caches the rows are read through.
const char *const kSqliteSorterMemory = "PRAGMA main.cache_size = -256";

const char *kHelp =
    "Generates a SIGSIF map as a PDF file, or its rows as CSV or XLSX.\n"
    "\n"
    "Exit codes:\n"
    "  0  the file was written (one line on stdout: map, rows, pages, file)\n"
    "  1  no rows for the chosen period (\"... - Nenhuma informação encontrada!\")\n"
    "  2  invalid options: unknown option, map or format, missing value; unknown company or line;\n"
    "     unknown SIF group, SIF category or destination (state or country); unknown --situacao or\n"
    "     --tipos value; unknown lot, family, group, yield family, sales line or production order;\n"
    "     invalid or reversed dates; --out naming a file of the database\n"
    "  3  database or output error (an earlier file at --out is left as it was)\n"
    "  4  the parameters were refused by the map driver (message printed)\n"
    "  130, 143  stopped by SIGINT (Ctrl+C) or SIGTERM: the running statement is cancelled on the\n"
    "     server, an earlier file at --out is left as it was and no temporary file remains\n"
    "\n"
    "On a terminal, one progress line on stderr (phase, rows, pages, elapsed time) is redrawn in place\n"
    "and erased at the end; none with --quiet or when stderr is not a terminal.";

// A failure that ends the run: its exit code and its one line.
struct Failure {
    int code;
    QString text;
};

[[noreturn]] void fail(int code, const QString &text) { throw Failure{code, text}; }

// The first line that holds text; a message's own trailing blanks are kept.
QString firstLine(const QString &text)
{
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (!line.trimmed().isEmpty())
            return line;
    }
    return QString();
}

void printLine(FILE *to, const QString &text)
{
    ded::cli::eraseProgressLine();
    std::fprintf(to, "%s\n", text.toLocal8Bit().constData());
}

// Qt's own diagnostics (platform plugin, runtime folder, fonts, image codecs)
// are not the user's business: the tool reports its failures in its own
// words. DED063_QT_MESSAGES=1 lets them through for debugging.
void quietQtMessages(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    static const bool show = qEnvironmentVariableIntValue("DED063_QT_MESSAGES") != 0;
    if (show || type == QtFatalMsg)
        printLine(stderr, QStringLiteral("ded063-map: Qt: %1").arg(firstLine(text)));
    if (type == QtFatalMsg)
        std::abort();
}

struct Options {
    QString db, pg, user, out;
    bool quiet = false;
    MapSection *map = nullptr;
    OutputFormat format = OutputFormat::Pdf;
    MapParams params;
};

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

// --format, or the output file's extension.
OutputFormat parseFormat(const QString &given, const QString &out)
{
    const QString name = given.isEmpty() ? QFileInfo(out).suffix().toLower() : given.toLower();
    if (name == QLatin1String("pdf")) return OutputFormat::Pdf;
    if (name == QLatin1String("csv")) return OutputFormat::Csv;
    if (name == QLatin1String("xlsx")) return OutputFormat::Xlsx;
    if (given.isEmpty())
        fail(kBadOptions, QStringLiteral("formato de %1 desconhecido (use --format pdf|csv|xlsx)").arg(out));
    fail(kBadOptions, QStringLiteral("formato desconhecido: \"%1\" (use pdf, csv ou xlsx)").arg(given));
}

QString mapNames(const MapRegistry &maps)
{
    QStringList names;
    for (const auto &s : maps.sections())
        names << s->name();
    return names.join(QStringLiteral(", "));
}

// The map chosen by name, with its check boxes ticked in the snapshot.
MapSection *chooseMap(const MapRegistry &maps, const QString &name, MapParams &p)
{
    MapSection *section = name.isEmpty() && !maps.sections().empty() ? maps.sections().front().get()
                                                                     : maps.find(name);
    if (!section)
        fail(kBadOptions, QStringLiteral("mapa desconhecido: \"%1\" (disponível: %2)").arg(name, mapNames(maps)));
    section->tick(p);
    if (!section->ticked(p))
        fail(kBadOptions, QStringLiteral("o mapa %1 não pode ser gerado pela linha de comando").arg(section->name()));
    return section;
}

// --situacao: the receipt maps' "Abertos" and "Encerrados" boxes.
void parseSituacao(const QString &text, MapParams &p)
{
    p.chkAbertos = p.chkEncerrados = false;
    if (text.trimmed().compare(QLatin1String("nenhuma"), Qt::CaseInsensitive) == 0)
        return;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString s = part.trimmed().toLower();
        if (s == QLatin1String("abertos"))
            p.chkAbertos = true;
        else if (s == QLatin1String("encerrados"))
            p.chkEncerrados = true;
        else
            fail(kBadOptions, QStringLiteral("situação inválida em --situacao: \"%1\" (use abertos, encerrados ou nenhuma)")
                                  .arg(part.trimmed()));
    }
}

// --tipos: the receipt maps' six receipt-type boxes, by their type letter.
void parseTipos(const QString &text, MapParams &p)
{
    const std::pair<QChar, bool MapParams::*> types[] = {
        {QLatin1Char('E'), &MapParams::chkTransP},  {QLatin1Char('N'), &MapParams::chkRetEst},
        {QLatin1Char('X'), &MapParams::chkTransTri}, {QLatin1Char('C'), &MapParams::chkComp},
        {QLatin1Char('A'), &MapParams::chkRetArm},  {QLatin1Char('R'), &MapParams::chkProdRast},
    };
    for (const auto &t : types)
        p.*(t.second) = false;
    if (text.trimmed().compare(QLatin1String("nenhum"), Qt::CaseInsensitive) == 0)
        return;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString s = part.trimmed().toUpper();
        bool known = false;
        for (const auto &t : types)
            if (s.size() == 1 && s[0] == t.first) {
                p.*(t.second) = true;
                known = true;
            }
        if (!known)
            fail(kBadOptions, QStringLiteral("tipo de recepção inválido em --tipos: \"%1\" (use E, N, X, C, A, R ou nenhum)")
                                  .arg(part.trimmed()));
    }
}

void listMaps(const MapRegistry &maps)
{
    for (const auto &s : maps.sections())
        printLine(stdout, s->name() + QLatin1Char('\t') + s->caption());
}

struct CommandLine {
    QCommandLineParser parser;
    QCommandLineOption db{"db", "SQLite ERP database (main file).", "PATH", QStringLiteral("build/demo/demo.db")};
    QCommandLineOption pg{"pg", "PostgreSQL connection string instead of --db.", "CONNINFO"};
    QCommandLineOption map{"map", "Map to produce (see --list-maps); default: the first.", "MAP"};
    QCommandLineOption listMaps{"list-maps", "Lists the maps: name and caption."};
    QCommandLineOption empresa{"empresa", "Company code.", "N"};
    QCommandLineOption inicio{"inicio", "First day, dd/mm/yyyy.", "DATE"};
    QCommandLineOption fim{"fim", "Last day, dd/mm/yyyy (counted whole).", "DATE"};
    QCommandLineOption linha{"linha", "Slaughter line (0 = all).", "N", QStringLiteral("0")};
    QCommandLineOption ordMun{"ordenar-municipio", "Sort each day by municipality."};
    QCommandLineOption grupoSif{"grupo-sif", "SIF group: code of the federal inspection record (0 = all).", "N",
                                QStringLiteral("0")};
    QCommandLineOption categoria{"categoria", "SIF category (0 = all).", "N", QStringLiteral("0")};
    QCommandLineOption destino{"destino",
                               "Sales maps: destination, a state abbreviation for vendas-interestadual or a "
                               "country code for vendas-internacional (empty = all).",
                               "TEXT"};
    QCommandLineOption situacao{"situacao",
                                "Receipt maps: closing states, comma-separated: abertos, encerrados; \"nenhuma\" "
                                "ticks neither (neither or both: every receipt).",
                                "LIST", QStringLiteral("encerrados")};
    QCommandLineOption tipos{"tipos",
                             "Receipt maps: receipt types, comma-separated: E transferência produto, N retorno "
                             "estoque, X transferência triangular, C compra de produtos, A retorno de armazenagem, "
                             "R produto rastreado; \"nenhum\" ticks none (none or all six: every type).",
                             "LIST", QStringLiteral("E,N,X,C,A,R")};
    QCommandLineOption out{"out", "File to write; replaced only when the new one is complete.", "FILE"};
    QCommandLineOption format{"format", "pdf, csv or xlsx; default: the extension of --out.", "FORMAT"};
    QCommandLineOption user{"user", "Database user (SQLite session user; PostgreSQL login).", "NAME"};
    QCommandLineOption quiet{"quiet", "No progress line on the terminal."};
    // Production map
    QCommandLineOption tipoProducao{"tipo-producao",
                                    "Production map: by-products from the stock ledger (automatica) or from "
                                    "production-order items (manual); default automatica.",
                                    "automatica|manual", QStringLiteral("automatica")};
    QCommandLineOption linhasProducao{"linhas-producao",
                                      "Production map: production lines to list, comma-separated (default: all).",
                                      "N,N"};
    QCommandLineOption naoLinhasProducao{"nao-linhas-producao",
                                         "Production map: production lines not to list, comma-separated.", "N,N"};
    QCommandLineOption naoGruposSif{"nao-grupos-sif", "Production map: SIF groups not to list, comma-separated.",
                                    "N,N"};
    QCommandLineOption lote{"lote", "Production map: lot parameter (0 = all).", "N", QStringLiteral("0")};
    QCommandLineOption familia{"familia", "Production map: material family (0 = all).", "N", QStringLiteral("0")};
    QCommandLineOption grupo{"grupo", "Production map: material group of --familia (0 = all).", "N",
                             QStringLiteral("0")};
    QCommandLineOption familiaRend{"familia-rendimento", "Production map: yield family (0 = all).", "N",
                                   QStringLiteral("0")};
    QCommandLineOption linhaVenda{"linha-venda", "Production map: sales line code (0 = all).", "N",
                                  QStringLiteral("0")};
    QCommandLineOption ordem{"ordem", "Production map: production order (0 = all).", "N", QStringLiteral("0")};
    QCommandLineOption sobras{"sobras", "Production map: show the leftover column (Visualizar Sobras)."};

    CommandLine()
    {
        parser.setApplicationDescription(QString::fromUtf8(kHelp));
        parser.addHelpOption();
        parser.addOptions({db, pg, map, listMaps, empresa, inicio, fim, linha, ordMun, grupoSif, categoria, destino,
                           situacao, tipos, out, format, user, quiet});
        parser.addOptions({tipoProducao, linhasProducao, naoLinhasProducao, naoGruposSif, lote, familia, grupo,
                           familiaRend, linhaVenda, ordem, sobras});
    }
};

// A comma-separated list of codes as the lines of a list field.
QStringList parseCodeList(const QString &text, const char *option)
{
    QStringList lines;
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString code = item.trimmed();
        if (!code.isEmpty())
            lines << QString::number(parseCode(code, option), 'f', 0);
    }
    return lines;
}

// The production map's own parameters.
void readProductionOptions(const CommandLine &cl, MapParams &p)
{
    const QCommandLineParser &c = cl.parser;
    const QString tipo = c.value(cl.tipoProducao).toLower();
    if (tipo == QLatin1String("automatica") || tipo == QStringLiteral("automática"))
        p.cbTipoProd = 0;
    else if (tipo == QLatin1String("manual"))
        p.cbTipoProd = 1;
    else
        fail(kBadOptions, QStringLiteral("valor inválido em --tipo-producao: \"%1\" (use automatica ou manual)")
                              .arg(c.value(cl.tipoProducao)));
    p.memoLinhaProd = parseCodeList(c.value(cl.linhasProducao), "linhas-producao");
    p.memoLinhaProdNao = parseCodeList(c.value(cl.naoLinhasProducao), "nao-linhas-producao");
    p.memoGrupoSIFNao = parseCodeList(c.value(cl.naoGruposSif), "nao-grupos-sif");
    p.numLote = parseCode(c.value(cl.lote), "lote");
    p.numFamilia = parseCode(c.value(cl.familia), "familia");
    p.numGrupo = parseCode(c.value(cl.grupo), "grupo");
    p.numFamiliaRend = parseCode(c.value(cl.familiaRend), "familia-rendimento");
    p.numLinha = parseCode(c.value(cl.linhaVenda), "linha-venda");
    p.numOrdem = parseCode(c.value(cl.ordem), "ordem");
    p.ckVisualizaSobras = c.isSet(cl.sobras);
    if (p.numGrupo != 0 && p.numFamilia == 0)
        fail(kBadOptions, QStringLiteral("--grupo pede --familia (o grupo é da família)"));
}

// Reads the command line. Empty when it was answered already (--list-maps).
std::optional<Options> parseOptions(const QStringList &args, const MapRegistry &maps)
{
    CommandLine cl;
    if (!cl.parser.parse(args)) {
        const QStringList unknown = cl.parser.unknownOptionNames();
        fail(kBadOptions, unknown.isEmpty() ? cl.parser.errorText()
                                            : QStringLiteral("opção desconhecida: %1").arg(unknown.first()));
    }
    if (cl.parser.isSet(QStringLiteral("help")))
        cl.parser.showHelp(kOk);
    if (cl.parser.isSet(cl.listMaps)) {
        listMaps(maps);
        return std::nullopt;
    }
    if (!cl.parser.positionalArguments().isEmpty())
        fail(kBadOptions, QStringLiteral("argumento inesperado: %1").arg(cl.parser.positionalArguments().first()));
    for (const auto *o : {&cl.empresa, &cl.inicio, &cl.fim, &cl.out})
        if (!cl.parser.isSet(*o))
            fail(kBadOptions, QStringLiteral("falta a opção --%1").arg(o->names().first()));

    Options o;
    o.db = cl.parser.value(cl.db);
    o.pg = cl.parser.isSet(cl.pg) ? cl.parser.value(cl.pg) : QString();
    o.user = cl.parser.value(cl.user);
    o.out = cl.parser.value(cl.out);
    o.quiet = cl.parser.isSet(cl.quiet);
    o.format = parseFormat(cl.parser.value(cl.format), o.out);
    MapParams &p = o.params;
    o.map = chooseMap(maps, cl.parser.value(cl.map), p);
    p.ckOrdMunicipio = cl.parser.isSet(cl.ordMun);
    p.codigoEmpresa = parseCode(cl.parser.value(cl.empresa), "empresa");
    p.idLinhaProducao = parseCode(cl.parser.value(cl.linha), "linha");
    p.numSIF = parseCode(cl.parser.value(cl.grupoSif), "grupo-sif");
    p.numCategoria = parseCode(cl.parser.value(cl.categoria), "categoria");
    // The window's destination field turns what is typed to upper case.
    p.edDestino = cl.parser.value(cl.destino).toUpper();
    parseSituacao(cl.parser.value(cl.situacao), p);
    parseTipos(cl.parser.value(cl.tipos), p);
    p.dataInicial = parseDate(cl.parser.value(cl.inicio), "inicio");
    p.dataFinal = parseDate(cl.parser.value(cl.fim), "fim");
    p.dataInicialTexto = p.dataInicial.toString(QStringLiteral("dd/MM/yyyy"));
    p.dataFinalTexto = p.dataFinal.toString(QStringLiteral("dd/MM/yyyy"));
    if (p.dataInicial > p.dataFinal)
        fail(kBadOptions, QStringLiteral("Data Final menor que a Data Inicial! "));
    readProductionOptions(cl, p);
    return o;
}

// The tool opens the ERP database as the ERP would and hands it over. The
// messages never quote the connection string or a password.
std::unique_ptr<ded::erp::NativeConnection> openPostgres(const Options &o)
{
    ded::erp::ConnectOptions c;
    c.engine = ded::db::Engine::PostgreSql;
    c.where = o.pg;
    c.user = o.user;   // its own keyword, never spliced into the string
    // The session is begun once, by the connection setup when the
    // connection is attached to the database layer.
    c.beginSession = false;
    try {
        return ded::erp::openNative(c);
    } catch (const ded::db::DbError &e) {
        fail(kDbError, QStringLiteral("não foi possível conectar: %1").arg(firstLine(e.message())));
    }
}

std::unique_ptr<ded::erp::NativeConnection> openSqlite(const Options &o)
{
    if (!QFileInfo(o.db).isFile())
        fail(kDbError, QStringLiteral("banco de dados não encontrado: %1").arg(o.db));
    ded::erp::ConnectOptions c;
    c.where = o.db;
    c.user = o.user;
    try {
        return ded::erp::openNative(c);
    } catch (const ded::db::DbError &e) {
        fail(kDbError, QStringLiteral("não foi possível abrir o banco de dados: %1").arg(firstLine(e.message())));
    }
}

// Files of the SQLite connection: the main file and every attached schema file.
QStringList databaseFiles(sqlite3 *db)
{
    QStringList files;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &st, nullptr) != SQLITE_OK)
        fail(kDbError, QStringLiteral("não foi possível ler os arquivos do banco de dados"));
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto *f = reinterpret_cast<const char *>(sqlite3_column_text(st, 2));
        if (f && *f)
            files << QFile::decodeName(f);
    }
    sqlite3_finalize(st);
    return files;
}

// The output never replaces an input: compared by canonical path, so that a
// link or a relative path to the database is caught as well.
void refuseInputAsOutput(const QString &out, const QStringList &inputs)
{
    const QString target = QFileInfo(out).canonicalFilePath();
    if (target.isEmpty())
        return;     // does not exist yet, so it is no input
    for (const QString &in : inputs)
        if (QFileInfo(in).canonicalFilePath() == target)
            fail(kBadOptions, QStringLiteral("--out %1 é um arquivo do banco de dados; escolha outro arquivo").arg(out));
}

// The company must be one the user may see, as in the window's list.
void checkCompany(MapParams &p)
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
void checkLine(MapParams &p)
{
    if (p.idLinhaProducao == 0)
        return;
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

// The description of a code, or null when there is no such row.
QVariant describe(const QString &table, const QString &column, const QString &key, const QVariant &value)
{
    ded::db::Query q;
    q.setSql(QStringList{QStringLiteral("SELECT %1 AS descricao FROM %2").arg(column, table),
                         QStringLiteral(" WHERE %1 = :chave").arg(key)});
    if (value.typeId() == QMetaType::QString)
        q.setText(QStringLiteral("chave"), value.toString());
    else
        q.setFloat(QStringLiteral("chave"), value.toDouble());
    q.open();
    return q.isEmpty() ? QVariant() : QVariant(q.asString(QStringLiteral("descricao")));
}

// The SIF group, SIF category and destination filters: their descriptions
// become the header texts, as the window's checks leave them; a code that
// does not exist is refused with the window's message.
void checkFilters(MapParams &p)
{
    if (p.numSIF != 0) {
        const QVariant d = describe(QStringLiteral("kelmo_pec.inspecao_federal"), QStringLiteral("descricao"),
                                    QStringLiteral("codigo_inspecao"), p.numSIF);
        if (d.isNull())
            fail(kBadOptions, QStringLiteral("O Grupo SIF não foi encontrado!"));
        p.lbGrupoSIF = d.toString();
    }
    if (p.numCategoria != 0) {
        const QVariant d = describe(QStringLiteral("kelmo_ven.v_categoria_sif"), QStringLiteral("descricao"),
                                    QStringLiteral("id_categoria_sif"), p.numCategoria);
        if (d.isNull())
            fail(kBadOptions, QStringLiteral("Categoria SIF não encontrada!"));
        p.lbCategoria = d.toString();
    }
    const QString destino = p.edDestino.trimmed();
    if (destino.isEmpty() || !p.ckMapaVendas)
        return;
    if (p.ckInternacionalMapaVendas) {
        bool ok = false;
        const qlonglong code = destino.toLongLong(&ok);
        const QVariant d = ok ? describe(QStringLiteral("kelmo_fis.pais"), QStringLiteral("descricao"),
                                         QStringLiteral("id_pais"), double(code))
                              : QVariant();
        if (d.isNull())
            fail(kBadOptions, QStringLiteral("País não encontrado!"));
        p.lbDestino = d.toString();
    } else {
        const QVariant d = describe(QStringLiteral("kelmo_mat.estado"), QStringLiteral("nome"), QStringLiteral("uf"),
                                    destino);
        if (d.isNull())
            fail(kBadOptions, QStringLiteral("Estado não encontrado!"));
        p.lbDestino = d.toString();
    }
}

// Every code filter of the production map given must exist; its description becomes the filter
// text of the report header, as the window's code checks leave it.
void checkCodes(MapParams &p)
{
    const QString empresa = QStringLiteral("CODIGO_EMPRESA = %1").arg(qlonglong(p.codigoEmpresa));
    const QString grupoDaFamilia = QStringLiteral("CODIGO_FAMILIA = %1").arg(qlonglong(p.numFamilia));
    struct Check {
        double code;
        QString *label;
        const char *what, *table, *column, *key;
        QString condition;
    };
    const Check checks[] = {
        {p.numLote, &p.lbLote, "lote", "KELMO_PCP.PARAMETRO_LOTE", "DESCRICAO", "NUMERO_LOTE", empresa},
        {p.numFamilia, &p.lbFamilia, "família", "KELMO_MAT.FAMILIA", "NOME", "CODIGO_FAMILIA", {}},
        {p.numGrupo, &p.lbGrupo, "grupo", "KELMO_MAT.GRUPO", "NOME", "CODIGO_GRUPO", grupoDaFamilia},
        {p.numFamiliaRend, &p.lbFamiliaRend, "família de rendimento", "KELMO_PCP.FAMILIA", "DESCRICAO",
         "CODIGO_FAMILIA", {}},
        {p.numLinha, &p.lbLinha, "linha", "KELMO_VEN.LINHA", "DESCRICAO", "CODIGO_LINHA", {}},
        {p.numOrdem, &p.lbOrdem, "ordem de produção", "KELMO_PCP.TABELA_PCP", "DESCRICAO", "ID_TABELA_PCP", empresa},
    };
    for (const Check &c : checks) {
        if (c.code == 0)
            continue;
        const QVariant v = ded::db::BuscaValor(QString::fromLatin1(c.table), QString::fromLatin1(c.column),
                                               QString::fromLatin1(c.key), c.code, c.condition);
        if (v.isNull())
            fail(kBadOptions, QStringLiteral("%1 %2 não encontrado(a)").arg(QString::fromUtf8(c.what)).arg(c.code));
        *c.label = v.toString();
    }
}

QString summary(const ded::cli::Written &w, OutputFormat format, const QString &out)
{
    QString line = QStringLiteral("%1: %2 %3").arg(w.map).arg(w.rows).arg(w.rows == 1 ? "linha" : "linhas");
    if (format == OutputFormat::Pdf)
        line += QStringLiteral(", %1 %2").arg(w.pages).arg(w.pages == 1 ? "página" : "páginas");
    return line + QStringLiteral(", gravado em ") + out;
}

// Qt's GUI application (the offscreen platform, fonts), created when the
// first page is laid out: a run that ends before that (no rows, refused
// options, CSV or XLSX output) loads neither the platform plugin nor the
// font configuration (roughly a quarter of the CPU time of a run without
// rows).
class GuiOnDemand {
public:
    GuiOnDemand(int &argc, char **argv) : m_argc(argc), m_argv(argv) {}
    void ensure()
    {
        if (m_app)
            return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
    }

private:
    int &m_argc;
    char **m_argv;
    std::unique_ptr<QGuiApplication> m_app;
};

// Checks the parameters against the database and runs the driver over the
// chosen map; returns the exit code.
int produce(Options &o, MapRegistry &maps, GuiOnDemand &gui)
{
    ded::erp::installConnectionSetup();
    std::unique_ptr<ded::erp::NativeConnection> conn;
    if (o.pg.isEmpty()) {
        conn = openSqlite(o);
        refuseInputAsOutput(o.out, databaseFiles(conn->lite()));
        sqlite3_exec(conn->lite(), kSqliteSorterMemory, nullptr, nullptr, nullptr);   // a hint: its failure changes nothing
    } else {
        conn = openPostgres(o);
    }
    ded::db::Database database(QString::fromLatin1(ded::db::kDataBase));
    database.attachHandle(conn->handle());

    checkCompany(o.params);
    checkLine(o.params);
    checkFilters(o.params);
    checkCodes(o.params);
    // The logo follows the session's company.
    ded::db::setEmpresa(o.params.codigoEmpresa);

    ded::cli::CliPorts cliPorts(o.out, o.format, o.map->name(), [&gui] { gui.ensure(); });
    auto ports = cliPorts.ports();
    const ded::report::DriverOutcome outcome =
        ded::report::runDriver(o.params, maps, ports, ded::report::OutputMode::Print);
    if (!outcome.produced.contains(o.map->name()))
        return kNoData;
    printLine(stdout, summary(cliPorts.written(), o.format, o.out));
    return kOk;
}

// produce() with the progress line on a terminal; SIGINT and SIGTERM cancel
// the press, and whatever a stopped statement gives ends the run as cancelled.
int produceWithProgress(Options &o, MapRegistry &maps, GuiOnDemand &gui)
{
    ded::cli::ProgressLine line(stderr, !o.quiet && ded::cli::isTerminal(stderr));
    ded::Progress progress(&line);
    ded::ProgressScope scope(progress);
    ded::cli::CancelOnSignals cancelOnSignals(progress);
    try {
        return produce(o, maps, gui);
    } catch (...) {
        if (progress.cancelRequested())
            throw ded::Cancelled();
        throw;
    }
}

int run(const QStringList &args, GuiOnDemand &gui)
{
    try {
        auto maps = ded::report::makeMapRegistry();
        // The help text names the program through the application object.
        if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h")) ||
            args.contains(QStringLiteral("-?")))
            gui.ensure();
        std::optional<Options> options = parseOptions(args, *maps);
        if (!options)
            return kOk;
        return produceWithProgress(*options, *maps, gui);
    } catch (const Failure &f) {
        printLine(stderr, QStringLiteral("ded063-map: ") + firstLine(f.text));
        return f.code;
    } catch (const ded::Cancelled &) {
        return ded::cli::CancelOnSignals::signalReceived() == SIGTERM ? kTerminated : kInterrupted;
    } catch (const ded::SilentAbort &) {
        return kRejected;
    } catch (const ded::db::DbError &e) {
        printLine(stderr, QStringLiteral("ded063-map: erro do banco de dados: ") + firstLine(e.message()));
        return kDbError;
    } catch (const ded::exporter::ExportError &e) {
        printLine(stderr, QStringLiteral("ded063-map: ") + firstLine(e.message()));
        return kDbError;
    } catch (const ded::engine::EngineError &e) {
        printLine(stderr, QStringLiteral("ded063-map: erro ao gerar o relatório: ") + firstLine(e.message()));
        return kDbError;
    } catch (const std::exception &e) {
        printLine(stderr, QStringLiteral("ded063-map: ") + firstLine(QString::fromUtf8(e.what())));
        return kDbError;
    }
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietQtMessages);
    // SQLite gives back the page caches of a large statement's temporary
    // tables and sorter (each may otherwise grow to its own cache size) once
    // the process's SQLite memory passes this mark, so that the tool's peak
    // memory follows the page size of a map less than its row count. A soft
    // limit only makes SQLite recycle pages sooner: nothing fails at it. The
    // tool owns its process; the module, loaded by a host, sets no limit.
    sqlite3_soft_heap_limit64(kSqliteSoftHeapLimit);
    QCoreApplication::setApplicationName(QStringLiteral("ded063-map"));
    // A run ended by a signal leaves no temporary file beside --out.
    ded::exporter::removeTempFileOnTermination();
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // A run on PostgreSQL loads libpq while the options and the maps are
    // read, rather than when it connects.
    for (const QString &a : args)
        if (a == QLatin1String("--pg") || a.startsWith(QLatin1String("--pg="))) {
            ded::cli::loadLibpqAhead();
            break;
        }
    GuiOnDemand gui(argc, argv);
    return run(args, gui);
}
