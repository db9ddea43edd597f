/*
 * Forwards row-source calls to the referenced query and keeps no position of its own, so moving
 * through the rows here moves the cursor for whoever else uses that query.
 */
#include "QueryRowSource.h"

namespace ded::maps {

QStringList QueryRowSource::fieldNames() const
{
    QStringList out;
    for (int i = 0; i < m_query.fieldCount(); ++i)
        out << m_query.fieldName(i);
    return out;
}

int QueryRowSource::fieldIndex(const QString &name) const
{
    return m_query.fieldIndex(name);
}
void QueryRowSource::first()
{
    m_query.first();
}
void QueryRowSource::next()
{
    m_query.next();
}
bool QueryRowSource::eof() const
{
    return m_query.eof();
}
QVariant QueryRowSource::value(int index) const
{
    return m_query.value(index);
}

} // namespace ded::maps
