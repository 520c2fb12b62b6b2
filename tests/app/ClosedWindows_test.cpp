// Windows a program opens and closes, many times over, in the real client:
// a command file opens a plot, fit or image window, gives it something to
// show and closes it, 300 times. Once the deferred deletions have run, the
// application holds as many widgets as before and its resident size is
// within a few MB of what it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "RoadFixtures.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "imagewin/BitmapFrame.h"
#include "platform/PWindow.h"
#include "shell/PrivateMessages.h"
#include "script/win/CmdFrame.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// The resident size of this process in kB (VmRSS).
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// Every deferred deletion carried out (the loop's own included).
void Settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// The widgets by class, for the message of a failure.
std::map<std::string, int> WidgetClasses()
{
    std::map<std::string, int> classes;
    for (QWidget* w : QApplication::allWidgets())
        ++classes[w->metaObject()->className()];
    return classes;
}

std::string Difference(const std::map<std::string, int>& before, const std::map<std::string, int>& after)
{
    std::ostringstream out;
    for (const auto& [name, n] : after) {
        const auto it = before.find(name);
        const int was = it == before.end() ? 0 : it->second;
        if (n != was)
            out << name << " " << was << " -> " << n << "; ";
    }
    return out.str();
}

struct WindowKind {
    const char* name;
    const char* open;  // one round's statements, the handle W declared
};

std::ostream& operator<<(std::ostream& os, const WindowKind& k) { return os << k.name; }

const WindowKind kKinds[] = {
    {"Plot", "W = PLOT(); W.ADDCURVE(VECTOR(0, 1, 2, 3), VECTOR(1, 4, 9, 16)); W.SETDIRTY(0); W.CLOSE()"},
    {"Fit", "W = FIT(); W.SETDATA(VECTOR(0, 1, 2, 3), VECTOR(1, 3, 5, 7)); W.SETDIRTY(0); W.CLOSE()"},
    {"Image", "W = IMAGE(); W.SETDIRTY(0); W.CLOSE()"},
};

class ClosedWindows : public testing::TestWithParam<WindowKind> {
protected:
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
    // Rounds of the kind run from the command window.
    void Rounds(CmdFrame& cmd, int n)
    {
        std::string program = "@HANDLE W\n@VAR I\n@I = 0\n@WHILE(I < " + std::to_string(n) + ") { " +
                              GetParam().open + "; I += 1 }";
        cmd.Run(program, false, true);
        Settle();
    }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    RoadProgram program;
};

}  // namespace

TEST_P(ClosedWindows, LeaveNoWidgetsAndNoMemoryBehind)
{
    CmdFrame* cmd = CmdFrame::OpenOrCreate(&program.Client(), program.Client().ScriptSets());
    ASSERT_NE(cmd, nullptr);
    // A first round makes what the program keeps for the rest of its run
    // (caches, the recent lists, the first window's settings).
    Rounds(*cmd, 3);
    const int widgets = QApplication::allWidgets().size();
    const std::map<std::string, int> classes = WidgetClasses();
    const long resident = ResidentKb();
    Rounds(*cmd, 300);
    EXPECT_EQ(QApplication::allWidgets().size(), widgets) << Difference(classes, WidgetClasses());
#if !defined(__SANITIZE_ADDRESS__)
    // The address sanitizer holds freed blocks back from reuse, so the
    // resident size tells of released memory only in the plain build.
    EXPECT_LT(ResidentKb() - resident, 8 * 1024) << "resident " << resident << " kB -> " << ResidentKb() << " kB";
#else
    (void)resident;
#endif
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClosedWindows, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<WindowKind>& info) { return std::string(info.param.name); });

// The main window's status bar shows the image window's hint while one is
// active. Closing an image window that is not the active one leaves the
// hint of the active one; closing the active one hands the bar to the window
// active next, and closing the last one leaves the bar empty.
TEST(ClosedImageWindows, TheStatusBarForgetsTheTextOfTheLastImageWindow)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    RoadProgram program;
    Quelmo& client = program.Client();
    auto* frame = program.app.Frame();
    const std::string hint = "X : Y (R,G,B, W)   Rohdaten mit Cntl   Shift: Pixelinfo";
    BitmapFrame* first = client.CreateImageWindow(-1, nullptr, false, nullptr);
    BitmapFrame* second = client.CreateImageWindow(-1, nullptr, false, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    client.ActivateChild(second);
    Settle();
    ASSERT_EQ(frame->MessageText(), hint);
    // A pixel's values, as the mouse over the picture writes them.
    PostTextMessageTo(frame, UM_STATUSTEXT, 4, " (12,34,56)");
    Settle();
    ASSERT_EQ(frame->SecondText(), " (12,34,56)");
    // The window behind closed: the active one keeps its texts.
    first->close();
    Settle();
    EXPECT_EQ(frame->MessageText(), hint);
    EXPECT_EQ(frame->SecondText(), " (12,34,56)");
    // The last one closed with Strg+F4, as a user does.
    ASSERT_EQ(client.ActiveChild(), second);
    PressRoadKey(frame, Qt::Key_F4, Qt::ControlModifier);
    Settle();
    ASSERT_EQ(client.ActiveChild(), nullptr);
    EXPECT_EQ(frame->MessageText(), "");
    EXPECT_EQ(frame->SecondText(), "");
    // An image window and a command window: closing the image window hands
    // the bar to the command window, which shows no text of its own.
    BitmapFrame* third = client.CreateImageWindow(-1, nullptr, false, nullptr);
    ASSERT_NE(third, nullptr);
    PressRoadKey(frame, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(CmdFrame::Find(&client), nullptr);
    client.ActivateChild(third);
    Settle();
    ASSERT_EQ(frame->MessageText(), hint);
    third->close();
    Settle();
    EXPECT_EQ(client.ActiveChild(), CmdFrame::Find(&client));
    EXPECT_EQ(frame->MessageText(), "");
}

}  // namespace ORV_UNITY_ID
