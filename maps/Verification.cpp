/*
 * Describes the product listing to the driver and supplies its two run-time hooks. One hook picks
 * the statement from the ckSifBr flag, the other binds the two product filters, and both read the
 * same parameters that the report header prints.
 */
#include "Verification.h"

#include "MapOptions.h"
#include "db/Query.h"

namespace ded::maps {

QStringList verificationStatement(const QStringList &plain, const report::MapParams &p)
{
    // Loaded at the first call and kept for the life of the program, whichever statement that call
    // returns.
    static const QStringList withBlank = loadStatement(QStringLiteral("verificacao_branco.sql"));
    return p.ckSifBr ? withBlank : plain;
}

void bindVerification(db::Query &q, const report::MapParams &p)
{
    q.setFloat(QStringLiteral("CODIGO_INSP"), p.numSIFProd);
    q.setFloat(QStringLiteral("CODIGO_CATEGORIA"), p.numCategoriaProd);
}

MapDefinition verificationMap()
{
    MapDefinition d;
    d.position = 8;
    d.name = QStringLiteral("verificacao");
    d.caption = QStringLiteral("Listagem de Produtos - Inconsistências no Cadastro Categoria/Grupo SIF");
    d.reportName = QStringLiteral("ppVerificaProd");
    d.noDataWarning = QStringLiteral("Listagem de Produtos - Nenhuma informação encontrada!");
    d.statement = QStringLiteral("verificacao.sql");
    d.ticked = [](const report::MapParams &p) { return p.ckProdutos; };
    // As the window's click rule: the listing alone.
    d.tick = [](report::MapParams &p) {
        // Sub-options such as ckInterMapRec keep their state; validateParams() reads them only
        // under a ticked map.
        p.ckProdutos = true;
        p.ckMapaRecebimento = p.ckMapaVendas = p.ckMapaProducao = p.ckMapaEstoque = p.ckMapaAbate = false;
    };
    d.adjust = verificationStatement;
    d.options = verificationOptions();
    d.bind = bindVerification;
    d.headerLabels = [](const report::SectionContext &ctx) {
        // Format 'f' with no decimals keeps long codes readable: 1234567 prints as 1234567, where
        // the default format would give 1.23457e+06.
        return QList<std::pair<QString, QString>>{
            {QStringLiteral("pplblDEscEmpresaVerificaProd"), ctx.texts.empresa},
            {QStringLiteral("pplbGrupoSIFVerificaProd"), QString::number(ctx.params.numSIFProd, 'f', 0)},
            {QStringLiteral("pplCategoriaVerificaProd"), QString::number(ctx.params.numCategoriaProd, 'f', 0)},
        };
    };
    d.headerChecks = [](const report::SectionContext &ctx) {
        return QList<std::pair<QString, bool>>{{QStringLiteral("ckSIFBrRel"), ctx.params.ckSifBr}};
    };
    d.headerComponents = {QStringLiteral("lblNomeUsuarioVerificaProd"), QStringLiteral("ImageLogoVerificaProd"),
                          QString()};
    return d;
}

} // namespace ded::maps
