#pragma once
// The rows of an open query as a grid model. Rows reach the grid in pages as
// it scrolls (canFetchMore / fetchMore), so a catalogue of many thousand rows
// opens without building a widget row for each. An optional tick column
// (the first column, named SEL) keeps its ticks in the model only: they are
// never written to the database and vanish when the query is reopened.
#include <QAbstractTableModel>
#include <QColor>
#include <vector>

namespace ded::db {
class Query;
}

namespace ded::lookup {

class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryModel(QObject *parent = nullptr);

    // Rows shown per page; 0 shows every row at once.
    void setPageSize(int rows) { m_pageSize = rows; }
    int pageSize() const { return m_pageSize; }

    // Takes the rows of `query` (open, or closed for none); call again after
    // every reopening. The query must outlive the model's use of it.
    void setQuery(db::Query *query);
    db::Query *query() const { return m_query; }
    // Forgets the rows (the query was closed).
    void clear();

    // Index of a tick column (checkable, 1 or 0); -1 for none.
    void setTickColumn(int column) { m_tickColumn = column; }
    int tickColumn() const { return m_tickColumn; }
    bool ticked(int row) const;
    void setTicked(int row, bool on);

    // Rows whose status column holds anything but 1 are drawn in this colour
    // (status column -1: none).
    void setStatusColumn(int column) { m_statusColumn = column; }

    int totalRows() const;                                                  // rows of the query
    int rowCount(const QModelIndex &parent = QModelIndex()) const override; // rows shown so far
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // Shows every row (a walk over all rows needs them).
    void fetchAll();

    // Value of a cell of the query (any row, fetched or not).
    QVariant value(int row, int column) const;
    // Text form of a value as the grid shows it.
    static QString text(const QVariant &v);

private:
    db::Query *m_query = nullptr;
    int m_shown = 0;
    int m_pageSize = 256;
    int m_tickColumn = -1;
    int m_statusColumn = -1;
    std::vector<signed char> m_ticks; // -1: as fetched, 0/1: changed here
};

} // namespace ded::lookup
