#pragma once
// Snapshot of the SIGSIF report window's parameters. The window fills it from
// its controls; the driver, the maps and the command-line tool work from it.
#include <QDate>
#include <QString>
#include <QStringList>

namespace ded::report {

struct MapParams {
    // Common parameters
    double codigoEmpresa = 0; // current row of Q_Empresa
    QString empresaTexto;     // razao_social column of Q_Empresa (" 01 - NAME")
    QString dataInicialTexto; // text of the date fields ("dd/mm/yyyy"; " " when blank)
    QString dataFinalTexto;
    QDate dataInicial;
    QDate dataFinal;
    double numCategoria = 0;
    QString lbCategoria = QStringLiteral("< Todas >");
    double numSIF = 0;
    QString lbGrupoSIF = QStringLiteral("< Todos >");

    // Slaughter map
    bool ckMapaAbate = false;
    double idLinhaProducao = 0; // current row of Q_Linha
    QString linhaDescricao = QStringLiteral("<Todas>");
    bool ckOrdMunicipio = false;

    // Receipt maps
    bool ckMapaRecebimento = false;
    bool chkRetEst = true, chkComp = true, chkRetArm = true, chkTransP = true, chkTransTri = true, chkProdRast = true;
    bool chkAbertos = false, chkEncerrados = true;
    bool ckInterMapRec = false, ckImpMapRec = true;

    // Sales maps
    bool ckMapaVendas = false;
    QString edDestino;
    QString lbDestino = QStringLiteral("< Todos >");
    bool ckEstadualMapaVendas = false, ckInternacionalMapaVendas = true;

    // Production map
    bool ckMapaProducao = false;
    QStringList memoLinhaProd;
    QString lbLinhaProducao = QStringLiteral("< Todas >");
    int cbTipoProd = 0; // 0 "Automática", 1 "Manual"
    double numLote = 0;
    QString lbLote = QStringLiteral("< Todos >");
    double numFamilia = 0;
    QString lbFamilia = QStringLiteral("< Todas >");
    double numFamiliaRend = 0;
    QString lbFamiliaRend = QStringLiteral("< Todas >");
    double numGrupo = 0;
    QString lbGrupo = QStringLiteral("< Todos >");
    double numLinha = 0;
    QString lbLinha = QStringLiteral("< Todas >");
    double numOrdem = 0;
    QString lbOrdem = QStringLiteral("< Todas >");
    bool ckVisualizaSobras = false;
    QStringList memoLinhaProdNao;
    QStringList memoGrupoSIFNao;

    // Stock map and product verification
    bool ckMapaEstoque = false;
    bool ckProdutos = false;
    double numCategoriaProd = 99999;
    double numSIFProd = 0;
    bool ckSifBr = false;
};

} // namespace ded::report
