/*
 * Drives the progress dialog that a caller's own loop reports to, without a job. ResultCode
 * follows the window: -1 before there is one, -3 while it is open, then the code that closed it,
 * and IsAborted is false only in the open state. SetPos opens a closed dialog again, so a loop has
 * to ask IsAborted before it reports further. SetPosRel also handles waiting input, which is how
 * Cancel gets through during a long calculation.
 */
#include "ui/SimpleProgressDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "platform/Controls.h"
#include "support/ModalDriver.h"
#include "platform/WinDefs.h"

namespace ORV_UNITY_ID {

namespace {

// Posts a full click (press and release) to a button, as queued input.
void PostClick(QWidget* button)
{
    // The centre of the button, so that the release falls inside it and counts as a click.
    QPointF local(button->width() / 2.0, button->height() / 2.0);
    QPointF global = button->mapToGlobal(local);
    // The event queue takes ownership of posted events and deletes them, so they must come from
    // new.
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, local, global,
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, local, global,
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

} // namespace

TEST(SimpleProgressDialog, WindowStateAndResultCode)
{
    SimpleProgressDialog dlg(nullptr, 0, "Korrektur");
    EXPECT_EQ(dlg.windowTitle(), "Korrektur");
    EXPECT_EQ(dlg.ResultCode(), -1);
    EXPECT_TRUE(dlg.IsAborted());
    EXPECT_NE(dlg.EnsureWindow(), 0);
    EXPECT_EQ(dlg.ResultCode(), -3);
    EXPECT_FALSE(dlg.IsAborted());
    EXPECT_EQ(CtrlText(dlg.Item(IDCANCEL)), "&Abbrechen");
    EXPECT_EQ(dlg.Item(IDOK), nullptr);
    ModalDriver::ClickCtrl(&dlg, IDCANCEL);
    EXPECT_TRUE(dlg.IsAborted());
    EXPECT_EQ(dlg.ResultCode(), IDCANCEL);
    // Reporting on a closed dialog makes a new window.
    dlg.SetPos(1);
    EXPECT_FALSE(dlg.IsAborted());
    dlg.Destroy(IDCANCEL);

    SimpleProgressDialog withOk(nullptr, DLG_PROGRESS_OK, nullptr);
    EXPECT_EQ(CtrlText(withOk.Item(IDOK)), "&Ok");
}

TEST(SimpleProgressDialog, SetPosRelMovesRelativeToTheBar)
{
    SimpleProgressDialog dlg(nullptr, 0, nullptr);
    dlg.SetRange(0, 400000);  // divisor 7
    dlg.SetPos(70);
    // The bar counts in units of the divisor: 70 / 7 = 10, and the relative 7 adds one more.
    EXPECT_EQ(dlg.Bar()->value(), 10);
    dlg.SetPosRel(7);
    EXPECT_EQ(dlg.Bar()->value(), 11);
    dlg.Destroy(IDCANCEL);
}

TEST(SimpleProgressDialog, SetPosRelLetsOnlyItsOwnCancelThrough)
{
    QWidget other;
    auto* danger = new QPushButton("Löschen", &other);
    danger->resize(80, 30);
    int dangerClicks = 0;
    QObject::connect(danger, &QPushButton::clicked, [&] { ++dangerClicks; });
    other.show();

    SimpleProgressDialog dlg(nullptr, 0, "Rechnen");
    dlg.SetRange(0, 100);
    dlg.EnsureWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 30000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, 30000));

    // The caller's loop runs while clicks for another window wait in the queue.
    PostClick(danger);
    int steps = 0;
    while (!dlg.IsAborted() && steps < 100) {
        dlg.SetPosRel(1);
        // The Cancel click is posted after the third call, so the fourth can handle it; the limit
        // of 5 below leaves one call to spare.
        if (++steps == 3)
            PostClick(dlg.Item(IDCANCEL));
    }
    EXPECT_TRUE(dlg.IsAborted());
    EXPECT_LE(steps, 5);
    QCoreApplication::processEvents();
    // Processing the queue again brings no late click: the one posted earlier was dropped, not put
    // off.
    EXPECT_EQ(dangerClicks, 0);
    // Outside the loop the other window takes input again.
    PostClick(danger);
    QCoreApplication::processEvents();
    EXPECT_EQ(dangerClicks, 1);
}

}  // namespace ORV_UNITY_ID
