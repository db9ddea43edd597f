#pragma once
// Reads back the words of a PDF with their boxes, as `pdftotext -bbox`
// reports them (positions in points from the page's top left).
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

namespace ded::test {

struct PdfWord {
    QString text;
    double xMin, yMin, xMax, yMax;
};

// Words of every page, in the order pdftotext lists them; empty when
// pdftotext is missing or fails.
inline std::vector<std::vector<PdfWord>> pdfWords(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<std::vector<PdfWord>> pages;
    static const QRegularExpression re(QStringLiteral(
        "<page |<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">([^<]*)</word>"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page")))
            pages.emplace_back();
        else if (!pages.empty())
            pages.back().push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                                    m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return pages;
}

} // namespace ded::test
