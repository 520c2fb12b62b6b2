#include "support/ModalDriver.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>

#include "platform/Controls.h"

namespace ORV_UNITY_ID {

TEST(ModalDriver, ActsOnTheDialogOnceShown)
{
    QDialog dlg;
    auto* b = new QPushButton("&Ok", &dlg);
    SetCtrlId(b, 1);
    QObject::connect(b, &QPushButton::clicked, &dlg, [&] { dlg.done(1); });
    ModalDriver driver;
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, 1); });
    EXPECT_EQ(dlg.exec(), 1);
    EXPECT_EQ(driver.Acted(), 1);
    EXPECT_FALSE(driver.TimedOut());
}

TEST(ModalDriver, WatchdogClosesADialogThatStaysOpen)
{
    QDialog dlg;
    ModalDriver driver(100);
    dlg.exec();  // nothing closes it but the watchdog
    EXPECT_TRUE(driver.TimedOut());
    EXPECT_FALSE(dlg.isVisible());
}

// The watchdog's time is each dialog's own: a road of many dialogs, each
// answered at once, may take longer in all than the watchdog allows one.
TEST(ModalDriver, WatchdogTimesEachDialogAlone)
{
    constexpr int kWatchdogMs = 500;
    ModalDriver driver(kWatchdogMs);
    QElapsedTimer road;
    road.start();
    int answered = 0;
    while (road.elapsed() < 3 * kWatchdogMs && !driver.TimedOut()) {
        QDialog dlg;
        auto* b = new QPushButton("&Ok", &dlg);
        SetCtrlId(b, 1);
        QObject::connect(b, &QPushButton::clicked, &dlg, [&] { dlg.done(1); });
        driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, 1); });
        answered += dlg.exec();
    }
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(driver.Acted(), answered);
}

}  // namespace ORV_UNITY_ID
