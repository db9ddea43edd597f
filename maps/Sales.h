#pragma once
// The sales maps: interstate ("Mapa de Vendas Interestadual", section 4,
// sql/vendas_interestadual.sql) and international ("Mapa de Vendas
// Internacional", section 5, sql/vendas_internacional.sql). Both list the net
// weight invoiced in the period per SIF category, SIF group and edibility, by
// the customer's state or the destination country; both feed the stock map
// as exits.
#include "MapDefinition.h"

#include <stdexcept>

namespace ded::maps {

// The destination filter as the statements take it: the destination field's
// text without blanks at either end, "0" (every destination) when nothing is
// left.
QString destinoParam(const QString &edDestino);

// The country filter of the international map: destinoParam(), which must be
// "0" or a country code (a whole number). Throws InvalidDestino otherwise.
QString paisParam(const QString &edDestino);

class InvalidDestino : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Bind codigo_empresa, the period, CODIGO_INSP (NumSIF), CODIGO_CATEGORIA
// (NumCategoria), the destination (UF or PAIS), SIT_PED "F", emp_permissao 1
// and SIT_OP "R".
void bindInterstateSales(db::Query &q, const report::MapParams &p);
void bindInternationalSales(db::Query &q, const report::MapParams &p);

MapDefinition interstateSalesMap();
MapDefinition internationalSalesMap();

} // namespace ded::maps
