#pragma once
// The production map ("Mapa de Produção"): section 6 of the driver. Its
// statement (sql/producao.sql) sums the weight produced per SIF category and
// SIF group, leftover beside it, from production lots and product weighings,
// plus by-products from the source cbTipoProd chooses. Optional filters and
// the do-not-list lists are named sections of the statement, switched by the
// section rewrite of the database layer; the code lists reach the statement
// through the IN-list table.
#include "MapDefinition.h"

namespace ded::maps {

// Every optional section of the statement. The SIF-group and category
// filters (CODIGO_INSPECAO, CATEGORIA_SIF) are not among them: they stay on.
inline const QStringList kProductionSections = {
    QStringLiteral("NRO_LOTE"),       QStringLiteral("TABELA"),          QStringLiteral("GRUPO"),
    QStringLiteral("FAMILIA"),        QStringLiteral("FAMILIA_REND"),    QStringLiteral("LINHA"),
    QStringLiteral("LINHA_PRODUCAO"), QStringLiteral("INSP_CODIGO_NAO"), QStringLiteral("LINHA_PRODUCAO_NAO")};

// IN-list keys of the three code lists.
inline constexpr int kChaveLinhaProducao = 1;    // memoLinhaProd: lines to list
inline constexpr int kChaveGrupoSifNao = 2;      // MemoGrupoSIFNao: SIF groups not to list
inline constexpr int kChaveLinhaProducaoNao = 3; // MemoLinhaProdNao: lines not to list

inline const QString kCampoInvalido = QStringLiteral("Campo Inválido: ");

// One code list of the window as the map reads it. Blank lines are skipped;
// every other line makes the list used (its section goes on), adds its
// trimmed text and "," to the display text, and is a code when it reads as a
// number; the lines that do not are kept in `invalid` as typed.
struct CodeList {
    bool used = false;
    QString display; // "12,15," (trailing comma kept)
    QList<double> codes;
    QStringList invalid;
};
CodeList readCodeList(const QStringList &lines);

// "Automática" for the first item of cbTipoProd, "Manual" for any other.
QString tipoProducaoTexto(const report::MapParams &p);

// The statement of this press: every optional section off, then on again
// the ones whose filter is given (a code other than 0, a list with a line).
QStringList productionStatement(const QStringList &stored, const report::MapParams &p);

// Binds the company, the period, the SIF group and category, the fixed
// operation and movement kind, the by-product source, and the code of every
// optional section that is on.
void bindProduction(db::Query &q, const report::MapParams &p);

// Clears IN-list keys 1, 2 and 3 and fills them from the three lists; each
// line that is not a number is reported with "Campo Inválido: " and the line
// through `messages` (when given) and left out of its list.
void fillProductionLists(const report::MapParams &p, report::MessagePort *messages);

// Header texts of ppRelMapaProd for this press.
QList<std::pair<QString, QString>> productionHeaderLabels(const report::SectionContext &ctx);
// Shows or hides the do-not-list box and the leftover column, and sets the
// report's leftover check box.
void prepareProductionReport(engine::Report &r, const report::MapParams &p);

MapDefinition productionMap();

} // namespace ded::maps
