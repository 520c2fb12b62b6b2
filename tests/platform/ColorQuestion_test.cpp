// The colour question with its 16 custom colours on Qt's colour dialog: the
// question's custom colours are set before the run whatever Qt kept from an
// earlier one, colours the user adds in the open dialog come back (also when
// cancelled), and the "Hilfe" button opens the question's topic.
#include "platform/Prompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QPushButton>

#include "platform/Controls.h"
#include "platform/QtPrompts.h"
#include "support/ModalDriver.h"
#include "support/RecordingHelpPort.h"

namespace ORV_UNITY_ID {

namespace {

ColorQuestion Question(int helpTopic)
{
    ColorQuestion q;
    q.color = 0x00302010;
    for (int i = 0; i < ColorQuestion::kCustomCount; ++i)
        q.custom[i] = static_cast<uint32_t>(0x000101 * (i * 15));
    q.helpTopic = helpTopic;
    return q;
}

// The dialog's own button that adds the current colour to the custom ones.
QPushButton* AddCustomButton(QWidget* dialog)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text().contains("Custom"))
            return b;
    return nullptr;
}

}  // namespace

TEST(ColorQuestion, CustomColoursGoInAndComeBackEditedWithHelp)
{
    RecordingHelpPort help;
    HelpScope helpScope(help);
    // What Qt keeps from an earlier run must not show.
    QColorDialog::setCustomColor(3, QColor(1, 2, 3));
    ColorQuestion q = Question(4711);
    QtPrompts qp;
    ModalDriver driver;
    driver.Then([](QWidget* w) {
        auto* dialog = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->testOption(QColorDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog->currentColor(), QColor(0x10, 0x20, 0x30));
        EXPECT_EQ(QColorDialog::customColor(3), QColor(45, 45, 0));
        auto* hilfe = FindCtrlAs<QPushButton>(dialog, 1038);
        ASSERT_NE(hilfe, nullptr);
        EXPECT_EQ(hilfe->text(), "Hilfe");
        hilfe->click();
        EXPECT_TRUE(dialog->isVisible());
        const QString dir = QCoreApplication::applicationDirPath() + "/artefacts/controls";
        QDir().mkpath(dir);
        EXPECT_TRUE(dialog->grab().save(dir + "/ColorDialog.png", "PNG"));
        // The user adds a colour to the custom colours, then takes it.
        dialog->setCurrentColor(QColor(0xAA, 0xBB, 0xCC));
        QPushButton* add = AddCustomButton(dialog);
        if (add)
            add->click();
        else
            QColorDialog::setCustomColor(0, QColor(0xAA, 0xBB, 0xCC));
        dialog->accept();
    });
    ASSERT_TRUE(qp.ChooseColor(nullptr, q));
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(q.color, 0x00CCBBAAu);
    int added = 0;
    for (int i = 0; i < ColorQuestion::kCustomCount; ++i) {
        if (q.custom[i] == 0x00CCBBAAu)
            ++added;
        else
            EXPECT_EQ(q.custom[i], static_cast<uint32_t>(0x000101 * (i * 15))) << i;
    }
    EXPECT_EQ(added, 1);
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].topic, 4711);
}

TEST(ColorQuestion, CancelKeepsTheColourButReportsTheCustomColours)
{
    QtPrompts qp;
    ColorQuestion q = Question(0);
    ModalDriver driver;
    driver.Then([](QWidget* w) {
        // Without a topic there is no help button.
        EXPECT_EQ(FindCtrl(w, 1038), nullptr);
        QColorDialog::setCustomColor(9, QColor(9, 9, 9));
        static_cast<QDialog*>(w)->reject();
    });
    EXPECT_FALSE(qp.ChooseColor(nullptr, q));
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(q.color, 0x00302010u);
    EXPECT_EQ(q.custom[9], 0x090909u);
}

}  // namespace ORV_UNITY_ID
