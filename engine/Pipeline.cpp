/*
 * Finds row fields by name, ignoring case, and reads cells of the in-memory source's current row,
 * giving a null value past the last row.
 */
#include "Pipeline.h"

#include "EngineError.h"

namespace ded::engine {

int RowSource::fieldIndex(const QString &name) const
{
    const QStringList f = fieldNames();
    for (int i = 0; i < f.size(); ++i)
        if (f[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant RowSource::value(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw EngineError(QStringLiteral("unknown field '%1'").arg(name));
    return value(i);
}

QVariant MemoryRowSource::value(int index) const
{
    if (eof() || index < 0)
        return {};
    const QVariantList &row = m_rows[size_t(m_cursor)];
    // A row may be shorter than the field list.
    return index < row.size() ? row[index] : QVariant();
}

} // namespace ded::engine
