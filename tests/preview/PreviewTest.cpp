/*
 * Drives the preview window through its own widgets and key events and checks what the viewer then
 * shows. The fixture feeds rows to a report, hands the report to the viewer and shows the window,
 * which is what generates the pages; the tests then act on the page field, the zoom list or the
 * buttons and compare the viewer, the scroll bars and the page field. Tests outside the fixture
 * open the preview modally, so whatever closes it has to be on a timer before the opening call.
 * Some of them also change process-wide settings and put them back at the end.
 */
#include "forms/Preview.h"
#include "engine/Devices.h"
#include "engine/Template.h"
#include "forms/Guard.h"
#include "support/PdfWords.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ded;
using namespace ded::engine;

namespace {

// Five A4 pages of 60 rows each.
class PreviewWindow : public ::testing::Test {
protected:
    std::unique_ptr<Report> report = parseTemplate(R"(report p
fields N
detail height=4.5
  field n field=N left=0 width=30
footer height=5
  sysvar pg var=pagenumber left=100 width=20
)",
                                                   "p");
    MemoryRowSource rows;
    // Declared last so that it is destroyed first: the viewer is given a raw pointer to the
    // report, and the report one to the rows.
    TF_Preview preview;

    // The order matters: showing the window generates the pages, so the rows and the report have
    // to be in place before show().
    void SetUp() override
    {
        rows.setFields({"N"});
        // 310 rows make the five pages that the tests count on: 62 rows of 4.5 are 279, and with
        // the footer of 5 they take 284 of the 297 mm of A4. Four pages would need 78 rows on one
        // of them, 351 mm. A change to the band heights or to the row count moves the page numbers
        // expected below.
        for (int i = 0; i < 5 * 62; ++i)
            rows.addRow({i});
        report->setPipeline(&rows);
        // A fixed size, because the scroll ranges and the fitted zooms follow from the size of the
        // viewport.
        preview.resize(979, 692);
        preview.ppViewer1->setReport(report.get());
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        QTest::qWait(20); // the page field is entered after the window shows
    }

    Viewer &viewer() { return *preview.ppViewer1; }
    QScrollBar &vbar() { return *viewer().verticalScrollBar(); }
    // Keys go to the page field, not to the viewer, so these tests also cover the passing on of
    // scroll and paging keys from the field.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(preview.NumEdit1, Qt::Key(k), m); }
    // Selects the entry and then calls the change handler directly, as setCurrentIndex does not
    // count as a choice by the user. A text that is not in the list ends only this helper; the
    // calling test records the failure and runs on.
    void chooseZoom(const QString &text)
    {
        const int i = preview.AdrockComboBox1->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        preview.AdrockComboBox1->setCurrentIndex(i);
        preview.AdrockComboBox1Change();
    }
};

TEST_F(PreviewWindow, ShowsTheFirstPageWithTheTextsOfTheWindow)
{
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Visualização"));
    EXPECT_TRUE(preview.Executed);
    EXPECT_EQ(viewer().pageCount(), 5);
    EXPECT_EQ(viewer().absolutePageNo(), 1);
    EXPECT_EQ(preview.NumEdit1->value(), 1);
    EXPECT_EQ(preview.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
    QStringList zoom;
    for (int i = 0; i < preview.AdrockComboBox1->count(); ++i)
        zoom << preview.AdrockComboBox1->itemText(i);
    // Compares the whole list, so the order of the entries counts as well as their texts.
    EXPECT_EQ(zoom, (QStringList{"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%", "75%",
                                 "100%", "150%"}));
    EXPECT_EQ(preview.Imprime1->shortcut(), QKeySequence("Ctrl+P"));
    EXPECT_EQ(preview.Irparapgina1->text(), QStringLiteral("Ir para página ..."));
    EXPECT_EQ(preview.Irparapgina1->shortcut(), QKeySequence("Ctrl+G"));
    EXPECT_EQ(preview.Zoom1->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(preview.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(preview.L_Status->text(), viewer().status());
}

TEST_F(PreviewWindow, PagesAreGeneratedOncePerShowing)
{
    EXPECT_EQ(report->generationCount(), 1);
    // Each round takes the focus away and gives it back, so the page field is entered again
    // without the window being hidden.
    for (int i = 0; i < 3; ++i) {
        preview.AdrockComboBox1->setFocus();
        preview.NumEdit1->setFocus();
        QTest::qWait(5);
    }
    preview.NumEdit1Enter();
    EXPECT_EQ(report->generationCount(), 1);

    // Hiding and showing again is a new showing, which has to generate the pages a second time;
    // the wait lets the entering of the field happen first.
    preview.hide();
    preview.show();
    QTest::qWait(20);
    EXPECT_EQ(report->generationCount(), 2);
}

TEST_F(PreviewWindow, ZoomEntries)
{
    chooseZoom("Tamanho Normal");
    const double normal = viewer().pixelsPerMm();
    chooseZoom("50%");
    EXPECT_NEAR(viewer().pixelsPerMm(), normal / 2, 1e-9);
    chooseZoom("100%");
    EXPECT_DOUBLE_EQ(viewer().pixelsPerMm(), normal);

    chooseZoom("Página Inteira");
    const double whole = viewer().pixelsPerMm();
    const QSize vp = viewer().viewport()->size();
    // The page is 210 by 297 mm, so at this scale both sides have to fit in the viewport.
    EXPECT_LE(297 * whole, vp.height());
    EXPECT_LE(210 * whole, vp.width());
    EXPECT_EQ(vbar().maximum(), 0); // nothing to scroll

    chooseZoom("Largura da Página");
    // The page and the dead space on both sides fill the width: with 920 pixels and a dead space
    // of 10, the scale would be 900 / 210, about 4.29 pixels per mm. One pixel is left for
    // rounding.
    EXPECT_NEAR(210 * viewer().pixelsPerMm() + 2 * viewer().deadSpace(), vp.width(), 1.0);

    // A text that matches no entry changes nothing, and the focus goes to the page field.
    preview.AdrockComboBox1->setEditable(true);
    preview.AdrockComboBox1->setEditText("33%");
    preview.AdrockComboBox1Change();
    EXPECT_EQ(viewer().zoomSetting(), Viewer::ZoomSetting::PageWidth);
    EXPECT_TRUE(preview.NumEdit1->hasFocus());
}

TEST_F(PreviewWindow, TypedPageAndEnterGoesThereAndTheFieldShowsThePageShown)
{
    // The cases share one window and run in order: 99 is held to the last page, 5, and 0 then has
    // to come back from there to page 1.
    struct {
        const char *typed;
        int shown;
    } cases[] = {{"3", 3}, {"99", 5}, {"0", 1}};
    for (const auto &c : cases) {
        preview.NumEdit1->setFocus();
        // Typing has to replace the number shown. Otherwise the 0 typed after page 5 could read as
        // 50 and stay on the last page.
        preview.NumEdit1->selectAll();
        QTest::keyClicks(preview.NumEdit1, c.typed);
        key(Qt::Key_Return);
        EXPECT_EQ(viewer().absolutePageNo(), c.shown) << c.typed;
        EXPECT_EQ(preview.NumEdit1->value(), c.shown) << c.typed;
    }
}

TEST_F(PreviewWindow, PageDownAndUpScrollThenTurnThePage)
{
    // With no scroll range the first Page Down would already be at the bottom and turn the page,
    // and the steps below would mean nothing.
    ASSERT_GT(vbar().maximum(), 0) << "page width zoom should need scrolling";
    key(Qt::Key_PageDown);
    // Page Down moves ten single steps, held to the end of the range: with a step of 20 that is
    // 200, or 150 if the range ends there.
    EXPECT_EQ(vbar().value(), std::min(vbar().maximum(), 10 * vbar().singleStep()));
    EXPECT_EQ(viewer().absolutePageNo(), 1);
    key(Qt::Key_End); // bottom of the page, same page
    EXPECT_EQ(vbar().value(), vbar().maximum());
    EXPECT_EQ(viewer().absolutePageNo(), 1);
    key(Qt::Key_PageDown); // at the bottom: top of the next page
    EXPECT_EQ(viewer().absolutePageNo(), 2);
    EXPECT_EQ(vbar().value(), 0);
    EXPECT_EQ(preview.NumEdit1->value(), 2);
    key(Qt::Key_PageUp); // at the top: bottom of the previous page
    EXPECT_EQ(viewer().absolutePageNo(), 1);
    EXPECT_EQ(vbar().value(), vbar().maximum());
    key(Qt::Key_Home); // top, same page
    EXPECT_EQ(vbar().value(), 0);
    EXPECT_EQ(viewer().absolutePageNo(), 1);
    key(Qt::Key_PageUp); // first page, top: stays
    EXPECT_EQ(viewer().absolutePageNo(), 1);
    EXPECT_EQ(vbar().value(), 0);
}

TEST_F(PreviewWindow, CtrlHomeAndCtrlEndJumpToFirstAndLastPage)
{
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(viewer().absolutePageNo(), 5);
    EXPECT_EQ(preview.NumEdit1->value(), 5);
    // Back on page 1, so that the next key shows a difference: a jump would give page 5, a plain
    // End stays here.
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(viewer().absolutePageNo(), 1);
    key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier); // not Ctrl alone: scrolls only
    EXPECT_EQ(viewer().absolutePageNo(), 1);
    EXPECT_EQ(vbar().value(), vbar().maximum());
}

TEST_F(PreviewWindow, ArrowsScrollOneIncrement)
{
    // Enlarged so that the page is wider than the viewport and the horizontal bar has a range,
    // which is asserted below.
    chooseZoom("150%");
    key(Qt::Key_Down);
    EXPECT_EQ(vbar().value(), vbar().singleStep());
    key(Qt::Key_Up);
    EXPECT_EQ(vbar().value(), 0);
    QScrollBar &h = *viewer().horizontalScrollBar();
    ASSERT_GT(h.maximum(), 0);
    key(Qt::Key_Right);
    EXPECT_EQ(h.value(), h.singleStep());
    key(Qt::Key_Left);
    EXPECT_EQ(h.value(), 0);
}

TEST_F(PreviewWindow, PagingButtons)
{
    // Goes to the last page first, so that the step back has a page to go to, and to the first
    // page before the step forward.
    preview.SpeedButton6->click();
    EXPECT_EQ(viewer().absolutePageNo(), 5);
    preview.SpeedButton4->click();
    EXPECT_EQ(viewer().absolutePageNo(), 4);
    preview.SpeedButton3->click();
    EXPECT_EQ(viewer().absolutePageNo(), 1);
    preview.SpeedButton5->click();
    EXPECT_EQ(viewer().absolutePageNo(), 2);
    EXPECT_EQ(preview.NumEdit1->value(), 2);
}

// Turns each text into one string with its position, such as "x@10,20", so that comparing two
// lists checks content, place and order together.
QStringList textsOf(const Page &page)
{
    QStringList out;
    for (const Primitive &p : page.items)
        if (p.kind == Primitive::Text)
            out << QStringLiteral("%1@%2,%3").arg(p.text).arg(p.x).arg(p.y);
    return out;
}

TEST_F(PreviewWindow, PagesToTheLastPageAndBackShowingTheLaidOutPages)
{
    EXPECT_EQ(viewer().status(), QStringLiteral("Página 1 de 5"));
    // A separate layout of the same report, used as the reference for the pages the viewer holds.
    const Document laidOut = generate(*report);
    ASSERT_EQ(laidOut.pageCount(), 5);
    const QImage firstShown = viewer().viewport()->grab().toImage();

    // The path returns to pages 4 and 5, so pages are checked when shown again and when reached
    // from either side.
    const struct {
        QToolButton *button;
        int page;
    } steps[] = {{preview.SpeedButton6, 5}, {preview.SpeedButton4, 4}, {preview.SpeedButton4, 3},
                 {preview.SpeedButton5, 4}, {preview.SpeedButton6, 5}, {preview.SpeedButton3, 1}};
    for (const auto &step : steps) {
        step.button->click();
        ASSERT_EQ(viewer().absolutePageNo(), step.page);
        // Page numbers start at 1 and the vector at 0. The assertion above stops the test before a
        // wrong page is compared.
        EXPECT_EQ(textsOf(viewer().currentPage()), textsOf(laidOut.pages[size_t(step.page - 1)])) << step.page;
        EXPECT_EQ(viewer().status(), QStringLiteral("Página %1 de 5").arg(step.page));
        EXPECT_EQ(preview.NumEdit1->value(), step.page);
        // The last page has to look different, or the final comparison with the first image would
        // also pass for a viewer that never repaints.
        if (step.page == 5)
            EXPECT_NE(viewer().viewport()->grab().toImage(), firstShown);
    }
    // Back on the first page, the screen is what it was.
    EXPECT_EQ(viewer().viewport()->grab().toImage(), firstShown);
}

using ded::test::pdfWords;

TEST_F(PreviewWindow, PrintingToAFileFromThePreviewGivesTheDirectPdfsPages)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    const QString direct = dir.filePath(QStringLiteral("direct.pdf"));
    // Leaves the first page, so that the check at the end can tell whether printing moved the
    // viewer.
    viewer().lastPage();

    // The print dialog: every page, to a file.
    bool sawDialog = false;
    // The click below does not return while the print dialog is open, so the dialog is filled in
    // from a timer that runs inside its event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        // Stopped before accepting, so that no later tick handles the dialog a second time.
        poll.stop();
        sawDialog = true;
        // The name goes into the dialog's own field, where there is one, and into the printer, so
        // that both agree when the dialog is accepted.
        if (auto *file = d->findChild<QLineEdit *>(QStringLiteral("filename")))
            file->setText(printed);
        d->printer()->setOutputFileName(printed);
        d->accept();
    });
    poll.start(10);
    preview.B_Imprime->click();
    poll.stop();
    ASSERT_TRUE(sawDialog);

    writePdf(*report, direct);
    const auto got = pdfWords(printed), want = pdfWords(direct);
    // A fixed count for the reference too: two empty files would otherwise agree with each other.
    ASSERT_EQ(want.size(), 5u);
    ASSERT_EQ(got.size(), want.size());
    for (size_t page = 0; page < want.size(); ++page) {
        // Asserted before the loop, which uses one index for the words of both files.
        ASSERT_EQ(got[page].size(), want[page].size()) << "page " << page + 1;
        for (size_t i = 0; i < want[page].size(); ++i) {
            EXPECT_EQ(got[page][i].text, want[page][i].text) << "page " << page + 1;
            EXPECT_NEAR(got[page][i].xMin, want[page][i].xMin, 0.1) << want[page][i].text.toStdString();
            EXPECT_NEAR(got[page][i].yMin, want[page][i].yMin, 0.1) << want[page][i].text.toStdString();
        }
    }
    // Printing leaves the page shown as it was.
    EXPECT_EQ(viewer().absolutePageNo(), 5);
}

TEST_F(PreviewWindow, ShortcutsMoveTheFocus)
{
    preview.activateWindow();
    preview.Zoom1->trigger();
    EXPECT_TRUE(preview.AdrockComboBox1->hasFocus());
    preview.Irparapgina1->trigger();
    EXPECT_TRUE(preview.NumEdit1->hasFocus());
}

TEST_F(PreviewWindow, MenuShortcutsWorkWhileThePageFieldHasTheFocus)
{
    preview.activateWindow();
    // Qt matches shortcuts only in the active window, so the keys below need the activation to
    // have happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    preview.NumEdit1->setFocus();
    // Gives the field something to undo, so that Ctrl+Z has a competing meaning there.
    QTest::keyClicks(preview.NumEdit1, "3");
    key(Qt::Key_Z, Qt::ControlModifier); // Zoom, not the field's undo
    EXPECT_TRUE(preview.AdrockComboBox1->hasFocus());
    QTest::keyClick(preview.AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(preview.NumEdit1->hasFocus());
}

TEST(PreviewExecute, IsModalAndReturnsWhenClosed)
{
    auto report = parseTemplate("report p\ndetail height=5\n  label a text=x\n", "p");
    TF_Preview preview;
    bool shownModal = false;
    // Execute blocks until the preview closes, so the check and the click on the close button are
    // queued first and run inside its event loop.
    QTimer::singleShot(50, [&] {
        shownModal = preview.isModal() && preview.isVisible();
        preview.B_Sair->click();
    });
    preview.Execute(*report);
    EXPECT_TRUE(shownModal);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_EQ(report->generationCount(), 1);
}

// A temporary folder the pages cannot be kept in: the error names the folder
// in Portuguese and the preview closes instead of staying open and empty.
TEST(PreviewExecute, UnusableTemporaryFolderIsAnErrorAndThePreviewCloses)
{
    auto report = parseTemplate("report p\nfields N\ndetail height=5\n  field n field=N left=0 width=30\n", "p");
    MemoryRowSource rows({"N"}, {{1}, {2}});
    report->setPipeline(&rows);
    QTemporaryDir dir;
    // This folder is never created, so no temporary file can be opened in it.
    const QString folder = dir.filePath(QStringLiteral("gone"));
    // A null value means that the variable was not set, which is different from empty; the restore
    // below keeps the two apart.
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder));
    QStringList errors;
    TF_Preview preview;
    preview.ppViewer1->setPageMemoryBudget(0); // every page goes to the temporary file
    bool stillOpenAfterTheError = false;
    // The handler refers to locals of this test, so the previous one has to be put back before
    // they go out of scope.
    const ErrorHandler previous = setErrorHandler([&](const std::exception &e) {
        errors << QString::fromUtf8(e.what());
        // Runs once the error has been handled: a preview still open then is
        // closed here, so that the test ends.
        QTimer::singleShot(0, &preview, [&] {
            if (preview.isVisible()) {
                stillOpenAfterTheError = true;
                preview.reject();
            }
        });
    });
    preview.Execute(*report);

    setErrorHandler(previous);
    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);
    // All messages are joined, so a second report of the same error fails the comparison as well.
    EXPECT_EQ(errors.join(QLatin1Char('\n')).toStdString(),
              QStringLiteral("Não foi possível guardar as páginas da visualização na pasta "
                             "temporária %1: a pasta não existe")
                  .arg(folder)
                  .toStdString());
    EXPECT_FALSE(stillOpenAfterTheError);
    EXPECT_FALSE(preview.isVisible());
}

TEST(PreviewExecute, ScreenDeviceOpensThePreview)
{
    TF_Preview::installAsScreenDevice();
    auto report = parseTemplate("report p\ndetail height=5\n  label a text=x\n", "p");
    report->deviceType = DeviceType::Screen;
    // The preview is created by the screen handler, out of the test's reach, so it is looked up
    // among the visible top-level windows and closed through its menu entry.
    QTimer::singleShot(50, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TF_Preview *>(w); p && p->isVisible())
                p->Sair1->trigger();
    });
    report->print();
    // Printing to the screen generates the pages once in all, not once for print() and again for
    // the preview.
    EXPECT_EQ(report->generationCount(), 1);
    // The handler outlives this test unless it is cleared, and would open a preview for later
    // screen reports.
    Report::setScreenHandler({});
}

} // namespace
