/*
 * Turns numbers, dates and text into display strings with Brazilian separators. formatValue picks
 * the route: a date format goes to formatDateTime, a numeric one to formatNumber, and whatever
 * fits neither falls back to plain text. formatNumber takes the parsed sections from a per-thread
 * cache, chooses one by sign, and lets roundDigits settle the digits before applyPattern adds
 * separators and literal text. Rounding works on decimal digit strings, and the zero test uses the
 * same routine as the printing, so the two agree.
 */
#include "DisplayFormat.h"

#include <QRegularExpression>
#include <cmath>
#include <vector>

namespace ded::engine {

namespace {

// Splits on ';' outside quotes.
QStringList splitSections(const QString &format)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            // Quotes stay in the section, because parsePattern still needs them to tell literal
            // text from digit marks.
            cur += c;
            if (c == quote)
                quote = QChar();
        } else if (c == '"' || c == '\'') {
            quote = c;
            cur += c;
        } else if (c == ';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last section is added even when empty, so the list has at least one entry and "0.00;"
    // gives two.
    out << cur;
    return out;
}

// Drops the enclosing quotes and keeps what they hold, including a quote of the other kind. An
// unclosed quote runs to the end.
QString unquote(const QString &s)
{
    QString out;
    QChar quote;
    for (QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

// One parsed section. "#,##0.00#" gives minInt 1, thousands on, minDec 2 and maxDec 3. Without
// digit marks, prefix holds the whole literal text.
struct NumberPattern {
    QString prefix, suffix;
    bool hasDigits = false;
    int minInt = 0; // '0' before the decimal point
    bool thousands = false;
    int minDec = 0, maxDec = 0;
};

// Works in two passes: the first finds the span from the first to the last digit mark outside
// quotes, the second counts the marks within it. Text before the span becomes the prefix, text
// after it the suffix.
NumberPattern parsePattern(const QString &section)
{
    NumberPattern p;
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        // A comma counts only once a digit mark has been seen, so one in the leading text stays in
        // the prefix.
        if (c == '0' || c == '#' || c == '.' || (c == ',' && first >= 0)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        p.prefix = unquote(section);
        return p;
    }
    p.hasDigits = true;
    p.prefix = unquote(section.left(first));
    p.suffix = unquote(section.mid(last + 1));
    bool afterPoint = false;
    for (int i = first; i <= last; ++i) {
        QChar c = section[i];
        if (c == '.') {
            afterPoint = true;
        } else if (c == ',') {
            // Only a comma before the decimal point turns grouping on.
            if (!afterPoint)
                p.thousands = true;
        } else if (c == '0') {
            if (afterPoint) {
                ++p.minDec;
                ++p.maxDec;
            } else
                ++p.minInt;
        } else if (c == '#') {
            if (afterPoint)
                ++p.maxDec;
        }
    }
    return p;
}

// Rounds |value| half away from zero to `decimals` places, working on the
// value's 15 significant digits so that binary noise (2.0005 stored as
// 2.000499...) does not decide the rounding. Returns integer and fraction
// digits.
void roundDigits(double value, int decimals, QString *intPart, QString *fracPart)
{
    value = std::fabs(value);
    // Non-finite values have no exponent form to take apart below, so they share the path of zero.
    if (value == 0 || !std::isfinite(value)) {
        *intPart = QStringLiteral("0");
        *fracPart = QString(decimals, '0');
        return;
    }
    // "d.dddddddddddddde±x"
    const QString e = QString::number(value, 'e', 14);
    // 1234.5 gives "1.23450000000000e+03": digits "123450000000000", exponent 3, and so the point
    // after position 4.
    const int ePos = e.indexOf('e');
    QString digits = e.left(ePos);
    digits.remove('.');
    const int exp10 = e.mid(ePos + 1).toInt();
    // Digit string with the decimal point after position pointPos.
    int pointPos = exp10 + 1;
    // Below 1 the missing zeros go in front: 0.05 has exponent -2 and pointPos -1, so two zeros
    // are added and the digits read "005..." with the point after the first.
    if (pointPos <= 0) {
        digits = QString(1 - pointPos, '0') + digits;
        pointPos = 1;
    }
    // Ensures that the digit deciding the rounding exists, since it is indexed directly below.
    if (digits.size() < pointPos + decimals + 1)
        digits += QString(pointPos + decimals + 1 - digits.size(), '0');
    // Keep pointPos + decimals digits, round on the next one.
    QString kept = digits.left(pointPos + decimals);
    // 2.0005 to three decimals keeps "2000" and sees '5' next, which gives 2.001.
    const bool up = digits[pointPos + decimals] >= '5';
    if (up) {
        // Carries leftwards through the nines. 9.996 to two decimals keeps "999", which becomes
        // "000"; the carry runs off the front, so a '1' is prepended and the point moves right,
        // giving "10" and "00".
        int i = kept.size() - 1;
        for (; i >= 0; --i) {
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            kept.prepend('1');
            ++pointPos;
        }
    }
    QString ip = kept.left(pointPos);
    while (ip.size() > 1 && ip[0] == '0')
        ip.remove(0, 1);
    if (ip.isEmpty())
        ip = QStringLiteral("0");
    *intPart = ip;
    *fracPart = kept.mid(pointPos);
}

// Takes no account of sign; formatNumber adds any '-' itself. 1234.5 under "#,##0.00" yields
// "1234" and "50", then "1.234,50".
QString applyPattern(const NumberPattern &p, double absValue)
{
    if (!p.hasDigits)
        return p.prefix;
    QString ip, fp;
    roundDigits(absValue, p.maxDec, &ip, &fp);
    // Drops optional trailing zeros down to the required count: 1.5 under "0.0##" goes from "500"
    // to "5".
    while (fp.size() > p.minDec && fp.endsWith('0'))
        fp.chop(1);
    // Without a required integer digit a lone zero vanishes, so 0.5 under "#.00" prints ",50".
    if (ip == QLatin1String("0") && p.minInt == 0)
        ip.clear();
    if (ip.size() < p.minInt)
        ip = QString(p.minInt - ip.size(), '0') + ip;
    if (p.thousands && ip.size() > 3) {
        QString g;
        const int n = ip.size();
        for (int i = 0; i < n; ++i) {
            // A dot goes in wherever a multiple of three digits remains: with seven digits, before
            // indexes 1 and 4, as in "1.234.567".
            if (i > 0 && (n - i) % 3 == 0)
                g += '.';
            g += ip[i];
        }
        ip = g;
    }
    QString out = p.prefix + ip;
    if (!fp.isEmpty())
        out += ',' + fp;
    return out + p.suffix;
}

// Rounds as applyPattern does, so -0.004 counts as zero under "0.00" but not under "0.000". A
// section without digit marks has no decimals to round to, so only an exact zero counts.
bool isZeroAfterRounding(const NumberPattern &p, double v)
{
    if (!p.hasDigits)
        return v == 0;
    QString ip, fp;
    roundDigits(v, p.maxDec, &ip, &fp);
    if (ip != QLatin1String("0"))
        return false;
    for (QChar c : fp)
        if (c != '0')
            return false;
    return true;
}

// Parsed sections of the last formats used (reports use a handful).
struct ParsedFormat {
    QString format;
    NumberPattern sections[3];
    int count = 0;
    bool hasNeg = false, hasZero = false;
};

// The reference lasts only until the next call on the same thread, which may clear the cache or
// make the vector reallocate.
const ParsedFormat &parsed(const QString &format)
{
    // One cache per thread, so no lock is needed.
    static thread_local std::vector<ParsedFormat> cache;
    for (const ParsedFormat &f : cache)
        if (f.format == format)
            return f;
    if (cache.size() > 32)
        cache.clear();
    ParsedFormat f;
    f.format = format;
    const QStringList sections = splitSections(format);
    // Sections after the third are ignored.
    f.count = int(std::min<qsizetype>(3, sections.size()));
    for (int i = 0; i < f.count; ++i)
        f.sections[i] = parsePattern(sections[i]);
    // An empty section counts as absent: "0.00;;" prints negatives through the positive section
    // with a '-'.
    f.hasNeg = sections.size() > 1 && !sections[1].isEmpty();
    f.hasZero = sections.size() > 2 && !sections[2].isEmpty();
    cache.push_back(std::move(f));
    return cache.back();
}

// A '0' or '#' outside quotes settles it as a number format, whatever letters stand around it;
// otherwise one date letter is enough.
bool isDateFormat(const QString &format)
{
    QChar quote;
    bool dateLetters = false;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (c == '0' || c == '#')
            return false;
        const QChar l = c.toLower();
        if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 'n' || l == 's')
            dateLetters = true;
    }
    return dateLetters;
}

// Groups 1 to 3 hold the date, 4 to 6 the time and 7 the fraction. Everything after the day is
// optional, as are the seconds and the fraction.
const QRegularExpression &isoDateRe()
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,6}))?)?)?$"));
    return re;
}

QString pad2(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QChar('0'));
}

} // namespace

QString formatNumber(double value, const QString &format)
{
    if (format.isEmpty())
        return formatPlain(value);
    const ParsedFormat &f = parsed(format);
    const bool negative = value < 0;
    // The section is chosen before the zero test because its own decimals decide whether the value
    // rounds to zero.
    const int chosen = (negative && f.hasNeg) ? 1 : 0;
    const NumberPattern &pat = f.sections[chosen];
    if (isZeroAfterRounding(pat, value)) {
        if (f.hasZero)
            return applyPattern(f.sections[2], 0);
        return applyPattern(f.sections[0], 0);
    }
    QString out = applyPattern(pat, std::fabs(value));
    // The sign goes before the literal prefix too: -5 under "'R$ '0.00" prints "-R$ 5,00".
    if (negative && chosen == 0)
        out.prepend('-');
    return out;
}

QString formatDateTime(const QDateTime &value, const QString &format)
{
    if (!value.isValid())
        return QString();
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    // Tells minutes from months. Separators and quoted text leave it set, so "hh:mm" reads mm as
    // minutes, while another date letter clears it; in "dd/mm/yyyy hh:mm" the first mm is the
    // month.
    bool lastWasHour = false;
    const int n = format.size();
    for (int i = 0; i < n;) {
        const QChar c = format[i];
        if (c == '"' || c == '\'') {
            int j = format.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the format as literal text and ends the loop.
            if (j < 0)
                j = n;
            out += format.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        const QChar l = c.toLower();
        // Runs ignore case, so "DD" works like "dd".
        int run = 1;
        while (i + run < n && format[i + run].toLower() == l)
            ++run;
        switch (l.unicode()) {
        case 'd':
            out += run >= 2 ? pad2(d.day()) : QString::number(d.day());
            lastWasHour = false;
            break;
        case 'm':
            if (lastWasHour)
                out += run >= 2 ? pad2(t.minute()) : QString::number(t.minute());
            else
                out += run >= 2 ? pad2(d.month()) : QString::number(d.month());
            lastWasHour = false;
            break;
        case 'y':
            // One or two letters give the two-digit year, three or more the full one.
            out += run <= 2 ? pad2(d.year() % 100) : QString::number(d.year());
            lastWasHour = false;
            break;
        case 'h':
            out += run >= 2 ? pad2(t.hour()) : QString::number(t.hour());
            lastWasHour = true;
            break;
        case 'n':
            out += run >= 2 ? pad2(t.minute()) : QString::number(t.minute());
            lastWasHour = false;
            break;
        case 's':
            out += run >= 2 ? pad2(t.second()) : QString::number(t.second());
            lastWasHour = false;
            break;
        case 'z':
            // Milliseconds take three digits whatever the length of the run.
            out += QStringLiteral("%1").arg(t.msec(), 3, 10, QChar('0'));
            break;
        default:
            out += QString(run, c);
            break;
        }
        i += run;
    }
    return out;
}

bool asDateTime(const QVariant &value, QDateTime *out)
{
    switch (value.typeId()) {
    // Dates are calendar values: never built on the local clock, where some
    // daylight-saving days have no midnight (the QDateTime would be invalid).
    case QMetaType::QDate:
        *out = QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
        return value.toDate().isValid();
    case QMetaType::QDateTime:
        *out = value.toDateTime();
        return out->isValid();
    case QMetaType::QString: {
        const QString s = value.toString();
        // A cheap test that spares ordinary text the regular expression.
        if (s.size() < 10 || s[4] != '-' || s[7] != '-' || !s[0].isDigit())
            return false;
        const auto m = isoDateRe().match(s);
        if (!m.hasMatch())
            return false;
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        int ms = 0;
        // The fraction is padded on the right, then cut to milliseconds: "5" becomes 500 and
        // "123456" becomes 123.
        if (!m.captured(7).isEmpty())
            ms = (m.captured(7) + "00").left(3).toInt();
        // Groups that did not take part convert to 0, so a bare date gets midnight.
        const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
        // Well-formed but impossible dates, such as 2025-02-30, are refused and stay text.
        if (!d.isValid() || !t.isValid())
            return false;
        *out = QDateTime(d, t, Qt::UTC);
        return true;
    }
    default:
        return false;
    }
}

QString formatPlain(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        // Whole values go through an integer so that no exponent or "-0" appears; below 1e15 they
        // fit qint64.
        if (std::fabs(v) < 1e15 && v == std::floor(v))
            return QString::number(qint64(v));
        // Fifteen digits hide binary noise: 0.1 + 0.2 prints "0,3".
        QString s = QString::number(v, 'g', 15);
        s.replace('.', ',');
        return s;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        break;
    }
    QDateTime dt;
    if (asDateTime(value, &dt)) {
        // Midnight stands for "no time", so a moment at exactly 00:00:00 also prints as a bare
        // date.
        if (dt.time() == QTime(0, 0))
            return formatDateTime(dt, QStringLiteral("dd/mm/yyyy"));
        return formatDateTime(dt, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    }
    return value.toString();
}

QString formatValue(const QVariant &value, const QString &format)
{
    if (format.isEmpty() || value.isNull() || !value.isValid())
        return formatPlain(value);
    if (isDateFormat(format)) {
        QDateTime dt;
        if (asDateTime(value, &dt))
            return formatDateTime(dt, format);
        // A value that is no date prints as it stands under a date format.
        return value.toString();
    }
    bool ok = false;
    double v = 0;
    // The text must use a decimal point: "1,5" does not convert and is printed unchanged.
    if (value.typeId() == QMetaType::QString)
        v = value.toString().trimmed().toDouble(&ok);
    else if (value.canConvert<double>())
        v = value.toDouble(&ok);
    if (ok)
        return formatNumber(v, format);
    // ISO date text under a number format ends here too, so "2025-03-01" prints "01/03/2025".
    return formatPlain(value);
}

// A bool is not counted as a number, though formatPlain prints it as 1 or 0.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace ded::engine
