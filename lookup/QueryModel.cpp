/*
 * Feeds an open query to Qt's views, keeping the number of rows announced to them (m_shown) apart
 * from the number the query holds (totalRows). setQuery and clear swap the rows inside a model
 * reset, while fetchMore and fetchAll raise m_shown between the insert signals. Cell reads go
 * through value, which prefers a tick changed in m_ticks and otherwise moves the query's cursor
 * and puts it back. The query is only pointed to, not owned.
 */
#include "QueryModel.h"

#include "db/Query.h"

#include <QDateTime>

namespace ded::lookup {

QueryModel::QueryModel(QObject *parent) : QAbstractTableModel(parent) {}

void QueryModel::setQuery(db::Query *query)
{
    beginResetModel();
    m_query = query;
    const int total = totalRows();
    // With 1000 rows and a page of 256 this starts at 256; with 100 rows it is 100.
    m_shown = m_pageSize > 0 ? std::min(total, m_pageSize) : total;
    // One mark for each row of the query, shown or not, so a row can be ticked before the grid has
    // reached it.
    m_ticks.assign(size_t(total), -1);
    endResetModel();
}

void QueryModel::clear()
{
    beginResetModel();
    m_query = nullptr;
    m_shown = 0;
    m_ticks.clear();
    endResetModel();
}

int QueryModel::totalRows() const
{
    return m_query && m_query->isOpen() ? m_query->recordCount() : 0;
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    // Taking the smaller count makes a query closed behind the model report no rows, whatever
    // m_shown still says.
    return parent.isValid() ? 0 : std::min(m_shown, totalRows());
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_query || !m_query->isOpen())
        return 0;
    return m_query->fieldCount();
}

QVariant QueryModel::value(int row, int column) const
{
    if (!m_query || !m_query->isOpen() || row < 0 || row >= m_query->recordCount())
        return QVariant();
    // A tick changed here hides the fetched value; a mark of -1 falls through to the query.
    if (column == m_tickColumn && size_t(row) < m_ticks.size() && m_ticks[size_t(row)] >= 0)
        return QVariant(qlonglong(m_ticks[size_t(row)]));
    // The query keeps every fetched row; reading one moves its cursor only.
    const int keep = m_query->recNo();
    m_query->moveTo(row);
    const QVariant v = m_query->value(column);
    m_query->moveTo(keep);
    return v;
}

QString QueryModel::text(const QVariant &v)
{
    return db::displayText(v);
}

bool QueryModel::ticked(int row) const
{
    if (m_tickColumn < 0)
        return false;
    return text(value(row, m_tickColumn)) == QLatin1String("1");
}

void QueryModel::setTicked(int row, bool on)
{
    if (m_tickColumn < 0 || row < 0 || size_t(row) >= m_ticks.size())
        return;
    m_ticks[size_t(row)] = on ? 1 : 0;
    // Views know nothing of rows past m_shown, so no signal goes out for them; the tick is kept
    // and read once the row is shown.
    if (row < m_shown)
        emit dataChanged(index(row, m_tickColumn), index(row, m_tickColumn));
}

QVariant QueryModel::data(const QModelIndex &idx, int role) const
{
    if (!idx.isValid())
        return QVariant();
    const int row = idx.row(), col = idx.column();
    if (col == m_tickColumn) {
        if (role == Qt::CheckStateRole)
            return ticked(row) ? Qt::Checked : Qt::Unchecked;
        // No text and no colour for this column, so the cell shows just its check box.
        return QVariant();
    }
    if (role == Qt::DisplayRole)
        return text(value(row, col));
    if (role == Qt::ForegroundRole && m_statusColumn >= 0 && text(value(row, m_statusColumn)) != QLatin1String("1"))
        return QColor(Qt::red);
    return QVariant();
}

bool QueryModel::setData(const QModelIndex &idx, const QVariant &value, int role)
{
    if (!idx.isValid() || idx.column() != m_tickColumn || role != Qt::CheckStateRole)
        return false;
    setTicked(idx.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !m_query || !m_query->isOpen() || section < 0 ||
        section >= m_query->fieldCount())
        return QVariant();
    if (section == m_tickColumn)
        return QString();
    return m_query->fieldName(section);
}

Qt::ItemFlags QueryModel::flags(const QModelIndex &idx) const
{
    if (!idx.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (idx.column() == m_tickColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool QueryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_shown < totalRows();
}

void QueryModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    const int total = totalRows();
    // The last page may be short: with 600 rows, 512 shown and a page of 256, add is 88.
    const int add = std::min(total - m_shown, m_pageSize > 0 ? m_pageSize : total);
    if (add <= 0)
        return;
    // Qt takes the first and last new row, both inclusive, hence the -1.
    beginInsertRows(QModelIndex(), m_shown, m_shown + add - 1);
    m_shown += add;
    endInsertRows();
}

void QueryModel::fetchAll()
{
    const int total = totalRows();
    if (m_shown >= total)
        return;
    beginInsertRows(QModelIndex(), m_shown, total - 1);
    m_shown = total;
    endInsertRows();
}

} // namespace ded::lookup
