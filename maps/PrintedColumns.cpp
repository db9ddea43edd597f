#include "PrintedColumns.h"

namespace ded::maps {

namespace {

using Columns = std::vector<engine::Report::PrintedColumn>;

// Each entry: data field, memo or fixed label of the detail band (or, for
// the date, of the day's group header) and the labels that title it on the
// page, outer first.
const Columns kAbate = {
    {QStringLiteral("ppDBText4"), {QStringLiteral("ppLabel5")}},                                  // Data Abate
    {QStringLiteral("ppDBNumero_Nota_Fiscal"), {QStringLiteral("ppLabel131")}},                   // Lote
    {QStringLiteral("ppDBText12"), {QStringLiteral("ppLabel123"), QStringLiteral("ppLabel104")}}, // GTA Número
    {QStringLiteral("ppDBText26"), {QStringLiteral("ppLabel123"), QStringLiteral("ppLabel116")}}, // GTA Série
    {QStringLiteral("ppDBEspecie_Nota_Fiscal"), {QStringLiteral("ppLabel136")}},                  // Municipio - UF
    {QStringLiteral("ppDBText1"), {QStringLiteral("ppLabel141")}},                                // Categoria
    {QStringLiteral("ppDBText2"), {QStringLiteral("ppLabel142")}},                                // Cabeças
    {QStringLiteral("ppDBTotal_Vendas"), {QStringLiteral("ppLabel144")}},                         // Peso
    {QStringLiteral("ppDBText3"), {QStringLiteral("ppLabel151")}}, // Mortos no Estabelecimento
};

const Columns kRecEst = {
    {QStringLiteral("ppDBText20"), {QStringLiteral("ppLabel28")}}, // Categoria
    {QStringLiteral("ppDBText21"), {QStringLiteral("ppLabel29")}}, // Grupo SIF
    {QStringLiteral("ppDBMemo2"), {QStringLiteral("ppLabel30")}},  // Descrição
    {QStringLiteral("ppDBText22"), {QStringLiteral("ppLabel31")}}, // Comestível
    {QStringLiteral("ppDBText23"), {QStringLiteral("ppLabel32")}}, // Tipo de Procedência
    {QStringLiteral("ppDBText24"), {QStringLiteral("ppLabel33")}}, // SIF Origem
    {QStringLiteral("ppDBText25"), {QStringLiteral("ppLabel34")}}, // Município
    {QStringLiteral("ppDBText27"), {QStringLiteral("ppLabel35")}}, // UF
    {QStringLiteral("ppDBText28"), {QStringLiteral("ppLabel36")}}, // Peso (Kg)
};

const Columns kRecImp = {
    {QStringLiteral("ppDBText30"), {QStringLiteral("ppLabel59")}}, // Categoria
    {QStringLiteral("ppDBText31"), {QStringLiteral("ppLabel60")}}, // Grupo SIF
    {QStringLiteral("ppDBMemo3"), {QStringLiteral("ppLabel61")}},  // Descrição
    {QStringLiteral("ppDBText32"), {QStringLiteral("ppLabel62")}}, // Comestível
    {QStringLiteral("ppDBText33"), {QStringLiteral("ppLabel63")}}, // Tipo de Procedência
    {QStringLiteral("ppDBText34"), {QStringLiteral("ppLabel65")}}, // SIF Origem
    {QStringLiteral("ppDBText35"), {QStringLiteral("ppLabel66")}}, // Pais
    {QStringLiteral("ppDBText36"), {QStringLiteral("ppLabel67")}}, // Peso (Kg)
};

const Columns kVendEst = {
    {QStringLiteral("ppDBText40"), {QStringLiteral("ppLabel55")}}, // Categoria
    {QStringLiteral("ppDBText41"), {QStringLiteral("ppLabel56")}}, // Grupo SIF
    {QStringLiteral("ppDBMemo3"), {QStringLiteral("ppLabel57")}},  // Descrição
    {QStringLiteral("ppDBText42"), {QStringLiteral("ppLabel58")}}, // Comestível
    {QStringLiteral("ppDBText43"), {QStringLiteral("ppLabel59")}}, // UF Destino
    {QStringLiteral("ppDBText44"), {QStringLiteral("ppLabel60")}}, // Peso (Kg)
};

const Columns kVendInt = {
    {QStringLiteral("ppDBText60"), {QStringLiteral("ppLabel104")}}, // Categoria
    {QStringLiteral("ppDBText61"), {QStringLiteral("ppLabel105")}}, // Grupo SIF
    {QStringLiteral("ppDBMemo4"), {QStringLiteral("ppLabel106")}},  // Descrição
    {QStringLiteral("ppDBText62"), {QStringLiteral("ppLabel107")}}, // Comestível
    {QStringLiteral("ppDBText63"), {QStringLiteral("ppLabel108")}}, // Pais Destino
    {QStringLiteral("ppDBText64"), {QStringLiteral("ppLabel109")}}, // Origem (SIF)
    {QStringLiteral("ppDBText65"), {QStringLiteral("ppLabel110")}}, // Peso (Kg)
};

// The leftover column prints only when it is shown (ppDBSobra visible).
const Columns kProducao = {
    {QStringLiteral("ppDBText43"), {QStringLiteral("ppLabel81")}}, // Categoria
    {QStringLiteral("ppDBText45"), {QStringLiteral("ppLabel82")}}, // Grupo SIF
    {QStringLiteral("ppDBMemo2"), {QStringLiteral("ppLabel83")}},  // Descrição
    {QStringLiteral("ppDBText47"), {QStringLiteral("ppLabel84")}}, // Comestível
    {QStringLiteral("ppDBSobra"), {QStringLiteral("lblSobra")}},   // Sobra (Kg)
    {QStringLiteral("ppDBText44"), {QStringLiteral("ppLabel86")}}, // Peso (Kg)
};

// The day's date heads each day's group; "Tipo Destino" is a label printed
// on every row.
const Columns kEstoque = {
    {QStringLiteral("ppDBText50"), {QStringLiteral("ppLabel128")}}, // Data Movimento
    {QStringLiteral("ppDBText51"), {QStringLiteral("ppLabel129")}}, // Categoria
    {QStringLiteral("ppDBText53"), {QStringLiteral("ppLabel130")}}, // Grupo SIF
    {QStringLiteral("ppDBMemo1"), {QStringLiteral("ppLabel131")}},  // Descrição
    {QStringLiteral("ppLabel24"), {QStringLiteral("ppLabel133")}},  // Tipo Destino (ESTOQUE)
    {QStringLiteral("ppDBText55"), {QStringLiteral("ppLabel134")}}, // Comestível
    {QStringLiteral("ppDBText52"), {QStringLiteral("ppLabel136")}}, // Peso (Kg)
};

// Titled as printed: the product's and the category's descriptions are both
// "Descrição", each beside its code.
const Columns kVerificaProd = {
    {QStringLiteral("ppDBText5"), {QStringLiteral("ppLabel168")}},  // Código
    {QStringLiteral("ppDBText13"), {QStringLiteral("ppLabel169")}}, // Descrição (product)
    {QStringLiteral("ppDBText27"), {QStringLiteral("ppLabel170")}}, // Grupo SIF
    {QStringLiteral("ppDBText37"), {QStringLiteral("ppLabel171")}}, // Categoria
    {QStringLiteral("ppDBText42"), {QStringLiteral("ppLabel172")}}, // Descrição (category)
    {QStringLiteral("ppDBText56"), {QStringLiteral("ppLabel173")}}, // Comestível
};

} // namespace

std::vector<engine::Report::PrintedColumn> printedColumnsOf(const QString &reportName)
{
    static const std::pair<const char *, const Columns *> kReports[] = {
        {"ppRelAbate", &kAbate},     {"ppRelRecEst", &kRecEst},          {"ppRelRecImp", &kRecImp},
        {"ppRelVendEst", &kVendEst}, {"ppRelVendInt", &kVendInt},        {"ppRelMapaProd", &kProducao},
        {"ppRelMapaEst", &kEstoque}, {"ppVerificaProd", &kVerificaProd},
    };
    for (const auto &[name, columns] : kReports)
        if (reportName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return *columns;
    return {};
}

} // namespace ded::maps
