/*
 * Turns command-line texts into fields of the MapParams snapshot. The public functions return
 * MapOption lists; in each option a set function parses the text into its fields, and some options
 * add a check that queries the database or compares fields. Checks read what set functions stored,
 * in one case from another option, so they have to run after the sets. Text that the functions
 * here reject ends in an InvalidInput error.
 */
#include "MapOptions.h"

#include "core/Error.h"
#include "db/Query.h"
#include "driver/CodeTable.h"

namespace ded::maps {

using report::MapOption;
using report::MapParams;
using report::OptionValue;

namespace {

// Being noreturn, it lets callers use it as the last branch without a return. Fields that a setter
// changed before the throw stay changed: "abertos,x" has already ticked chkAbertos when "x" is
// refused.
[[noreturn]] void refuse(const QString &text)
{
    throw Error(ErrorKind::InvalidInput, text);
}

// Leaves the check member unset; an option that needs one gets it assigned on the returned object,
// as salesOptions does.
MapOption option(const QString &name, OptionValue value, const QString &valueName, const QString &help,
                 const QString &defaultValue, std::function<void(MapParams &, const QString &)> set)
{
    MapOption o;
    o.name = name;
    o.value = value;
    o.valueName = valueName;
    o.help = help;
    o.defaultValue = defaultValue;
    o.set = std::move(set);
    return o;
}

// The line must be a slaughter line of the company the user works on.
void checkSlaughterLine(MapParams &p, const QString &typed)
{
    // Zero means all lines, so there is nothing to look up, and linhaDescricao keeps the value it
    // had.
    if (p.idLinhaProducao == 0)
        return;
    db::Query q;
    q.setSql(report::userLinesStatement(report::LinesFor::OneSlaughterLine));
    // The line is searched together with the company, so a code that exists only under another
    // company gives no row and is refused below.
    q.setFloat(QStringLiteral("codigo_empresa"), p.codigoEmpresa);
    q.setFloat(QStringLiteral("id_linha_producao"), p.idLinhaProducao);
    q.open();
    // The message repeats the code as typed, while the company number is printed with no decimals.
    if (q.isEmpty())
        refuse(QStringLiteral("linha de produção %1 não encontrada para a empresa %2")
                   .arg(typed.trimmed(), QString::number(p.codigoEmpresa, 'f', 0)));
    // The check also fills in the line's description, so skipping it for a nonzero line would
    // leave that field stale.
    p.linhaDescricao = q.asString(QStringLiteral("descricao"));
}

// --situacao: the receipt maps' "Abertos" and "Encerrados" boxes.
void setSituacao(MapParams &p, const QString &text)
{
    // Clearing both boxes first makes the argument replace the earlier state instead of adding to
    // it: "abertos" alone leaves chkEncerrados false.
    p.chkAbertos = p.chkEncerrados = false;
    // This word counts only when it stands alone; in "abertos,nenhuma" it reaches the loop and is
    // refused.
    if (text.trimmed().compare(QLatin1String("nenhuma"), Qt::CaseInsensitive) == 0)
        return;
    // Splitting keeps empty parts, so an empty argument or a trailing comma, as in "abertos,", is
    // refused. Spaces around a part and letter case don't matter, and a repeated state has no
    // further effect.
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString s = part.trimmed().toLower();
        if (s == QLatin1String("abertos"))
            p.chkAbertos = true;
        else if (s == QLatin1String("encerrados"))
            p.chkEncerrados = true;
        else
            refuse(QStringLiteral("situação inválida em --situacao: \"%1\" (use abertos, encerrados ou nenhuma)")
                       .arg(part.trimmed()));
    }
}

// --tipos: the receipt maps' six receipt-type boxes, by their type letter.
void setTipos(MapParams &p, const QString &text)
{
    // Pairs each letter with a pointer to its check box field, so clearing and ticking share one
    // table. A new type needs an entry here, and also a place in the refusal text and in the help
    // and default of receiptOptions.
    const std::pair<QChar, bool MapParams::*> types[] = {
        {QLatin1Char('E'), &MapParams::chkTransP},   {QLatin1Char('N'), &MapParams::chkRetEst},
        {QLatin1Char('X'), &MapParams::chkTransTri}, {QLatin1Char('C'), &MapParams::chkComp},
        {QLatin1Char('A'), &MapParams::chkRetArm},   {QLatin1Char('R'), &MapParams::chkProdRast},
    };
    // All six boxes are cleared before the list is read, so "e, x" ends with just chkTransP and
    // chkTransTri ticked.
    for (const auto &t : types)
        p.*(t.second) = false;
    if (text.trimmed().compare(QLatin1String("nenhum"), Qt::CaseInsensitive) == 0)
        return;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString s = part.trimmed().toUpper();
        bool known = false;
        // The size test comes first because s[0] must not be read on an empty part; it also turns
        // away longer texts such as "EN", which need a comma between the letters.
        for (const auto &t : types)
            if (s.size() == 1 && s[0] == t.first) {
                p.*(t.second) = true;
                known = true;
            }
        if (!known)
            refuse(QStringLiteral("tipo de recepção inválido em --tipos: \"%1\" (use E, N, X, C, A, R ou nenhum)")
                       .arg(part.trimmed()));
    }
}

void setTipoProducao(MapParams &p, const QString &text)
{
    const QString tipo = text.toLower();
    // Both spellings are accepted. The accented one is a QStringLiteral because QLatin1String
    // would read its UTF-8 bytes as separate Latin-1 characters. The index stored here, 0 or 1, is
    // what bindProduction later turns into tipo_producao.
    if (tipo == QLatin1String("automatica") || tipo == QStringLiteral("automática"))
        p.cbTipoProd = 0;
    else if (tipo == QLatin1String("manual"))
        p.cbTipoProd = 1;
    else
        refuse(QStringLiteral("valor inválido em --tipo-producao: \"%1\" (use automatica ou manual)").arg(text));
}

// One function serves several list fields through the member pointer. The lambda captures name and
// member by value because it is called long after this function has returned.
MapOption codeListOption(const QString &name, const QString &help, QStringList MapParams::*member)
{
    return option(name, OptionValue::CodeList, QStringLiteral("N,N"), help, QString(),
                  [name, member](MapParams &p, const QString &text) { p.*member = report::parseCodeList(text, name); });
}

} // namespace

QList<MapOption> slaughterOptions()
{
    MapOption linha = report::codeOption(QStringLiteral("linha"), QStringLiteral("Slaughter line (0 = all)."),
                                         &MapParams::idLinhaProducao);
    // The plain code option only stores the number; this check adds the company test and the
    // description lookup.
    linha.check = checkSlaughterLine;
    return {linha, report::flagOption(QStringLiteral("ordenar-municipio"),
                                      QStringLiteral("Sort each day by municipality."), &MapParams::ckOrdMunicipio)};
}

QList<MapOption> sifFilterOptions()
{
    return {
        report::codeOption(QStringLiteral("grupo-sif"),
                           QStringLiteral("SIF group: code of the federal inspection record (0 = all)."),
                           &MapParams::numSIF, "NumSIF"),
        report::codeOption(QStringLiteral("categoria"), QStringLiteral("SIF category (0 = all)."),
                           &MapParams::numCategoria, "NumCategoria"),
    };
}

QList<MapOption> receiptOptions()
{
    // Both defaults are written in the syntax that the setters parse, so a default can go through
    // set like a typed value. Changing a setter's accepted words means changing its default too.
    return {
        option(QStringLiteral("situacao"), OptionValue::Choice, QStringLiteral("LIST"),
               QStringLiteral("Receipt maps: closing states, comma-separated: abertos, encerrados; \"nenhuma\" "
                              "ticks neither (neither or both: every receipt)."),
               QStringLiteral("encerrados"), setSituacao),
        option(QStringLiteral("tipos"), OptionValue::Choice, QStringLiteral("LIST"),
               QStringLiteral("Receipt maps: receipt types, comma-separated: E transferência produto, N retorno "
                              "estoque, X transferência triangular, C compra de produtos, A retorno de armazenagem, "
                              "R produto rastreado; \"nenhum\" ticks none (none or all six: every type)."),
               QStringLiteral("E,N,X,C,A,R"), setTipos),
    };
}

QList<MapOption> salesOptions()
{
    MapOption destino = option(
        QStringLiteral("destino"), OptionValue::Text, QStringLiteral("TEXT"),
        QStringLiteral("Sales maps: destination, a state abbreviation for vendas-interestadual or a country code "
                       "for vendas-internacional (empty = all)."),
        QString(),
        // The window's destination field turns what is typed to upper case.
        [](MapParams &p, const QString &text) { p.edDestino = text.toUpper(); });
    // Kept apart from the setter, which only stores the upper-cased text: "sp" is stored as "SP"
    // before the code is looked up.
    destino.check = [](MapParams &p, const QString &text) { report::checkCodeField("edDestino", p, text); };
    return {destino};
}

QList<MapOption> productionOptions()
{
    // Built ahead of the list because its check is assigned afterwards; the list below takes a
    // copy, so later changes to this variable would not reach it.
    MapOption grupo = report::codeOption(QStringLiteral("grupo"),
                                         QStringLiteral("Production map: material group of --familia (0 = all)."),
                                         &MapParams::numGrupo, "NumGrupo");
    grupo.check = [](MapParams &p, const QString &text) {
        // A group code has meaning only within a family, so a group of 12 with family 0 is refused
        // before any lookup. The test reads numFamilia, which --familia sets, so it gives the
        // right answer only once both options have been stored. Group 0 passes on with any family.
        if (p.numGrupo != 0 && p.numFamilia == 0)
            refuse(QStringLiteral("--grupo pede --familia (o grupo é da família)"));
        report::checkCodeField("NumGrupo", p, text);
    };
    return {
        option(QStringLiteral("tipo-producao"), OptionValue::Choice, QStringLiteral("automatica|manual"),
               QStringLiteral("Production map: by-products from the stock ledger (automatica) or from "
                              "production-order items (manual); default automatica."),
               QStringLiteral("automatica"), setTipoProducao),
        codeListOption(QStringLiteral("linhas-producao"),
                       QStringLiteral("Production map: production lines to list, comma-separated (default: all)."),
                       &MapParams::memoLinhaProd),
        codeListOption(QStringLiteral("nao-linhas-producao"),
                       QStringLiteral("Production map: production lines not to list, comma-separated."),
                       &MapParams::memoLinhaProdNao),
        codeListOption(QStringLiteral("nao-grupos-sif"),
                       QStringLiteral("Production map: SIF groups not to list, comma-separated."),
                       &MapParams::memoGrupoSIFNao),
        report::codeOption(QStringLiteral("lote"), QStringLiteral("Production map: lot parameter (0 = all)."),
                           &MapParams::numLote, "NumLote"),
        report::codeOption(QStringLiteral("familia"), QStringLiteral("Production map: material family (0 = all)."),
                           &MapParams::numFamilia, "NumFamilia"),
        grupo,
        report::codeOption(QStringLiteral("familia-rendimento"),
                           QStringLiteral("Production map: yield family (0 = all)."), &MapParams::numFamiliaRend,
                           "NumFamiliaREND"),
        report::codeOption(QStringLiteral("linha-venda"), QStringLiteral("Production map: sales line code (0 = all)."),
                           &MapParams::numLinha, "NumLinha"),
        report::codeOption(QStringLiteral("ordem"), QStringLiteral("Production map: production order (0 = all)."),
                           &MapParams::numOrdem, "NumOrdem"),
        report::flagOption(QStringLiteral("sobras"),
                           QStringLiteral("Production map: show the leftover column (Visualizar Sobras)."),
                           &MapParams::ckVisualizaSobras),
    };
}

QList<MapOption> verificationOptions()
{
    MapOption categoria = report::codeOption(
        QStringLiteral("categoria-prod"),
        QStringLiteral("Verification listing: SIF category (0 = all; default 99999, as the window)."),
        &MapParams::numCategoriaProd);
    // Replaces the default that codeOption gave, so listing all categories takes an explicit 0. It
    // must be set before the option is copied into the list below.
    categoria.defaultValue = QStringLiteral("99999");
    return {
        report::codeOption(QStringLiteral("grupo-sif-prod"),
                           QStringLiteral("Verification listing: SIF group (0 = all)."), &MapParams::numSIFProd),
        categoria,
        report::flagOption(QStringLiteral("sif-em-branco"),
                           QStringLiteral("Verification listing: also the products whose SIF group is blank."),
                           &MapParams::ckSifBr),
    };
}

} // namespace ded::maps
