// Dates are calendar values: a period that starts on a day without a local
// midnight and ends on a day whose last hour happens twice (Brazil's
// daylight-saving days of 2018/2019) is bound and read back as written, on
// both engines, whatever the local time zone.
#include "DbFixture.h"

#include "db/Kelmo.h"
#include "db/Query.h"
#include "db/SqlText.h"

#include <ctime>

using namespace ded::db;
using ded::test::DbTest;

namespace {

// Runs the test in São Paulo's zone, as the plant's computers do.
class SaoPauloTime {
public:
    SaoPauloTime() : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
    }
    ~SaoPauloTime()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

const QDate kStart(2018, 11, 4); // clocks jump from 00:00 to 01:00
const QDate kEnd(2019, 2, 16);   // 23:00 to 24:00 happens twice

class CalendarTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        attach();
        native->exec("INSERT INTO kelmo.evento (id, quando, valor, nome) VALUES "
                     "(1, '2018-11-03 23:59:59', 1, 'antes'),"
                     "(2, '2018-11-04 00:30:00', 2, 'hora que o relogio pulou'),"
                     "(3, '2019-02-16 23:30:00', 3, 'hora repetida'),"
                     "(4, '2019-02-17 00:00:00', 4, 'depois')");
    }
    SaoPauloTime zone;
};

TEST_P(CalendarTest, PeriodOnDaylightSavingDaysFindsItsRows)
{
    // The zone is in force: local midnight of the first day does not exist.
    ASSERT_FALSE(QDateTime(kStart, QTime(0, 0)).isValid());

    Query q;
    q.setSql("select id, quando from kelmo.evento where quando between :ini and :fim order by id");
    q.setDate("ini", kStart);
    q.setDateTime("fim", finalDayEnd(kEnd));
    q.open();
    QStringList got;
    for (; !q.eof(); q.next())
        got << q.asString("id") + " " + q.asDateTime("quando").toString("yyyy-MM-dd HH:mm");
    EXPECT_EQ(got, (QStringList{"2 2018-11-04 00:30", "3 2019-02-16 23:30"}));

    // A local date-time handed in shows its own day and time, bound as such.
    q.setDateTime("ini", QDateTime(kStart, QTime(1, 0)));
    q.setDateTime("fim", QDateTime(kEnd, QTime(23, 59, 59)));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
}

TEST_P(CalendarTest, DateValuesWrittenAndReadAsTheyStand)
{
    Query ins;
    ins.setSql("insert into kelmo.evento (id, quando) values (:id, :quando)");
    ins.setInteger("id", 9);
    ins.setDate("quando", kStart);
    ins.execSql();
    InsereClausulaIn(1, kStart);

    Query q;
    q.setSql("select quando from kelmo.evento where id = 9");
    q.open();
    EXPECT_EQ(q.asDateTime("quando"), calendarDateTime(kStart));
    EXPECT_EQ(q.asString("quando"), "04/11/2018");
    q.setSql("select data from kelmo.clausula_in where chave = 1");
    q.open();
    EXPECT_EQ(q.asDateTime("data"), calendarDateTime(kStart));
}

INSTANTIATE_TEST_SUITE_P(Engines, CalendarTest, ded::test::bothEngines(), ded::test::engineName);

} // namespace
