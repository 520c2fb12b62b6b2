// The real client running programs of the command language from command
// files: its main window shown after the start-up sequence, scripted
// prompts, and what a program wrote into the command window and the boxes it
// showed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "app/QuelmoApp.h"
#include "data/QuelmoData.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

// Global names: the header is included once per batch of test files.

// The command window's whole text; empty while the client has none.
inline std::string CmdWindowText(Quelmo& client)
{
    CmdFrame* frame = CmdFrame::Find(&client);
    return frame && frame->Edit() ? frame->Edit()->toPlainText().toStdString() : std::string();
}

class CommandProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        app_.InitMainWindow();
        app_.Client()->SetStartupStage(2);  // the start-up sequence has run
        app_.Frame()->show();
    }
    Quelmo& Client() { return *app_.Client(); }
    const QuelmoData& Set(uint32_t n) { return *Client().Sets().GetSet(n); }

    // Runs the program as a command file; the text it wrote into the
    // command window, without the window's prompts and line breaks.
    std::string RunFile(const std::string& program)
    {
        const std::string path = TestTempPath("programm.qcm");
        std::ofstream(path) << program;
        const size_t before = WindowText().size();
        RunPath(path, program);
        std::string out = WindowText().substr(before);
        std::erase_if(out, [](char c) { return c == '>' || c == '\n'; });
        return out;
    }
    // Gives the client the command file: as its run dialog does, which
    // answers 1 for a file that ran.
    virtual void RunPath(const std::string& path, const std::string& program)
    {
        EXPECT_EQ(Client().RunCmdFileMessage(path.c_str()), 1) << program;
    }
    std::string WindowText() { return CmdWindowText(Client()); }
    // The texts of the boxes shown since the last call.
    std::vector<std::string> TakeBoxes()
    {
        std::vector<std::string> texts;
        for (size_t i = boxesSeen_; i < prompts_.Boxes().size(); ++i)
            texts.push_back(prompts_.Boxes()[i].text);
        boxesSeen_ = prompts_.Boxes().size();
        return texts;
    }

    ScriptedPrompts prompts_;
    PromptsScope scope_{prompts_};
    QuelmoApp app_{{"orvanex"}};
    size_t boxesSeen_ = 0;
};
