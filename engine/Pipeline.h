#pragma once
// Data pipelines: the rows a report prints. A row source is walked once from
// the first row; the engine reads values of the current row only and never
// copies the rows. A source may read its rows as they are asked for (a
// database query in forward mode): a second walk from first() may cost a
// second run of the statement.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace ded::engine {

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual QStringList fieldNames() const = 0;
    // -1 when absent; names compare without regard to case.
    virtual int fieldIndex(const QString &name) const;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // Value of the current row.
    virtual QVariant value(int index) const = 0;
    QVariant value(const QString &name) const; // throws EngineError for an unknown field
};

// Rows held in memory (tests, work lists).
class MemoryRowSource : public RowSource {
public:
    MemoryRowSource() = default;
    MemoryRowSource(QStringList fields, std::vector<QVariantList> rows)
        : m_fields(std::move(fields)), m_rows(std::move(rows))
    {
    }
    void setFields(const QStringList &f) { m_fields = f; }
    void addRow(const QVariantList &row) { m_rows.push_back(row); }
    int rowCount() const { return int(m_rows.size()); }

    QStringList fieldNames() const override { return m_fields; }
    void first() override { m_cursor = 0; }
    void next() override
    {
        if (m_cursor < int(m_rows.size()))
            ++m_cursor;
    }
    bool eof() const override { return m_cursor >= int(m_rows.size()); }
    QVariant value(int index) const override;

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    int m_cursor = 0;
};

// Another source, counting the rows passed while it is walked: the number of
// rows a report printed, without a second walk over rows read as they come.
class CountingRowSource : public RowSource {
public:
    explicit CountingRowSource(RowSource &source) : m_source(source) {}
    // Rows seen by the last walk from first().
    int count() const { return m_count; }

    QStringList fieldNames() const override { return m_source.fieldNames(); }
    int fieldIndex(const QString &name) const override { return m_source.fieldIndex(name); }
    void first() override
    {
        m_source.first();
        m_count = m_source.eof() ? 0 : 1;
    }
    void next() override
    {
        if (m_source.eof())
            return;
        m_source.next();
        if (!m_source.eof())
            ++m_count;
    }
    bool eof() const override { return m_source.eof(); }
    QVariant value(int index) const override { return m_source.value(index); }

private:
    RowSource &m_source;
    int m_count = 0;
};

} // namespace ded::engine
