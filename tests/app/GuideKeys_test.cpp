// The keys the users' guide names for the command window and its files, as
// they work where the focus is in each kind of window: Strg+Shift+B opens
// the command window everywhere, Strg+B too except in a plot window (its
// "Beschriftung"), and Strg+A runs a command file in the command window
// only: elsewhere it is the window's own key ("Ausschnitt" of the current
// set with no window active and in a data view, the axes in a plot window,
// the fit's "Ausschnitt" in a fit window with a model).
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <ostream>
#include <set>
#include <string>

#include "RoadFixtures.h"
#include "app/Quelmo.h"
#include "fit/win/FitFrame.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/DataFrame.h"
#include "plotwin/PlotFrame.h"
#include "script/win/CmdFrame.h"
#include "shell/DMDIChild.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

enum class Win { None, DataView, Plot, Fit, Image, Command };

struct KeyCase {
    const char* name;
    Win where;
    int key;
    Qt::KeyboardModifiers mods;
    const char* shows;  // what comes up: a window's title (its start), a message, or a question for a file
};

std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.name; }

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
constexpr char kCommandWindow[] = "Befehlseingabe";
constexpr char kNoSection[] = "Kein Datensatz ist für die Ausschnittverwaltung geeignet!";

const KeyCase kKeys[] = {
    {"NoWindowCtrlB", Win::None, Qt::Key_B, kCtrl, kCommandWindow},
    {"NoWindowCtrlShiftB", Win::None, Qt::Key_B, kCtrlShift, kCommandWindow},
    {"NoWindowCtrlA", Win::None, Qt::Key_A, kCtrl, kNoSection},
    {"DataViewCtrlB", Win::DataView, Qt::Key_B, kCtrl, kCommandWindow},
    {"DataViewCtrlA", Win::DataView, Qt::Key_A, kCtrl, kNoSection},
    {"PlotCtrlB", Win::Plot, Qt::Key_B, kCtrl, "Beschriftung"},
    {"PlotCtrlShiftB", Win::Plot, Qt::Key_B, kCtrlShift, kCommandWindow},
    {"PlotCtrlA", Win::Plot, Qt::Key_A, kCtrl, "Achsenlayout"},
    {"FitCtrlB", Win::Fit, Qt::Key_B, kCtrl, kCommandWindow},
    {"FitCtrlA", Win::Fit, Qt::Key_A, kCtrl, "Ausschnitt (Kurvenfit"},
    {"ImageCtrlB", Win::Image, Qt::Key_B, kCtrl, kCommandWindow},
    {"CommandWindowCtrlA", Win::Command, Qt::Key_A, kCtrl, "(a command file to run)"},
};

class GuideKeys : public testing::TestWithParam<KeyCase> {
protected:
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
    Quelmo& Client() { return program.Client(); }

    // The window of the case, opened as a user opens it, active and with
    // the keys.
    void Open(Win where)
    {
        switch (where) {
        case Win::None: return;
        case Win::DataView: Client().ActivateChild(Client().NewDataView(0x4)); break;
        case Win::Plot: {
            // A plot with a curve, as a program makes one.
            CmdFrame* cmd = CmdFrame::OpenOrCreate(&Client(), Client().ScriptSets());
            ASSERT_NE(cmd, nullptr);
            cmd->Run("HANDLE P; P = PLOT(); P.ADDCURVE(VECTOR(0, 1, 2, 3), VECTOR(1, 4, 9, 16))", false, true);
            QApplication::processEvents();
            const QList<PlotFrame*> plots = Client().findChildren<PlotFrame*>();
            ASSERT_FALSE(plots.isEmpty());
            Client().ActivateChild(plots.back());
            break;
        }
        case Win::Fit: {
            // A fit window with the polynomial as its model.
            ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Fenster", "Kurven&fit"}));
            driver.Then([](QWidget* d) {
                auto* list = FindCtrlAs<QListWidget>(d, 9671);
                ASSERT_NE(list, nullptr);
                list->setCurrentRow(1);
                ModalDriver::ClickCtrl(d, IDOK);
            });
            driver.Then([](QWidget* d) {
                for (QLineEdit* edit : d->findChildren<QLineEdit*>())
                    if (!edit->isHidden())
                        edit->setText("2");
                ModalDriver::ClickCtrl(d, IDOK);
            });
            ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "Fit&modell wählen..."}));
            break;
        }
        case Win::Image:
            ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Fenster", "B&ildbearbeitungsfenster"}));
            break;
        case Win::Command: ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Fenster", "&Befehlszeile"})); break;
        }
        QApplication::processEvents();
        // The keys go to the window's view, as after a click into it.
        QApplication::setActiveWindow(program.app.Frame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(program.app.Frame(), 30000));
        DMDIChild* active = Client().ActiveChild();
        ASSERT_NE(active, nullptr);
        active->widget()->setFocus();
        QApplication::processEvents();
    }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    RoadProgram program;
};

}  // namespace

TEST_P(GuideKeys, TheKeyDoesWhatTheGuideSaysWhereTheFocusIs)
{
    const KeyCase& c = GetParam();
    Open(c.where);
    ASSERT_FALSE(HasFatalFailure());
    std::set<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            before.insert(w);
    // A modal window that comes up is seen and cancelled.
    std::string shown;
    driver.Then([&shown](QWidget* d) {
        shown = FromQ(d->windowTitle());
        if (auto* dialog = qobject_cast<QDialog*>(d))
            dialog->reject();
    });
    prompts.Clear();
    PressRoadKey(program.app.Frame(), c.key, c.mods);
    QTest::qWait(100);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (shown.empty() && w->isVisible() && !before.count(w) && !w->windowTitle().isEmpty())
            shown = FromQ(w->windowTitle());
    if (shown.empty() && !prompts.Boxes().empty())
        shown = prompts.Boxes().front().text;
    if (shown.empty() && !prompts.FileQuestions().empty())
        shown = "(a command file to run)";
    if (DMDIChild* active = Client().ActiveChild(); shown.empty() && dynamic_cast<CmdFrame*>(active))
        shown = FromQ(active->windowTitle());
    EXPECT_EQ(shown.substr(0, std::string(c.shows).size()), c.shows) << shown;
}

INSTANTIATE_TEST_SUITE_P(Keys, GuideKeys, testing::ValuesIn(kKeys),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace ORV_UNITY_ID
