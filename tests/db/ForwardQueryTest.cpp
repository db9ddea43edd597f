// Forward-only queries: rows read as they are asked for, on both engines.
#include "DbFixture.h"

#include "db/Query.h"

using namespace ded::db;
using ded::test::DbTest;

namespace {

class ForwardQueryTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        attach();
        native->exec(
            "INSERT INTO kelmo.evento (id, quando, valor, nome) VALUES "
            "(1, '2026-11-29 23:59:59', 1.5, 'um'),"
            "(2, '2026-11-30 00:00:00', 2.25, 'dois'),"
            "(3, NULL, NULL, NULL),"
            "(4, '2026-12-01 00:00:00', 4, 'quatro'),"
            "(5, '2026-12-02 00:00:00', 5, 'cinco')");
    }

    // Every row's values as text, walked from first().
    static QStringList walk(Query &q) {
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row << q.value(i).toString() + QLatin1Char('/') + QString::number(q.value(i).typeId());
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_P(ForwardQueryTest, SameRowsAndValuesAsBuffered) {
    const QString sql = "select id, quando, valor, nome from kelmo.evento where id >= :desde order by id";
    for (const int desde : {1, 3, 9}) {
        SCOPED_TRACE(desde);
        Query buffered, forward;
        buffered.setSql(sql);
        forward.setSql(sql);
        forward.setFetchMode(FetchMode::Forward);
        for (Query *q : {&buffered, &forward}) {
            q->setInteger("desde", desde);
            q->open();
        }
        EXPECT_EQ(forward.isEmpty(), buffered.isEmpty());
        // Field names are known without any row.
        ASSERT_EQ(forward.fieldCount(), 4);
        EXPECT_EQ(forward.fieldName(3).toLower(), "nome");
        EXPECT_EQ(walk(forward), walk(buffered));
        EXPECT_TRUE(forward.eof());
        EXPECT_THROW(forward.value(0), DbError);   // no current record past the end
        EXPECT_THROW(forward.recordCount(), DbError);
    }
}

// The report's header queries and the stock step run statements on the same
// connection while a map's rows are being read, and several maps' rows stay
// open together.
TEST_P(ForwardQueryTest, OtherStatementsRunBetweenTheRows) {
    Query a, b;
    a.setSql("select id from kelmo.evento order by id");
    b.setSql("select nome from kelmo.evento where nome is not null order by id desc");
    for (Query *q : {&a, &b}) {
        q->setFetchMode(FetchMode::Forward);
        q->open();
    }
    QStringList seen;
    for (; !a.eof(); a.next()) {
        Query other;
        other.setSql("select count(*) n from kelmo.evento where id <= :id");
        other.setInteger("id", a.asInteger("id"));
        other.open();
        seen << QString::number(a.asInteger("id")) + "=" + QString::number(other.asInteger("n"));
        if (!b.eof()) {
            seen << b.asString("nome");
            b.next();
        }
    }
    EXPECT_EQ(seen, QStringList({"1=1", "cinco", "2=2", "quatro", "3=3", "dois", "4=4", "um", "5=5"}));

    // Closing the connection's datasets ends an unfinished walk.
    a.first();
    database->closeDatasets();
    EXPECT_FALSE(a.isOpen());
    EXPECT_TRUE(a.eof());
}

// A second walk runs the statement again, with the values bound when it was
// opened, and sees rows written since.
TEST_P(ForwardQueryTest, FirstAfterAWalkRunsTheStatementAgain) {
    Query q;
    q.setSql("select id from kelmo.evento where id <= :ate order by id");
    q.setFetchMode(FetchMode::Forward);
    q.setInteger("ate", 2);
    q.open();
    EXPECT_EQ(q.asInteger("id"), 1);
    q.first();                        // nothing read yet: no second run
    q.next();
    EXPECT_EQ(q.recNo(), 1);
    q.setInteger("ate", 5);           // a value bound after open() waits for the next open()
    native->exec("INSERT INTO kelmo.evento (id, nome) VALUES (0, 'zero')");
    std::vector<qint64> ids;
    for (q.first(); !q.eof(); q.next())
        ids.push_back(q.asInteger("id"));
    EXPECT_EQ(ids, (std::vector<qint64>{0, 1, 2}));
    q.moveTo(1);
    EXPECT_EQ(q.asInteger("id"), 1);
    EXPECT_THROW(q.moveTo(4), DbError);
}

// An error of the statement that arrives after some rows were read reaches
// the reader as an error, never as the end of the rows; also inside a
// transaction of the host's, where PostgreSQL computes the rows as they are
// fetched.
TEST_P(ForwardQueryTest, AnErrorAmongTheRowsIsThrown) {
    for (const bool hostTransaction : {false, true}) {
        SCOPED_TRACE(hostTransaction);
        if (hostTransaction)
            native->exec("BEGIN");
        Query q;
        // SQLite raises integer overflow at run time on abs() of the least
        // integer; PostgreSQL raises division by zero.
        q.setSql(native->engine() == ded::test::Engine::Sqlite
                     ? "select id, case when id = 4 then abs(-9223372036854775807 - 1) else 0 end x "
                       "from kelmo.evento order by id"
                     : "select id, 1 / (id - 4) x from kelmo.evento order by id");
        q.setFetchMode(FetchMode::Forward);
        int read = 0;
        EXPECT_THROW({
            q.open();
            for (; !q.eof(); q.next())
                ++read;
        }, DbError);
        EXPECT_LT(read, 4);
        if (q.isOpen()) {
            EXPECT_TRUE(q.eof());
            EXPECT_THROW(q.value(0), DbError);
        }
        q.close();
        if (hostTransaction)
            native->exec("ROLLBACK");
    }
}

// The rows are read inside a transaction the host has open without ending
// it: what the host rolls back is gone.
TEST_P(ForwardQueryTest, TheHostsTransactionStaysTheHosts) {
    native->exec("BEGIN");
    native->exec("INSERT INTO kelmo.evento (id, nome) VALUES (6, 'seis')");
    Query q;
    q.setSql("select id from kelmo.evento where id >= :desde order by id");
    q.setFetchMode(FetchMode::Forward);
    q.setInteger("desde", 5);
    q.open();
    std::vector<qint64> ids;
    for (; !q.eof(); q.next())
        ids.push_back(q.asInteger("id"));
    EXPECT_EQ(ids, (std::vector<qint64>{5, 6}));
    q.close();
    native->exec("ROLLBACK");
    EXPECT_EQ(native->scalar("select count(*) from kelmo.evento"), "5");
}

INSTANTIATE_TEST_SUITE_P(Engines, ForwardQueryTest, ded::test::bothEngines(),
                         ded::test::engineName);

} // namespace
