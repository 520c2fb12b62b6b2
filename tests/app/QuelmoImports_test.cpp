// The client's data imports driven as a user would: two CSV files dropped on
// the program ask for the target set and show the text dialog once when "Ok
// für a&lle" is chosen; the text import command reads the chosen file.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <fstream>
#include <string>

#include "app/ClientCommands.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "data/ImportRequest.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "ui/TextInDialog.h"
#include "RoadFixtures.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"

namespace ORV_UNITY_ID {

// The program's tests run in one process in any order: each starts with the
// import flags of a fresh process. An import remembers its whole flag word
// for the program run, the data-view bits with the overwrite choice, so after
// a spreadsheet import (bit 0) or a run of command-line files (bit 1) the next
// import of any test would open a data view of its sets.
const EachTestReset forgetImportFlags([] { LastImportFlags() = 0; });

namespace {

std::string WriteText(const char* name, const char* text)
{
    static const std::string dir = [] {
        const std::string d = TestTempPath("imports");
        QDir().mkpath(QString::fromStdString(d));
        return d;
    }();
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

class ImportsTest : public testing::Test {
protected:
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
};

}  // namespace

TEST_F(ImportsTest, TwoDroppedCsvFilesShowTheTextDialogOnceWithOkForAll)
{
    const std::string a = WriteText("a.csv", "x;y\n1;2\n3;4\n");
    const std::string b = WriteText("b.csv", "x;y\n5;6\n");
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    app.Frame()->resize(900, 700);
    app.Frame()->show();
    QApplication::processEvents();
    std::vector<std::string> seen;
    // The text dialog of the first file, then its target set: the proposal
    // (set 1) as it is.
    driver.Then([&](QWidget* d) {
        seen.push_back(FromQ(d->windowTitle()));
        EXPECT_TRUE(FindCtrl(d, TextInDialog::kOkForAll)->isEnabled());
        ModalDriver::ClickCtrl(d, TextInDialog::kOkForAll);
    });
    driver.Then([&](QWidget* d) {
        seen.push_back(FromQ(d->windowTitle()));
        ModalDriver::ClickCtrl(d, IDOK);
    });
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(a)), QUrl::fromLocalFile(QString::fromStdString(b))});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app.Frame(), &enter);
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app.Frame(), &drop);
    QApplication::processEvents();
    EXPECT_EQ(seen, (std::vector<std::string>{"Datei im Textformat laden", "Datensatzauswahl"}));
    EXPECT_EQ(driver.Acted(), 2);
    const DataSetStore& sets = app.Client()->Sets();
    ASSERT_GE(sets.SetCount(), 2u);
    EXPECT_STREQ(sets.GetSet(0)->Title(), "y vs. x (a.csv, Spalte 1, 2)");
    EXPECT_STREQ(sets.GetSet(1)->Title(), "y vs. x (b.csv, Spalte 1, 2)");
    EXPECT_EQ(sets.GetSet(1)->Y.GetDouble1D(0), 6.0);
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(ImportsTest, ACsvFileOnTheCommandLineShowsTheTextDialog)
{
    const std::string path = WriteText("kommando.csv", "t;U\n0,5;1,25\n");
    QuelmoApp app{{"orvanex", path}};
    app.InitMainWindow();
    std::string title;
    driver.Then([&](QWidget* d) {
        title = FromQ(d->windowTitle());
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    app.ProcessStartFiles();
    EXPECT_EQ(title, "Datei im Textformat laden");
    EXPECT_TRUE(app.Client()->Sets().GetSet(0)->X.IsEmpty());
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(ImportsTest, TheTextImportCommandReadsTheChosenFile)
{
    const std::string path = WriteText("messung.txt", "t;U\n0,5;1,25\n1,0;2,5\n");
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    prompts.QueueFiles({path});
    // The text dialog, then the target set.
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    app.Client()->HandleCommand(CM_IMPORTTEXT, 0, nullptr);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Text-Datei importieren (*.txt)");
    const QuelmoData* set = app.Client()->Sets().GetSet(0);
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->Title(), "U vs. t (messung.txt, Spalte 1, 2)");
    // Both rows, read with the decimal comma.
    ASSERT_EQ(set->X.GetSize1D(), 2u);
    ASSERT_EQ(set->Y.GetSize1D(), 2u);
    EXPECT_EQ(set->X.GetDouble1D(0), 0.5);
    EXPECT_EQ(set->X.GetDouble1D(1), 1.0);
    EXPECT_EQ(set->Y.GetDouble1D(0), 1.25);
    EXPECT_EQ(set->Y.GetDouble1D(1), 2.5);
    // Cancelled in the dialog: nothing more is stored and nothing shown.
    prompts.QueueFiles({path});
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDCANCEL); });
    app.Client()->HandleCommand(CM_IMPORTTEXT, 0, nullptr);
    EXPECT_TRUE(app.Client()->Sets().GetSet(1)->X.IsEmpty());
    EXPECT_TRUE(prompts.Boxes().empty());
}

// The count of ordinate sets the dialog keeps from the last import does not
// make the next file fail: a file with fewer columns is proposed its own
// count. Asked for more columns than it has, the import ends with the count
// missing and reads nothing.
TEST_F(ImportsTest, TheTextDialogProposesTheOrdinateSetsTheFileHas)
{
    const std::string three = WriteText("drei.txt", "x;a;b\n0;1;10\n1;2;20\n2;3;30\n");
    const std::string two = WriteText("zwei.txt", "x;a\n0;5\n1;6\n2;7\n");
    RoadProgram program;
    const auto import = [&](const std::string& file, const char* typed, std::string* shown) {
        prompts.QueueFiles({file});
        driver.Then([typed, shown](QWidget* d) {
            QWidget* sets = FindCtrl(d, TextInDialog::kOrdinateSets);
            ASSERT_NE(sets, nullptr);
            if (shown)
                *shown = CtrlText(sets);
            if (typed) {
                sets->setFocus();
                QTest::keyClick(sets, Qt::Key_End);
                QTest::keyClick(sets, Qt::Key_Home, Qt::ShiftModifier);
                QTest::keyClicks(sets, typed);
            }
            ModalDriver::ClickCtrl(d, IDOK);
        });
        driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
        ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "&Import", "&Textformate..."}));
    };
    const auto count = [&] {
        uint32_t n = 0;
        for (uint32_t i = 0; i < program.Client().Sets().SetCount(); ++i)
            if (const QuelmoData* set = program.Client().Sets().GetSet(i); set && !set->Y.IsEmpty())
                ++n;
        return n;
    };
    // Two Y columns, as the user asks.
    import(three, "2", nullptr);
    ASSERT_EQ(count(), 2u);
    // A file of one Y column: the dialog proposes 1, and OK reads it.
    std::string shown;
    import(two, nullptr, &shown);
    EXPECT_EQ(shown, "1");
    EXPECT_EQ(count(), 3u);
    for (const auto& b : prompts.Boxes())
        ADD_FAILURE() << b.caption << ": " << b.text;
    // Asked for two columns again: the missing one is named, nothing read.
    const size_t boxes = prompts.Boxes().size();
    prompts.QueueFiles({two});
    driver.Then([](QWidget* d) {
        QWidget* sets = FindCtrl(d, TextInDialog::kOrdinateSets);
        sets->setFocus();
        QTest::keyClick(sets, Qt::Key_End);
        QTest::keyClick(sets, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(sets, "2");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "&Import", "&Textformate..."}));
    EXPECT_EQ(count(), 3u) << "a set read from a file without the columns asked for";
    bool named = false;
    for (size_t i = boxes; i < prompts.Boxes().size(); ++i)
        named = named || prompts.Boxes()[i].text.find("Nicht genügend Daten gefunden: 1 Spalte fehlt!") != std::string::npos;
    EXPECT_TRUE(named) << "the missing column is not named";
}

}  // namespace ORV_UNITY_ID
