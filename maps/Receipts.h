#pragma once
// The receipt maps: section 2, interstate receipts ("Mapa de Recebimento de
// Produtos e Matéria-Prima Interestadual", sql/recebimento_interestadual.sql),
// and section 3, import receipts ("... Importação",
// sql/recebimento_importacao.sql). Both take the same parameters: company,
// SIF group, category, period, the closing-state options and the six receipt
// types of the window; both feed the stock map.
#include "MapDefinition.h"

namespace ded::maps {

// The option flags of the receipt maps as the statements take them
// (1 ticked, 0 not) and the two "every" rules: todos1 is 0 when "Abertos"
// and "Encerrados" are both ticked or both clear (no closing-state filter),
// todos2 is 0 when the six receipt types are all ticked or all clear (no
// receipt-type filter).
struct ReceiptFlags {
    int abertos = 0, encerrados = 0, todos1 = 0;
    int transfP = 0, retornoE = 0, transfT = 0, compP = 0, retornoA = 0, prodR = 0, todos2 = 0;
};
ReceiptFlags receiptFlags(const report::MapParams &p);

// Binds codigo_empresa, codigo_insp, codigo_categoria, the period and the
// option flags (all floating-point but the period's dates).
void bindReceipts(db::Query &q, const report::MapParams &p);

MapDefinition interstateReceiptMap();
MapDefinition importReceiptMap();

} // namespace ded::maps
