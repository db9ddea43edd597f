#pragma once
// The command-line options of the maps, one function per group of maps that
// share them; each map's definition lists the groups it reads.
#include "driver/MapOption.h"

namespace ded::maps {

// --linha, --ordenar-municipio (slaughter map)
QList<report::MapOption> slaughterOptions();
// --grupo-sif, --categoria (every map filtered by SIF group and category)
QList<report::MapOption> sifFilterOptions();
// --situacao, --tipos (receipt maps)
QList<report::MapOption> receiptOptions();
// --destino (sales maps)
QList<report::MapOption> salesOptions();
// --tipo-producao, the code lists, the code filters, --sobras (production map)
QList<report::MapOption> productionOptions();
// --grupo-sif-prod, --categoria-prod, --sif-em-branco (product verification listing)
QList<report::MapOption> verificationOptions();

} // namespace ded::maps
