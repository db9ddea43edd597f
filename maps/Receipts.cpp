/*
 * Builds the definitions of the two receipt maps and binds their shared parameters. receiptMap()
 * fills what both have in common: the binder, the options and the functions that give header texts
 * and check boxes, driven by a list of component names. The two public builders then add position,
 * texts, statement, tick rules and stock feed. When a section opens, bindReceipts() turns the
 * window's options into numeric flags through receiptFlags(), while the report's check boxes read
 * the same options directly from the parameters.
 */
#include "Receipts.h"
#include "MapOptions.h"

#include "Period.h"
#include "db/Query.h"

namespace ded::maps {

ReceiptFlags receiptFlags(const report::MapParams &p)
{
    ReceiptFlags f;
    f.abertos = p.chkAbertos ? 1 : 0;
    f.encerrados = p.chkEncerrados ? 1 : 0;
    f.todos1 = p.chkAbertos == p.chkEncerrados ? 0 : 1;

    f.transfP = p.chkTransP ? 1 : 0;
    f.retornoE = p.chkRetEst ? 1 : 0;
    f.transfT = p.chkTransTri ? 1 : 0;
    f.compP = p.chkComp ? 1 : 0;
    f.retornoA = p.chkRetArm ? 1 : 0;
    f.prodR = p.chkProdRast ? 1 : 0;
    const int ticked = f.transfP + f.retornoE + f.transfT + f.compP + f.retornoA + f.prodR;
    f.todos2 = (ticked == 0 || ticked == 6) ? 0 : 1;
    return f;
}

void bindReceipts(db::Query &q, const report::MapParams &p)
{
    const ReceiptFlags f = receiptFlags(p);
    q.setFloat(QStringLiteral("codigo_empresa"), p.codigoEmpresa);
    q.setFloat(QStringLiteral("CODIGO_INSP"), p.numSIF);
    q.setFloat(QStringLiteral("CODIGO_CATEGORIA"), p.numCategoria);
    bindPeriod(q, p);
    q.setFloat(QStringLiteral("abertos"), f.abertos);
    q.setFloat(QStringLiteral("encerrados"), f.encerrados);
    q.setFloat(QStringLiteral("Todos1"), f.todos1);
    q.setFloat(QStringLiteral("TRANSF_P"), f.transfP);
    q.setFloat(QStringLiteral("RETORNO_E"), f.retornoE);
    q.setFloat(QStringLiteral("TRANSF_T"), f.transfT);
    q.setFloat(QStringLiteral("COMP_P"), f.compP);
    q.setFloat(QStringLiteral("RETORNO_A"), f.retornoA);
    q.setFloat(QStringLiteral("PROD_R"), f.prodR);
    q.setFloat(QStringLiteral("Todos2"), f.todos2);
}

namespace {

// The report components of one receipt map: its header labels and the eight
// printable check boxes that repeat the window's options.
struct ReceiptComponents {
    QString empresa, periodo, grupoSif, categoria;
    QString abertos, encerrados, transfP, transfTri, prodRast, retEst, comp, retArm;
};

// Returns an incomplete definition: position, name, statement, ticked and the other map-specific
// fields are left for the caller to set.
MapDefinition receiptMap(const ReceiptComponents &c)
{
    MapDefinition d;
    d.bind = bindReceipts;
    d.options = sifFilterOptions() + receiptOptions();
    // Copies the names into the lambda, because c refers to a temporary of the caller that is gone
    // by the time the section opens and calls it.
    d.headerLabels = [c](const report::SectionContext &ctx) {
        return QList<std::pair<QString, QString>>{
            {c.empresa, ctx.texts.empresa},
            {c.periodo, ctx.texts.periodo},
            {c.grupoSif, ctx.texts.grupoSif},
            {c.categoria, ctx.texts.categoriaSif},
        };
    };
    // Reads the options at each opening, so the boxes show the state of the current press. The
    // pairs go by component name, so their order here need not follow the struct.
    d.headerChecks = [c](const report::SectionContext &ctx) {
        const report::MapParams &p = ctx.params;
        return QList<std::pair<QString, bool>>{
            {c.abertos, p.chkAbertos},    {c.encerrados, p.chkEncerrados}, {c.transfP, p.chkTransP},
            {c.transfTri, p.chkTransTri}, {c.prodRast, p.chkProdRast},     {c.retEst, p.chkRetEst},
            {c.comp, p.chkComp},          {c.retArm, p.chkRetArm},
        };
    };
    return d;
}

} // namespace

MapDefinition interstateReceiptMap()
{
    // The names are matched to ReceiptComponents by position: four labels, then the eight boxes
    // from abertos to retArm. All are strings, so a swapped pair still compiles and puts a value
    // in the wrong component.
    MapDefinition d = receiptMap({QStringLiteral("ppDescEmpresaRelEst"), QStringLiteral("ppPeriodoRelEst"),
                                  QStringLiteral("ppGrupoSIFRelEst"), QStringLiteral("ppCategoriaRelRecEst"),
                                  QStringLiteral("myCkAbertosEst"), QStringLiteral("myCkEncerradosEst"),
                                  QStringLiteral("myckTransfProdEst"), QStringLiteral("myCkTransfTriangularEst"),
                                  QStringLiteral("myCkProdRastreadoEst"), QStringLiteral("myCkRetEstoqueEst"),
                                  QStringLiteral("myCkCompProdutosEst"), QStringLiteral("myCkRetArmEst")});
    d.position = 2;
    d.name = QStringLiteral("recebimento-interestadual");
    d.caption = QStringLiteral("Mapa de Recebimento de Produtos e Matéria-Prima Interestadual");
    d.reportName = QStringLiteral("ppRelRecEst");
    d.noDataWarning = QStringLiteral("Mapa de Recebimentos Estaduais - Nenhuma informação encontrada!");
    d.statement = QStringLiteral("recebimento_interestadual.sql");
    d.ticked = [](const report::MapParams &p) { return p.ckMapaRecebimento && p.ckInterMapRec; };
    // Clears the import box because both maps share ckMapaRecebimento; left set, it would make the
    // import map count as ticked too.
    d.tick = [](report::MapParams &p) {
        p.ckMapaRecebimento = p.ckInterMapRec = true;
        p.ckImpMapRec = false;
    };
    d.headerComponents = {QStringLiteral("ppLabel26"), QStringLiteral("ppImageLogoRecEst"),
                          QStringLiteral("ppLabel19")};
    d.stockFeed = report::StockFeed{2, QStringLiteral("data_recepcao"), 1};
    return d;
}

MapDefinition importReceiptMap()
{
    MapDefinition d = receiptMap({QStringLiteral("pplblDescEmpresaRelImp"), QStringLiteral("pplblDescPeriodoRelImp"),
                                  QStringLiteral("pplbGrupoSIFRelImp"), QStringLiteral("pplCategoriaRelRecImp"),
                                  QStringLiteral("ckAbertosImp"), QStringLiteral("CkEncerradosImp"),
                                  QStringLiteral("ckTransfProdImp"), QStringLiteral("ckTransfTriangularImp"),
                                  QStringLiteral("ckProdRastreadoImp"), QStringLiteral("ckRetEstoqueImp"),
                                  QStringLiteral("ckCompProdutosImp"), QStringLiteral("ckRetArmImp")});
    d.position = 3;
    d.name = QStringLiteral("recebimento-importacao");
    d.caption = QStringLiteral("Mapa de Recebimento de Produtos e Matéria-Prima Importação");
    d.reportName = QStringLiteral("ppRelRecImp");
    d.noDataWarning = QStringLiteral("Mapa de Recebimentos Importação - Nenhuma informação encontrada!");
    d.statement = QStringLiteral("recebimento_importacao.sql");
    d.ticked = [](const report::MapParams &p) { return p.ckMapaRecebimento && p.ckImpMapRec; };
    // The mirror of the interstate rule: with ckInterMapRec cleared, only the import map of the
    // two is selected.
    d.tick = [](report::MapParams &p) {
        p.ckMapaRecebimento = p.ckImpMapRec = true;
        p.ckInterMapRec = false;
    };
    d.headerComponents = {QStringLiteral("ppLabel64"), QStringLiteral("ppImageLogoRecImp"),
                          QStringLiteral("ppLabel42")};
    d.stockFeed = report::StockFeed{3, QStringLiteral("data_recepcao"), 1};
    return d;
}

} // namespace ded::maps
