// Esc on the preview's open zoom list closes the list, not the preview; Esc
// with the list closed still closes the preview.
#include "engine/Template.h"
#include "forms/Preview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ded;

namespace {

TEST(PreviewZoomList, EscClosesTheOpenListOnly)
{
    auto report = engine::parseTemplate("report p\ndetail height=5\n  label a text=x\n", "p");
    TF_Preview preview;
    bool listWasOpen = false, listClosed = false, previewOpenAfterListEsc = false;
    QTimer::singleShot(50, [&] {
        preview.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
        preview.Zoom1->trigger(); // Ctrl+Z: the focus on the zoom list
        QTest::keyClick(preview.AdrockComboBox1, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView *list = preview.AdrockComboBox1->view();
        listWasOpen = list->isVisible();
        // The key as the window system delivers it: to the open list.
        QWidget *popup = QApplication::activePopupWidget();
        QTest::keyClick(popup ? popup->focusWidget() ? popup->focusWidget() : popup : list, Qt::Key_Escape);
        QTest::qWait(20);
        listClosed = !list->isVisible();
        previewOpenAfterListEsc = preview.isVisible();
        // With the list closed, Esc still means "Sair".
        QTest::keyClick(preview.AdrockComboBox1, Qt::Key_Escape);
        QTimer::singleShot(500, &preview, [&] { preview.close(); }); // only if Esc failed
    });
    preview.Execute(*report);
    EXPECT_TRUE(listWasOpen);
    EXPECT_TRUE(listClosed);
    EXPECT_TRUE(previewOpenAfterListEsc);
    EXPECT_FALSE(preview.isVisible());
}

} // namespace
