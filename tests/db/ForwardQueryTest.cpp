// Forward-only queries: rows read as they are asked for, on both engines.
#include "DbFixture.h"

#include "db/Query.h"

#include <algorithm>
#include <vector>

using namespace ded::db;
using ded::test::DbTest;

namespace {

class ForwardQueryTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        attach();
        native->exec("INSERT INTO kelmo.evento (id, quando, valor, nome) VALUES "
                     "(1, '2026-11-29 23:59:59', 1.5, 'um'),"
                     "(2, '2026-11-30 00:00:00', 2.25, 'dois'),"
                     "(3, NULL, NULL, NULL),"
                     "(4, '2026-12-01 00:00:00', 4, 'quatro'),"
                     "(5, '2026-12-02 00:00:00', 5, 'cinco')");
    }

    // Every row's values as text, walked from first().
    static QStringList walk(Query &q)
    {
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

TEST_P(ForwardQueryTest, SameRowsAndValuesAsBuffered)
{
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
        EXPECT_THROW(forward.value(0), DbError); // no current record past the end
        EXPECT_THROW(forward.recordCount(), DbError);
    }
}

// The report's header queries and the stock step run statements on the same
// connection while a map's rows are being read, and several maps' rows stay
// open together.
TEST_P(ForwardQueryTest, OtherStatementsRunBetweenTheRows)
{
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
TEST_P(ForwardQueryTest, FirstAfterAWalkRunsTheStatementAgain)
{
    Query q;
    q.setSql("select id from kelmo.evento where id <= :ate order by id");
    q.setFetchMode(FetchMode::Forward);
    q.setInteger("ate", 2);
    q.open();
    EXPECT_EQ(q.asInteger("id"), 1);
    q.first(); // nothing read yet: no second run
    q.next();
    EXPECT_EQ(q.recNo(), 1);
    q.setInteger("ate", 5); // a value bound after open() waits for the next open()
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
TEST_P(ForwardQueryTest, AnErrorAmongTheRowsIsThrown)
{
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
        EXPECT_THROW(
            {
                q.open();
                for (; !q.eof(); q.next())
                    ++read;
            },
            DbError);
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
TEST_P(ForwardQueryTest, TheHostsTransactionStaysTheHosts)
{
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

INSTANTIATE_TEST_SUITE_P(Engines, ForwardQueryTest, ded::test::bothEngines(), ded::test::engineName);

// Rows read in batches (a PostgreSQL cursor fetches 2,000 rows at a time):
// enough rows that several batches pass while the caller reads and runs
// other statements.
class BatchedRowsTest : public DbTest {
protected:
    static constexpr int kRows = 5000;

    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        attach();
        native->exec(
            native->engine() == ded::test::Engine::Sqlite
                ? QStringLiteral("INSERT INTO kelmo.evento (id, valor, nome) "
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "SELECT i, i * 0.5, 'n' || i FROM n")
                      .arg(kRows)
                : QStringLiteral("INSERT INTO kelmo.evento (id, valor, nome) "
                                 "SELECT i, i * 0.5, 'n' || i FROM generate_series(1, %1) i")
                      .arg(kRows));
    }

    static void openForward(Query &q, const QString &sql)
    {
        q.setSql(sql);
        q.setFetchMode(FetchMode::Forward);
        q.open();
    }

    static QString count(const QString &where)
    {
        Query q;
        q.setSql("select count(*) n from kelmo.evento where " + where);
        q.open();
        return q.asString("n");
    }
};

// Other statements run between the rows at every batch boundary, and two
// cursors are read in turn (as the stock map reads its sections): every
// statement gets its own rows, and no cursor loses or repeats a row.
TEST_P(BatchedRowsTest, OtherStatementsBetweenBatchesKeepEveryRow)
{
    Query a, b;
    openForward(a, "select id, valor, nome from kelmo.evento order by id");
    openForward(b, "select id from kelmo.evento order by id desc");
    const std::vector<int> probes{1, 31, 32, 33, 543, 544, 545, 1999, 2000, 2001, 4000, 4001, kRows};
    int expected = 1;
    int expectedB = kRows;
    for (; !a.eof(); a.next(), ++expected) {
        ASSERT_EQ(a.asInteger("id"), expected);
        ASSERT_EQ(a.asFloat("valor"), expected * 0.5);
        ASSERT_EQ(a.asString("nome"), "n" + QString::number(expected));
        if (std::find(probes.begin(), probes.end(), expected) != probes.end()) {
            SCOPED_TRACE(expected);
            EXPECT_EQ(count("id <= " + QString::number(expected)), QString::number(expected));
            // A failing statement reports its own error, not the cursor's state.
            try {
                Query bad;
                bad.setSql("select nada from kelmo.evento");
                bad.open();
                ADD_FAILURE() << "no error";
            } catch (const DbError &e) {
                EXPECT_TRUE(e.message().contains("nada")) << e.message().toStdString();
            }
        }
        if (expected % 3 == 0 && !b.eof()) {
            ASSERT_EQ(b.asInteger("id"), expectedB--);
            b.next();
        }
    }
    EXPECT_EQ(expected, kRows + 1);
    for (; !b.eof(); b.next())
        ASSERT_EQ(b.asInteger("id"), expectedB--);
    EXPECT_EQ(expectedB, 0);
}

// An error of the statement that arrives with a later batch reaches the
// reader when it gets there, after the rows before it, as a DbError with the
// engine's text. On PostgreSQL the rows of a cursor in the host's
// transaction are computed as they are fetched, so the error comes with a
// later batch.
TEST_P(BatchedRowsTest, AnErrorInALaterBatchIsThrownWhereItsRowsStart)
{
    const bool lite = native->engine() == ded::test::Engine::Sqlite;
    const int failing = 3000;
    if (!lite)
        native->exec("BEGIN");
    Query q;
    // No ORDER BY: a sort would compute every row before the first. The
    // rows come in the order they were written.
    q.setSql(lite ? QStringLiteral("select id, case when id = %1 then abs(-9223372036854775807 - 1) else 0 end x "
                                   "from kelmo.evento")
                        .arg(failing)
                  : QStringLiteral("select id, 1 / (id - %1) x from kelmo.evento").arg(failing));
    q.setFetchMode(FetchMode::Forward);
    q.open();
    int read = 0;
    QString message;
    try {
        for (; !q.eof(); q.next()) {
            ASSERT_EQ(q.asInteger("id"), read + 1);
            ++read;
        }
    } catch (const DbError &e) {
        message = e.message();
    }
    EXPECT_TRUE(message.contains(lite ? "overflow" : "division by zero")) << message.toStdString();
    // Past the first batch, never past the failing row.
    EXPECT_GT(read, 200);
    EXPECT_LT(read, failing);
    EXPECT_TRUE(q.eof());
    q.close();
    if (!lite)
        native->exec("ROLLBACK");
    EXPECT_EQ(count("id > 0"), QString::number(kRows));
}

// A walk abandoned midway, with rows not yet read, leaves the
// connection free: the host's own statements run on it (a PostgreSQL
// connection with a result not taken in refuses them; a SQLite statement not
// finalized keeps its table from being dropped), also after closing the
// connection's datasets and after going back to the first row.
TEST_P(BatchedRowsTest, AWalkAbandonedMidwayLeavesTheConnectionFree)
{
    enum class Ending { Close, CloseDatasets, FirstThenClose };
    for (const Ending ending : {Ending::Close, Ending::CloseDatasets, Ending::FirstThenClose}) {
        SCOPED_TRACE(int(ending));
        native->exec("CREATE TABLE kelmo.lido AS SELECT id FROM kelmo.evento");
        Query q;
        openForward(q, "select id from kelmo.lido order by id");
        for (int i = 0; i < 250; ++i)
            q.next();
        EXPECT_EQ(q.asInteger("id"), 251);
        switch (ending) {
        case Ending::Close:
            q.close();
            break;
        case Ending::CloseDatasets:
            database->closeDatasets();
            break;
        case Ending::FirstThenClose:
            q.first();
            EXPECT_EQ(q.asInteger("id"), 1);
            q.close();
            break;
        }
        EXPECT_FALSE(q.isOpen());
        native->exec("DROP TABLE kelmo.lido");
        EXPECT_EQ(native->scalar("select count(*) from kelmo.evento"), QString::number(kRows));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, BatchedRowsTest, ded::test::bothEngines(), ded::test::engineName);

} // namespace
