/*
 * Refills the work table behind the stock map and describes that map to the driver. The beforeOpen
 * hook set by stockMap() calls fillStockTable(), so the sources must already be open when it runs.
 * Rows pass one at a time from each source into a single prepared insert; the feed of a source
 * supplies its day column, its place in the order and the sign of its weights. Delete and inserts
 * share one unit of work, so the table is either wholly refilled or left as it was.
 */
#include "Stock.h"

#include "MapOptions.h"
#include "db/SqlText.h"
#include "db/UnitOfWork.h"
#include "engine/EngineError.h"
#include "engine/Pipeline.h"

#include <algorithm>

namespace ded::maps {

namespace {

// No WHERE clause: rows left by an earlier run would otherwise be added into the new sums.
const QString kDelete = QStringLiteral(" DELETE FROM KELMO_VEN.MAPA_SIF_DED063_TMP ");
// Parameter names differ from the columns in places: :CODIGO_INSP fills CODIGO_INSPECAO and
// :DESC_SIF fills DESCRICAO_SIF.
const QStringList kInsert = {
    QStringLiteral(" INSERT INTO KELMO_VEN.MAPA_SIF_DED063_TMP(DATA,ID_CATEGORIA_SIF,DESCRICAO,    "
                   "CODIGO_INSPECAO,DESCRICAO_SIF,COMESTIVEL,PESO) "),
    QStringLiteral(" VALUES (:DATA, :ID_CATEGORIA, :DESCRICAO, :CODIGO_INSP, :DESC_SIF, :COMESTIVEL, :PESO)")};

// Turns a column name into an index once per source, so the row loop needs no lookup by name. A
// missing column throws before any row of that source is copied.
int column(const report::StockInput &in, const QString &name)
{
    const int i = in.rows->fieldIndex(name);
    if (i < 0)
        throw engine::EngineError(
            QStringLiteral("Mapa de Estoque: a consulta %1 não tem a coluna %2").arg(in.section, name));
    return i;
}

void setFloat(db::RepeatedStatement &st, const QString &name, const QVariant &v)
{
    if (v.isNull())
        st.setNull(name);
    else
        st.setFloat(name, v.toDouble());
}

void setText(db::RepeatedStatement &st, const QString &name, const QVariant &v)
{
    if (v.isNull())
        st.setNull(name);
    else
        st.setText(name, v.toString());
}

} // namespace

int fillStockTable(const std::vector<report::StockInput> &inputs, const QString &alias)
{
    // Pointers, because the inputs are const and only their order has to change.
    std::vector<const report::StockInput *> order;
    for (const report::StockInput &in : inputs)
        order.push_back(&in);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto *a, const auto *b) { return a->feed.copyOrder < b->feed.copyOrder; });

    // Declared before the unit of work, so that a failure rolls back first
    // and the compiled insert is released on a connection out of the
    // failed transaction.
    db::RepeatedStatement insert(kInsert, alias);
    db::UnitOfWork work(alias);
    {
        // Runs inside the unit of work, so a failed copy also brings the deleted rows back.
        db::Query del(alias);
        del.setSql(kDelete);
        del.execSql();
    }
    int copied = 0;
    for (const report::StockInput *in : order) {
        engine::RowSource &rows = *in->rows;
        // The day column alone varies by source; the other six must carry these names in every
        // source.
        const int day = column(*in, in->feed.dayColumn);
        const int categoria = column(*in, QStringLiteral("ID_CATEGORIA_SIF"));
        const int descricao = column(*in, QStringLiteral("DESCRICAO"));
        const int inspecao = column(*in, QStringLiteral("CODIGO_INSPECAO"));
        const int descSif = column(*in, QStringLiteral("DESC_SIF"));
        const int comestivel = column(*in, QStringLiteral("COMESTIVEL"));
        const int quantidade = column(*in, QStringLiteral("QUANTIDADE"));
        // Rewinds first, since the position in which the section left its open statement is
        // unknown here.
        for (rows.first(); !rows.eof(); rows.next()) {
            // The day alone: a receipt carries its reception time, and the
            // stock of a day nets every source row of that day.
            const QVariant data = rows.value(day);
            if (data.isNull()) {
                insert.setNull(QStringLiteral("DATA"));
            } else {
                insert.setDateTime(QStringLiteral("DATA"), db::calendarDateTime(data.toDateTime().date()));
            }
            setFloat(insert, QStringLiteral("ID_CATEGORIA"), rows.value(categoria));
            setText(insert, QStringLiteral("DESCRICAO"), rows.value(descricao));
            setFloat(insert, QStringLiteral("CODIGO_INSP"), rows.value(inspecao));
            setText(insert, QStringLiteral("DESC_SIF"), rows.value(descSif));
            setText(insert, QStringLiteral("COMESTIVEL"), rows.value(comestivel));
            const QVariant peso = rows.value(quantidade);
            // The sign nets the sources in a plain sum: 1000 with sign 1 and 250 with sign -1 are
            // stored as 1000 and -250, giving 750.
            if (peso.isNull())
                insert.setNull(QStringLiteral("PESO"));
            else
                insert.setFloat(QStringLiteral("PESO"), peso.toDouble() * in->feed.sign);
            insert.exec();
            ++copied;
        }
    }
    work.commit();
    return copied;
}

MapDefinition stockMap()
{
    MapDefinition d;
    d.position = 7;
    d.name = QStringLiteral("estoque");
    d.caption = QStringLiteral("Mapa de Estoque");
    d.reportName = QStringLiteral("ppRelMapaEst");
    d.noDataWarning = QStringLiteral("Mapa de Estoque - Nenhuma informação encontrada!");
    d.statement = QStringLiteral("estoque.sql");
    d.ticked = [](const report::MapParams &p) { return p.ckMapaEstoque; };
    // As the window's click rule: every map the stock map is computed from,
    // both variants each, and not the verification listing.
    d.tick = [](report::MapParams &p) {
        p.ckMapaEstoque = true;
        // Together with the next two lines this sets the seven flags that validateParams() demands
        // for the stock map.
        p.ckMapaRecebimento = p.ckInterMapRec = p.ckImpMapRec = true;
        p.ckMapaVendas = p.ckEstadualMapaVendas = p.ckInternacionalMapaVendas = true;
        p.ckMapaProducao = true;
        p.ckProdutos = false;
    };
    d.beforeOpen = [](const report::SectionContext &ctx) { fillStockTable(ctx.stockInputs); };
    // The options of the five maps it is computed from.
    d.options = sifFilterOptions() + receiptOptions() + salesOptions() + productionOptions();
    d.headerLabels = [](const report::SectionContext &ctx) {
        return QList<std::pair<QString, QString>>{
            {QStringLiteral("pplDescEmpresaMapaEst"), ctx.texts.empresa},
            {QStringLiteral("pplDescPeriodoMapaEst"), ctx.texts.periodo},
            {QStringLiteral("pplGrupoSifMapaEst"), ctx.texts.grupoSif},
            {QStringLiteral("ppCategoriaMapaEst"), ctx.texts.categoriaSif},
            {QStringLiteral("ppDestinoMapaEst"), ctx.texts.destino},
        };
    };
    d.headerComponents = {QStringLiteral("ppLabel147"), QStringLiteral("ImageLogoMapaEst"),
                          QStringLiteral("ppLabel145")};
    // When empty, the driver stops the whole run after the warning, so sections at later positions
    // are not opened.
    d.abortsWhenEmpty = true;
    d.continuesAfterOutput = true;
    return d;
}

} // namespace ded::maps
