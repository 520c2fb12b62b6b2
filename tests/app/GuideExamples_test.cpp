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

#include <QLineEdit>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CommandPrograms.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "fit/FitPlots.h"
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

}  // namespace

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
            // What the window shows, then each message box shown, in
            // brackets with its line breaks as blanks.
            // A dialog the example opens gets 7 in its first field and OK.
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
            EXPECT_EQ(out, row.doc.shows);
            if (shown.is_open())
                shown << row.name << '\t' << out << '\n';
            // Each example starts with no variables of the examples before
            // it (those that open windows close them).
            EXPECT_EQ(RunFile("CLRVARS\nCLRHNDLS\n"), "");
            ++examples;
        }
    }
    EXPECT_GE(examples, 200);
}

// The worked programs of docs/commands.md (a ```qcm block, then the
// ```output block of what the window shows).
TEST_F(GuideExamples, TheWorkedProgramsShowWhatTheGuideSays)
{
    const std::string page = ReadGuide();
    ASSERT_FALSE(page.empty());
    int programs = 0;
    size_t at = 0;
    std::string program;
    while (NextBlock(page, "qcm", at, program)) {
        std::string expected;
        ASSERT_TRUE(NextBlock(page, "output", at, expected)) << program;
        std::erase(expected, '\n');
        SCOPED_TRACE(program);
        EXPECT_EQ(RunFile(program), expected);
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
        ++programs;
    }
    EXPECT_GE(programs, 5);
}

}  // namespace ORV_UNITY_ID
