#include "shell/Module.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using ded::shell::clocksAgree;

struct ClockCase {
    const char *name;
    qint64 serverAheadSecs; // server minus local
    bool agree;
};

class ClockBoundary : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockBoundary, ThreeHoursIsTheLimitEitherWay)
{
    const ClockCase c = GetParam();
    // A local time near midnight, so that the server clock is on another day.
    const QDateTime local(QDate(2026, 11, 30), QTime(23, 30, 0));
    EXPECT_EQ(clocksAgree(local.addSecs(c.serverAheadSecs), local), c.agree) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Shell, ClockBoundary,
    ::testing::Values(ClockCase{"same", 0, true}, ClockCase{"2h59 ahead", 2 * 3600 + 59 * 60, true},
                      ClockCase{"exactly 3h ahead", 3 * 3600, true}, ClockCase{"exactly 3h behind", -3 * 3600, true},
                      ClockCase{"3h00m01s ahead", 3 * 3600 + 1, false},
                      ClockCase{"3h01 behind", -(3 * 3600 + 60), false}, ClockCase{"a day behind", -86400, false}),
    [](const auto &info) {
        std::string n = info.param.name;
        for (char &ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// The clocks are compared by the times they show: across the night a
// daylight-saving change falls in, 00:30 summer time and 03:30 winter time
// are three hours apart on the wall, four hours apart in elapsed time.
TEST(ClockCheck, WallClockTimesAcrossADaylightSavingChange)
{
    const QTimeZone zone("Europe/Berlin");
    if (!zone.isValid())
        GTEST_SKIP() << "no time zone data";
    const QDateTime local(QDate(2026, 10, 25), QTime(0, 30), zone);
    const struct {
        QTime server;
        bool agree;
    } cases[] = {
        {QTime(3, 30), true},
        {QTime(3, 31), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(clocksAgree(QDateTime(QDate(2026, 10, 25), c.server, zone), local), c.agree)
            << c.server.toString().toStdString();
}
