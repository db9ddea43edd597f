#pragma once
// The slaughter map ("Mapa de Abate"): section 1 of the driver. Its statement
// (sql/abate.sql) lists per day the slaughter lots of a company and line with
// GTA, municipality of origin, category, head, carcass weight and dead animals.
#include "MapDefinition.h"

namespace ded::maps {

// The order lines of the switch ckOrdMunicipio: by lot within each day, or by
// municipality within each day. Empty values sort last on every engine. Two
// lots of one day may share sequence, municipality and category; the lot's
// id, last, gives every row its place (a row is one lot and municipality),
// so every engine lists them in the same order.
inline const QString kOrderByLote = QStringLiteral(
    "ORDER BY DATA nulls last, sequencia nulls last, cidade nulls last, sexo nulls last, l.id_lote_abate");
inline const QString kOrderByMunicipio = QStringLiteral(
    "ORDER BY DATA nulls last, cidade nulls last, sequencia nulls last, sexo nulls last, l.id_lote_abate");

// The statement of this press: the stored text with the order section that
// ckOrdMunicipio asks for.
QStringList slaughterStatement(const QStringList &stored, const report::MapParams &p);

// Binds codigo_empresa, id_linha_producao (floating-point) and the period.
void bindSlaughter(db::Query &q, const report::MapParams &p);

MapDefinition slaughterMap();

} // namespace ded::maps
