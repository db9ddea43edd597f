// A report fed by an open database query (SQLite in memory).
#include "MapPages.h"
#include "engine/Fixture.h"

#include "db/Database.h"
#include "db/Query.h"
#include "maps/QueryRowSource.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace ded::engine;
using namespace enginetest;
using ded::maps::QueryRowSource;

TEST(QueryPipeline, GroupsAndSumsComeFromTheQueryRows)
{
    ded::test::ensureGuiApplication();
    sqlite3 *lite = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &lite), SQLITE_OK);
    {
        ded::db::Database db(QString::fromLatin1(ded::db::kDataBase));
        db.attachHandle({ded::db::Engine::Sqlite, lite});
        ded::db::Query q;
        q.setSql(QStringList{"SELECT 'A' AS g, 'A1' AS n, 1.5 AS v, NULL AS m", "UNION ALL SELECT 'A', 'A2', 2.5, 'x'",
                             "UNION ALL SELECT 'B', 'B1', 10, NULL", "ORDER BY 1, 2"});
        q.open();

        auto report = parseTemplate(QString::fromUtf8(kSmallReport), "small");
        QueryRowSource rows(q);
        report->setPipeline(&rows);
        const Document doc = generate(*report);
        EXPECT_EQ(find(doc, "A").size(), 1u);
        EXPECT_EQ(find(doc, "B").size(), 1u);
        EXPECT_EQ(find(doc, "4,00").size(), 1u);  // group A
        EXPECT_EQ(find(doc, "14,00").size(), 1u); // report
        EXPECT_EQ(find(doc, "A2").size(), 2u);    // detail and group A's footer

        // A field the query does not return is an error naming the component.
        q.close();
        q.setSql("SELECT 'A' AS g, 'A1' AS n, 1 AS v");
        q.open();
        EXPECT_THROW(generate(*report), EngineError);
    }
    sqlite3_close(lite);
}

// The maps library carries the map templates and no sample made for tools
// and tests.
TEST(BuiltInTemplates, OnlyTheProductsTemplates)
{
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/templates/ppRelAbate.report")));
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/templates/sample.report")));
}
