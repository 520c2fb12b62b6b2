#include "support/ModalDriver.h"

#include <gtest/gtest.h>

#include <QDialog>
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

}  // namespace ORV_UNITY_ID
