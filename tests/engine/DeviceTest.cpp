/*
 * Runs reports through the output devices and checks what comes out. Most tests parse a template,
 * choose a device type and call print(), then look at the PDF file, the exception or the handler
 * that was called. The screen test instead lays the report out with generate() and paints one page
 * into an image. Screen and printer handlers are static on Report, so they are shared between
 * tests and are emptied by passing {}.
 */
#include "Fixture.h"

#include "engine/Devices.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ded::engine;
using namespace enginetest;

namespace {

// Counts page objects by searching the raw bytes. The [^s] keeps "/Type /Pages", the page tree
// node, out of the count. The search works only while page objects are stored uncompressed. A file
// that cannot be opened gives -1, which matches no real count.
int pdfPageCount(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QString data = QString::fromLatin1(f.readAll());
    return int(data.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

TEST(PdfDevice, WritesEveryPageAtThePageSize)
{
    QTemporaryDir dir;
    auto report = parseTemplate(QString::fromUtf8(kSmallReport), "small");
    // Three groups of 22 mm on a 39 mm body cannot share a page, hence 3 pages.
    auto rows = rowsOf(concat(concat(group("A", 3), group("B", 3)), group("C", 3)));
    report->setPipeline(&rows);
    report->deviceType = deviceTypeFromName(QStringLiteral("pdffile"));
    report->pdfFileName = dir.filePath("out.pdf");
    report->print();
    EXPECT_EQ(pdfPageCount(report->pdfFileName), 3);
}

TEST(PdfDevice, ErrorsAreReported)
{
    auto report = parseTemplate("report r\ndetail height=4\n", "r");
    report->deviceType = DeviceType::PDFFile;
    EXPECT_THROW(report->print(), EngineError); // no file name
    report->pdfFileName = "/nonexistent-dir/x/out.pdf";
    EXPECT_THROW(report->print(), EngineError);
    report->deviceType = DeviceType::Screen;
    // An empty handler removes one that an earlier test may have installed, so the error does not
    // depend on test order.
    Report::setScreenHandler({});
    EXPECT_THROW(report->print(), EngineError); // no screen device installed
    report->deviceType = DeviceType::Printer;
    Report::setPrinterHandler({});
    EXPECT_THROW(report->print(), EngineError); // no printer device installed
    EXPECT_THROW(deviceTypeFromName("Fax"), EngineError);
}

TEST(PrinterDevice, PrintGoesToTheInstalledPrinterOnly)
{
    // The engine itself has no printer: print() hands the report to the
    // device installed by the widget side, and only for the Printer device.
    auto report = parseTemplate("report r\ndetail height=4\n", "r");
    QTemporaryDir dir;
    Report *printed = nullptr;
    // The handler holds a reference to the local variable printed, so it must be removed before
    // this test returns.
    Report::setPrinterHandler([&](Report &r) { printed = &r; });
    report->deviceType = DeviceType::PDFFile;
    report->pdfFileName = dir.filePath("out.pdf");
    report->print();
    EXPECT_EQ(printed, nullptr);
    report->deviceType = DeviceType::Printer;
    report->print();
    EXPECT_EQ(printed, report.get());
    Report::setPrinterHandler({});
}

TEST(ScreenDevice, DrawsThePageItWasGiven)
{
    // A filled shape drawn at 1 px per mm lands where the page says.
    auto r = parseTemplate("report s\npaper 100 100\nmargins 10 10 10 10\ndetail height=20\n"
                           "  shape box left=20 top=5 width=10 height=10 fill=#ff0000 no-outline\n",
                           "s");
    // The 10 mm margins are added to the shape's position: left 10 + 20 = 30, top 10 + 5 = 15.
    const Document doc = generate(*r);
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    drawPage(p, doc, doc.pages[0], 1.0);
    // Painting must be finished before the pixels are read.
    p.end();
    EXPECT_EQ(img.pixelColor(35, 20), QColor(Qt::red)); // inside (30..40, 15..25)
    EXPECT_EQ(img.pixelColor(25, 20), QColor(Qt::white));
}

} // namespace
