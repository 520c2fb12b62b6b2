// Every example of the users' guide runs in the real program: each built-in
// row's one-line example (the guide's reference is made from the rows) and
// each worked program of docs/commands.md runs as a command file in the
// client's command window, and the window shows what the guide says, no
// more: the lines of a command file handed over as a macro's are not shown
// unless ECHO turned that on, and a built-in's example shows no message box
// its entry does not name.
// ORV_GUIDE_SHOWN=file writes what each example showed, for a row's author.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "CommandPrograms.h"
#include "RoadFixtures.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "fit/FitPlots.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "script/CmdBuiltins.h"
#include "script/CmdGuide.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

class GuideExamples : public CommandProgramTest {
protected:
    void SetUp() override
    {
        CommandProgramTest::SetUp();
        ASSERT_TRUE(EnsureInitialDataSets(Client()));
    }
    // ADDTOPLOT's example leaves the fit windows' plot choice behind, as any
    // program does; the tests after this one start from none.
    void TearDown() override { TheFitPlotOptions() = FitPlotOptions{}; }

    // Runs the row's example as a command file: what the window shows, then
    // each message box shown, in brackets with its line breaks as blanks. A
    // dialog the example opens gets 7 in its first field and OK. Afterwards
    // the example's variables are gone (those that open windows close them).
    std::string RunExample(const CmdRowSpec& row)
    {
        ModalDriver driver;
        driver.Then([](QWidget* dialog) {
            const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
            if (!edits.isEmpty())
                edits.front()->setText(QStringLiteral("7"));
            ModalDriver::ClickCtrl(dialog, IDOK);
        });
        const int32_t precision = CmdDisplayPrecision();
        std::string out = RunFile(std::string(row.doc.example) + "\n");
        EXPECT_FALSE(driver.TimedOut());
        // The examples after it (and the tests after this one) print
        // numbers as before.
        EXPECT_EQ(CmdDisplayPrecision(), precision);
        for (std::string box : TakeBoxes()) {
            std::replace(box.begin(), box.end(), '\n', ' ');
            out += " [" + box + "]";
        }
        EXPECT_EQ(RunFile("CLRVARS\nCLRHNDLS\n"), "");
        return out;
    }
};

std::string ReadGuide()
{
    std::ifstream in(TestSourcePath(__FILE__, "../../docs/commands.md"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of a fenced block of the kind that starts at or after `at`;
// `at` moves past it. False when there is none.
bool NextBlock(const std::string& page, const std::string& kind, size_t& at, std::string& text)
{
    const std::string fence = "```" + kind + "\n";
    const size_t begin = page.find(fence, at);
    if (begin == std::string::npos)
        return false;
    const size_t end = page.find("```", begin + fence.size());
    if (end == std::string::npos)
        return false;
    text = page.substr(begin + fence.size(), end - begin - fence.size());
    at = end + 3;
    return true;
}

// What the program's windows did while an example ran: the windows
// minimised (the command window that runs it aside), and the picture size of
// each image window closed.
class WindowWatch : public QObject {
public:
    WindowWatch() { qApp->installEventFilter(this); }
    ~WindowWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QMdiSubWindow*>(o);
        if (w && !dynamic_cast<CmdFrame*>(w) && e->type() == QEvent::WindowStateChange && w->isMinimized())
            minimised.insert(w);
        if (auto* image = dynamic_cast<BitmapFrame*>(o); image && e->type() == QEvent::Close) {
            int32_t width = 0, height = 0;
            const bool shown = image->ImageView()->Document().GetImageSize(width, height);
            pictures.push_back(shown ? std::to_string(width) + " x " + std::to_string(height) : "none");
        }
        return false;
    }
    std::set<QObject*> minimised;  // windows other than the command window
    std::vector<std::string> pictures;
};

const CmdRowSpec* FindRow(const char* name)
{
    for (const CmdRowList& family : CmdBuiltinFamilies())
        for (const CmdRowSpec& row : family)
            if (std::string(row.name) == name)
                return &row;
    return nullptr;
}

}  // namespace

// The rows whose entries once said what the program does not: each one's
// example, run in the program, does what the entry says now. IMAGE(D) opens
// an image window of the picture D.OPENIMG read (a file name is refused);
// FIT and PLOT open an empty window or load a file, and refuse a data set;
// SHOW(w, 2) minimises the window and mode 6 does nothing; EXEC mode 3
// starts the program without parameters and stops at a fourth argument;
// SAVEAS saves a data set into a file another set reads, while a plot
// cannot be saved so.
TEST_F(GuideExamples, TheCorrectedRowsExamplesDoWhatTheirEntriesSay)
{
    const struct {
        const char* row;
        const char* file;         // what the example writes, removed first
        size_t minimised;         // windows minimised while it ran
        const char* picture;      // the picture of the image window it closed
        const char* other;        // a call the entry says the program refuses or answers 0
        const char* otherShows;
    } cases[] = {
        {"IMAGE", "/tmp/grau.png", 0, "2 x 2", "HANDLE B; B = IMAGE(\"/tmp/grau.png\")",
         "Diese Funktion benötigt einen skalaren Parameter! in Zeile: HANDLE B; B = IMAGE(\"/tmp/grau.png\")"},
        {"SHOW", nullptr, 1, nullptr, nullptr, nullptr},
        {"FIT", nullptr, 0, nullptr, "HANDLE F; F = FIT(DS(2))",
         "Diese Funktion benötigt einen skalaren Parameter! in Zeile: HANDLE F; F = FIT(DS(2))"},
        {"PLOT", nullptr, 0, nullptr, "HANDLE P; P = PLOT(DS(2))",
         "Diese Funktion benötigt einen skalaren Parameter! in Zeile: HANDLE P; P = PLOT(DS(2))"},
        {"EXEC", nullptr, 0, nullptr, "PRINT(EXEC(\"/bin/true\", 3, 8, \"-v\"))",
         "Zu viele Parameter! in Zeile: PRINT(EXEC(\"/bin/true\", 3, 8, \"-v\"))"},
        {"SAVEAS", "/tmp/messung.xdf", 0, nullptr,
         "HANDLE P; P = PLOT(); PRINT(P.SAVEAS(\"/tmp/plot.qpl\", 0, 0)); P.SETDIRTY(0); P.CLOSE()", "0"},
    };
    for (const auto& c : cases) {
        const CmdRowSpec* row = FindRow(c.row);
        ASSERT_NE(row, nullptr) << c.row;
        SCOPED_TRACE(std::string(c.row) + ": " + row->doc.example);
        if (c.file)
            std::remove(c.file);
        WindowWatch watch;
        EXPECT_EQ(RunFile(std::string(row->doc.example) + "\n"), row->doc.shows);
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
        EXPECT_EQ(watch.minimised.size(), c.minimised);
        EXPECT_EQ(watch.pictures, c.picture ? std::vector<std::string>{c.picture} : std::vector<std::string>{});
        if (c.file) {
            EXPECT_TRUE(std::ifstream(c.file).good()) << c.file;
        }
        if (c.other) {
            EXPECT_EQ(RunFile(std::string(c.other) + "\n"), c.otherShows);
        }
        EXPECT_EQ(RunFile("CLRVARS\nCLRHNDLS\n"), "");
    }
}

TEST_F(GuideExamples, EveryBuiltinsExampleShowsWhatTheGuideSays)
{
    const char* dump = std::getenv("ORV_GUIDE_SHOWN");
    std::ofstream shown;
    if (dump && *dump)
        shown.open(dump, std::ios::binary);
    int examples = 0;
    for (const CmdRowList& family : CmdBuiltinFamilies()) {
        for (const CmdRowSpec& row : family) {
            ASSERT_TRUE(row.doc.example && row.doc.shows) << row.name << ": no example in its row";
            SCOPED_TRACE(std::string(row.name) + ": " + row.doc.example);
            const std::string out = RunExample(row);
            EXPECT_EQ(out, row.doc.shows);
            if (shown.is_open())
                shown << row.name << '\t' << out << '\n';
            ++examples;
        }
    }
    EXPECT_GE(examples, 200);
}

// A user tries an example a second time: those that write a file find it
// there now, and still show what the guide says without asking anything.
TEST_F(GuideExamples, ExamplesThatWriteAFileShowTheSameOnTheSecondRun)
{
    int examples = 0;
    for (const CmdRowList& family : CmdBuiltinFamilies()) {
        for (const CmdRowSpec& row : family) {
            const std::string example = row.doc.example;
            if (example.find("SAVE") == std::string::npos || example.find("\"/tmp/") == std::string::npos)
                continue;
            SCOPED_TRACE(std::string(row.name) + ": " + example);
            for (int run = 0; run < 2; ++run) {
                const size_t asked = prompts_.Questions().size();
                EXPECT_EQ(RunExample(row), row.doc.shows) << "run " << run + 1;
                for (size_t q = asked; q < prompts_.Questions().size(); ++q)
                    ADD_FAILURE() << "run " << run + 1 << " asked: " << prompts_.Questions()[q].kind << " "
                                  << prompts_.Questions()[q].caption;
            }
            ++examples;
        }
    }
    EXPECT_GE(examples, 2);
}

// The worked programs of docs/commands.md (a ```qcm block, then the
// ```output block of what the window shows), each run as the guide says: as
// a command file chosen in "Datei > Befehlsdatei ausführen...", or handed
// over as a macro's file where the text before it says so. The window's
// text from the prompt the run started at to the prompt it leaves is the
// output block, line for line.
TEST_F(GuideExamples, TheWorkedProgramsShowWhatTheGuideSays)
{
    const std::string page = ReadGuide();
    ASSERT_FALSE(page.empty());
    int programs = 0, fromMenu = 0;
    size_t at = page.find("## Worked programs");
    ASSERT_NE(at, std::string::npos);
    std::string program;
    while (true) {
        const size_t before = at;
        if (!NextBlock(page, "qcm", at, program))
            break;
        std::string expected;
        ASSERT_TRUE(NextBlock(page, "output", at, expected)) << program;
        // The text between the section's heading and the program.
        const size_t heading = page.rfind("\n### ", page.find("```qcm", before));
        const std::string intro = page.substr(heading, page.find("```qcm", before) - heading);
        const bool byMacro = intro.find("Run by a macro") != std::string::npos;
        SCOPED_TRACE((byMacro ? "handed over: " : "from the menu: ") + program);
        const std::string path = TestTempPath("programm.qcm");
        std::ofstream(path) << program;
        const size_t shownBefore = WindowText().size();
        if (byMacro) {
            EXPECT_EQ(Client().RunCmdFileMessage(path.c_str()), 1);
        } else {
            // The command window is where the user left it, active.
            if (CmdFrame* frame = CmdFrame::Find(&Client()))
                Client().ActivateChild(frame);
            prompts_.QueueFiles({path});
            ASSERT_TRUE(ClickRoadMenu(app_.Frame()->menuBar(), {"&Datei  ", "Befehlsdatei &ausführen..."}));
            ++fromMenu;
        }
        std::string shown = WindowText().substr(shownBefore);
        // Without the prompt it starts at (in a new window) and the one it
        // leaves.
        if (shown.rfind(">", 0) == 0)
            shown.erase(0, 1);
        while (!shown.empty() && (shown.back() == '>' || shown.back() == '\n'))
            shown.pop_back();
        while (!expected.empty() && expected.back() == '\n')
            expected.pop_back();
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
        ++programs;
    }
    EXPECT_GE(programs, 7);
    EXPECT_GE(fromMenu, programs - 1);
}

}  // namespace ORV_UNITY_ID
