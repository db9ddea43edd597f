#pragma once
// Reads back an XLSX file (unzip -p and Qt's XML reader): cells by reference
// with their shown value and number format, bold header cells, the sheet
// names, the frozen pane and the column widths.
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

#include <map>
#include <vector>

namespace ded::test {

// An XLSX file read back: cells by reference with their text and number
// format, the sheet names, the frozen pane and the column widths.
struct Sheet {
    struct Cell {
        QString value;
        QString format;
        bool bold = false;
    };
    std::map<QString, Cell> cells;
    QStringList sheetNames;
    QString pane; // ySplit of the frozen pane
    std::vector<double> widths;
};

inline QByteArray unzip(const QString &file, const QString &member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

// sheetNo: the worksheet to read, 1 for the first.
inline Sheet readXlsx(const QString &file, int sheetNo = 1)
{
    Sheet sheet;
    QStringList shared;
    QXmlStreamReader ss(unzip(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!ss.atEnd())
        if (ss.readNext() == QXmlStreamReader::StartElement && ss.name() == QLatin1String("t"))
            shared << ss.readElementText();

    std::map<QString, QString> numFmts{{"0", ""}, {"14", "m/d/yyyy"}};
    std::vector<bool> fontBold;
    std::vector<std::pair<QString, int>> xfs; // numFmtId, fontId
    QXmlStreamReader st(unzip(file, QStringLiteral("xl/styles.xml")));
    bool inXfs = false;
    while (!st.atEnd()) {
        const auto t = st.readNext();
        if (t == QXmlStreamReader::EndElement && st.name() == QLatin1String("cellXfs"))
            inXfs = false;
        if (t != QXmlStreamReader::StartElement)
            continue;
        const auto a = st.attributes();
        if (st.name() == QLatin1String("numFmt"))
            numFmts[a.value("numFmtId").toString()] = a.value("formatCode").toString();
        else if (st.name() == QLatin1String("font"))
            fontBold.push_back(false);
        else if (st.name() == QLatin1String("b") && !fontBold.empty())
            fontBold.back() = true;
        else if (st.name() == QLatin1String("cellXfs"))
            inXfs = true;
        else if (inXfs && st.name() == QLatin1String("xf"))
            xfs.emplace_back(a.value("numFmtId").toString(), a.value("fontId").toInt());
    }

    QXmlStreamReader ws(unzip(file, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheetNo)));
    QString ref, type;
    int style = 0;
    while (!ws.atEnd()) {
        if (ws.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = ws.attributes();
        if (ws.name() == QLatin1String("pane")) {
            if (a.value("state") == QLatin1String("frozen"))
                sheet.pane = a.value("ySplit").toString();
        } else if (ws.name() == QLatin1String("col")) {
            sheet.widths.push_back(a.value("width").toDouble());
        } else if (ws.name() == QLatin1String("c")) {
            ref = a.value("r").toString();
            type = a.value("t").toString();
            style = a.value("s").toInt();
            Sheet::Cell &cell = sheet.cells[ref];
            if (style < int(xfs.size())) {
                cell.format = numFmts[xfs[style].first];
                cell.bold = xfs[style].second < int(fontBold.size()) && fontBold[xfs[style].second];
            }
        } else if (ws.name() == QLatin1String("v")) {
            const QString v = ws.readElementText();
            sheet.cells[ref].value = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        }
    }
    QXmlStreamReader wb(unzip(file, QStringLiteral("xl/workbook.xml")));
    while (!wb.atEnd())
        if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == QLatin1String("sheet"))
            sheet.sheetNames << wb.attributes().value("name").toString();
    return sheet;
}

} // namespace ded::test
