/*
 * Builds the order column from the field name and leaves the rewriting to the db helper.
 */
#include "forms/Forms5.h"

#include "db/SqlMarkers.h"

namespace ded {

QStringList rewriteOrderBy(const QStringList &sql, const QString &fieldName)
{
    return db::replaceOrderBy(sql, db::orderByColumn(fieldName), {db::kWhereMarker});
}

} // namespace ded
