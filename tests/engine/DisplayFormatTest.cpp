/*
 * Checks how numbers, dates and untyped values are turned into text with Brazilian separators. Two
 * parameterized suites run tables of value, format and expected text through formatNumber and
 * formatDateTime. Plain tests cover formatPlain, which gets no format, and formatValue, which
 * picks the number or date rules from the value it is given. The last test changes the time zone
 * of the whole process and puts it back before it ends.
 */
#include "engine/DisplayFormat.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <ctime>

using namespace ded::engine;

namespace {

struct NumberCase {
    double value;
    const char *format;
    const char *expected;
};

// The fixture holds no state; a row added to the table below becomes a test of its own.
class NumberFormat : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormat, PrintsWithBrazilianSeparators)
{
    const NumberCase &c = GetParam();
    EXPECT_EQ(formatNumber(c.value, QString::fromUtf8(c.format)).toStdString(), c.expected)
        << c.value << " with " << c.format;
}

// The sections are split by ';', positive first and negative second. In the format, ',' asks for
// grouping and '.' marks the decimals, but the output swaps them: 1234.5 prints as "1.234,500".
// The negative section writes its own minus sign.
const char *kWeight = "#,0.000;-#,0.000";

// The section is chosen after rounding: 0.001 with two decimals becomes 0.00 and prints "zero",
// and -0.0004 with three decimals loses its sign. '0' forces a digit and '#' drops it, so 0.5 with
// "#.##" gives ",5" and 0 with "#" gives an empty string.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberFormat,
    ::testing::Values(NumberCase{1234.5, kWeight, "1.234,500"}, NumberCase{-1234.5, kWeight, "-1.234,500"},
                      NumberCase{0, kWeight, "0,000"}, NumberCase{0.4, kWeight, "0,400"},
                      NumberCase{1234567890.125, kWeight, "1.234.567.890,125"},
                      NumberCase{999.9996, kWeight, "1.000,000"},   // carry into a new group
                      NumberCase{-0.0004, kWeight, "0,000"},        // rounds to zero: no minus sign
                      NumberCase{0.0005, kWeight, "0,001"},         // halves round away from zero
                      NumberCase{2.0005, "0.000", "2,001"},         // binary 2.000499.. still rounds up
                      NumberCase{-1234.5, "#,0.000", "-1.234,500"}, // no negative section: leading minus
                      NumberCase{5, "0.00;(0.00);zero", "5,00"}, NumberCase{-5, "0.00;(0.00);zero", "(5,00)"},
                      NumberCase{0.001, "0.00;(0.00);zero", "zero"}, // zero after rounding takes the zero section
                      NumberCase{-5, "0.00;;zero", "-5,00"},         // empty negative section
                      NumberCase{0.5, "#.##", ",5"}, NumberCase{0, "#", ""}, NumberCase{12, "000", "012"},
                      NumberCase{1234, "#,##0 kg", "1.234 kg"}, NumberCase{10, "R$ #,0.00", "R$ 10,00"},
                      NumberCase{1.5, "0.0 'kg;x'", "1,5 kg;x"}, // quoted ';' is not a section break
                      NumberCase{1.25, "0.0#", "1,25"}, NumberCase{1.2, "0.0#", "1,2"},
                      NumberCase{123456, "0", "123456"}));

struct DateCase {
    QDateTime value;
    const char *format;
    const char *expected;
};

class DateFormat : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateFormat, Prints)
{
    const DateCase &c = GetParam();
    EXPECT_EQ(formatDateTime(c.value, QString::fromUtf8(c.format)).toStdString(), c.expected);
}

// Day, month, minute and second have one digit and differ from one another, so lost padding or a
// month printed for minutes would show.
const QDateTime kWhen(QDate(2025, 3, 1), QTime(14, 5, 9));

INSTANTIATE_TEST_SUITE_P(Table, DateFormat,
                         ::testing::Values(DateCase{kWhen, "dd/mm/yyyy", "01/03/2025"},
                                           DateCase{kWhen, "dd/mm/yyyy hh:mm:ss",
                                                    "01/03/2025 14:05:09"}, // mm after hh is minutes
                                           DateCase{kWhen, "d/m/yy", "1/3/25"}, DateCase{kWhen, "hh:nn", "14:05"},
                                           DateCase{kWhen, "'Dia' dd", "Dia 01"}));

TEST(PlainValue, NumbersDatesAndText)
{
    // Without a format, a whole number loses its decimals, a time of exactly midnight is left out,
    // and fractions of a second are dropped. Text that reads as an ISO date is printed as a date;
    // other text passes unchanged.
    struct {
        QVariant v;
        const char *expected;
    } cases[] = {
        {QVariant(12.0), "12"},
        {QVariant(12.5), "12,5"},
        {QVariant(qlonglong(-7)), "-7"},
        {QVariant(QDate(2025, 3, 1)), "01/03/2025"},
        {QVariant(QDateTime(QDate(2025, 3, 1), QTime(0, 0))), "01/03/2025"},
        {QVariant(QDateTime(QDate(2025, 3, 1), QTime(10, 11, 12))), "01/03/2025 10:11:12"},
        {QVariant(QStringLiteral("2025-03-01 00:00:00")), "01/03/2025"}, // SQLite date text
        {QVariant(QStringLiteral("2025-03-01 10:11:12.500")), "01/03/2025 10:11:12"},
        {QVariant(QStringLiteral("SÃO PAULO")), "SÃO PAULO"},
        {QVariant(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatPlain(c.v).toStdString(), c.expected) << c.v.toString().toStdString();
}

TEST(FormattedValue, FormatFollowsTheValueKind)
{
    // Text is tried as a number or date to suit the format; "abc" is neither and comes back as it
    // is.
    EXPECT_EQ(formatValue(QStringLiteral("1234.5"), kWeight), QStringLiteral("1.234,500")); // numeric text
    EXPECT_EQ(formatValue(QVariant(), kWeight), QString());                                 // null prints nothing
    EXPECT_EQ(formatValue(QStringLiteral("2025-03-01"), "dd/mm/yyyy"), QStringLiteral("01/03/2025"));
    EXPECT_EQ(formatValue(QStringLiteral("abc"), kWeight), QStringLiteral("abc"));
}

// A day without a local midnight (São Paulo, 4 Nov 2018) prints like any
// other: dates are printed as the calendar values they are.
TEST(PlainValue, DaylightSavingDayPrintsInItsZone)
{
    const QByteArray old = qgetenv("TZ");
    // Tells an unset variable from one set to an empty string, so that the right state can be
    // restored.
    const bool had = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "America/Sao_Paulo");
    // The C library picks up the changed TZ variable through this call.
    tzset();
    // Clocks went from 00:00 straight to 01:00 that day, so this time does not exist in the zone.
    // An EXPECT is used rather than an ASSERT, which would return before the zone is restored.
    EXPECT_FALSE(QDateTime(QDate(2018, 11, 4), QTime(0, 0)).isValid()) << "the zone is not in force";
    EXPECT_EQ(formatPlain(QVariant(QDate(2018, 11, 4))), QStringLiteral("04/11/2018"));
    EXPECT_EQ(formatPlain(QVariant(QStringLiteral("2018-11-04 00:00:00"))), QStringLiteral("04/11/2018"));
    // 00:30 also lies in the skipped hour and must not be shifted to 01:30.
    EXPECT_EQ(formatValue(QVariant(QStringLiteral("2018-11-04 00:30:00")), QStringLiteral("dd/mm/yyyy hh:nn")),
              QStringLiteral("04/11/2018 00:30"));
    // Tests run later in this process would otherwise keep the São Paulo zone.
    if (had)
        qputenv("TZ", old);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace
