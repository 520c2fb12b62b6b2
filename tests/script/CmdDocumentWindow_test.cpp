// What the command document asks of its window besides output: a command
// file chosen in the dialog goes to the recent files (not when silent, not
// when named), and the view updates are posted after a run that changed data
// sets and before a request that shows a box or dialog.
#include "script/CmdDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "CmdTestData.h"
#include "script/CmdContext.h"
#include "script/CmdHost.h"
#include "script/CmdRun.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdWindowRequests.h"

namespace ORV_UNITY_ID {

namespace {

class WindowPort : public CmdWindowPort {
public:
    std::string chosen;
    std::vector<std::string> recent;
    std::vector<std::pair<bool, std::vector<int32_t>>> updates;

    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    std::string ChooseCommandFile(const std::string&) override { return chosen; }
    void AddRecentCommandFile(const std::string& path) override { recent.push_back(path); }
    void PostViewUpdates(bool sets, const std::vector<int32_t>& args) override { updates.push_back({sets, args}); }
    CmdWindowServices* Services() override { return &services; }
    // Answers the box and the number dialog the tests show with OK.
    struct AnswerAll : CmdWindowServices {
        int32_t MessageBox(const std::string&, const std::string&, int32_t, bool) override { return 1; }
        bool InputNumbers(const CmdNumberInput&) override { return true; }
    } services;
};

class CmdDocumentWindow : public testing::Test {
protected:
    CmdDocumentWindow() : sets(2), document(port, &context)
    {
        context.SetDataSets(&sets);
        FillRamp(sets.At(0, 0), {4});
        dir = std::filesystem::temp_directory_path() / ("orv_cmdwin_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        file = (dir / "job.qcm").string();
        std::ofstream(file) << "QN = 1\n";
        CmdRunText("VAR QN", nullptr, nullptr, false);
    }
    ~CmdDocumentWindow() override
    {
        std::filesystem::remove_all(dir);
        CmdClearAll();
    }

    TestDataSets sets;
    CmdContext context;
    WindowPort port;
    CmdDocument document;
    std::filesystem::path dir;
    std::string file;
};

}  // namespace

TEST_F(CmdDocumentWindow, AFileChosenInTheDialogGoesToTheRecentFiles)
{
    port.chosen = file;
    EXPECT_TRUE(document.RunFile("", false));
    EXPECT_EQ(port.recent, std::vector<std::string>{file});
    // Silent runs and named files leave the list alone.
    EXPECT_TRUE(document.RunFile("", true));
    EXPECT_FALSE(document.RunFile(file, false));
    EXPECT_EQ(port.recent.size(), 1u);
    // A cancelled dialog adds nothing.
    port.chosen.clear();
    EXPECT_FALSE(document.RunFile("", false));
    EXPECT_EQ(port.recent.size(), 1u);
}

TEST_F(CmdDocumentWindow, ChangedSetsPostTheViewUpdatesAfterTheRunAndBeforeADialog)
{
    document.RunText("QN = 2", true);
    EXPECT_TRUE(port.updates.empty()) << "nothing changed";
    document.RunText("FILL(X(DS(1)), 0, 1)", true);
    ASSERT_EQ(port.updates.size(), 1u);
    EXPECT_TRUE(port.updates[0].first);
    EXPECT_TRUE(sets.Marked(0));
    // The marks stay until the next run: a box or dialog posts them first.
    std::string name;
    document.MessageBox(CmdMessageBoxForm{});
    document.InputNumbers(CmdInputForm{}, {});
    document.FileDialog(CmdFileDialogForm{CmdFileDialogKind::Open, "", 1}, name);
    document.Pause(0);
    EXPECT_EQ(port.updates.size(), 5u);
    document.Print("x");
    EXPECT_EQ(port.updates.size(), 5u) << "output shows no dialog";
}

}  // namespace ORV_UNITY_ID
