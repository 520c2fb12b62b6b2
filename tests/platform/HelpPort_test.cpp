#include "platform/HelpPort.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>
#include <cstdio>
#include <fstream>

#include "platform/Controls.h"
#include "platform/HelpArgument.h"
#include "platform/QtHelpPort.h"
#include "support/RecordingHelpPort.h"
#include "support/ScriptedPrompts.h"
#include "platform/WinDefs.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Help files in a folder of the test's own; HTML help chosen at the start.
class HelpTest : public testing::Test {
protected:
    HelpTest() : scope_(help), prompts_(sp)
    {
        SetHelpFolder(TestTempDir());
        SelectOldHelp(false);
    }
    ~HelpTest() override
    {
        SetHelpFolder("");
        SelectOldHelp(false);
    }
    std::string Chm() const { return TestTempDir() + "/Orvanex.chm"; }

    RecordingHelpPort help;
    ScriptedPrompts sp;

private:
    HelpScope scope_;
    PromptsScope prompts_;
};

} // namespace

TEST_F(HelpTest, CommandsAreTranslatedForTheHtmlHelp)
{
    const HelpMap map[] = {{1111, 5006}, {1305, 6123}, {0, 0}};
    QWidget dlg;
    auto* button = new QPushButton(&dlg);
    SetCtrlId(button, 1305);
    const std::string keyword = "Plot";
    EXPECT_TRUE(ShowHelp(&dlg, HELP_CONTEXT, 42));
    EXPECT_TRUE(ShowHelp(button, HELP_WM_HELP, HelpArgument{0, map}));
    EXPECT_TRUE(ShowHelp(button, HELP_CONTEXTMENU, HelpArgument{0, map}));
    EXPECT_TRUE(ShowHelp(&dlg, HELP_WM_HELP, HelpArgument{0, map})); // no control id
    EXPECT_TRUE(ShowHelp(&dlg, HELP_CONTENTS, 0));
    EXPECT_TRUE(ShowHelp(&dlg, HELP_FINDER, 0));
    EXPECT_TRUE(ShowHelp(&dlg, HELP_KEY, HelpArgument{0, nullptr, keyword.c_str()}));
    EXPECT_TRUE(ShowHelp(&dlg, 99, 0));
    help.results = {true};
    EXPECT_FALSE(ShowHelp(&dlg, HELP_QUIT, 0)); // closing never counts as shown

    struct Expected {
        QWidget* window;
        int command;
        int topic;
    };
    const Expected expected[] = {
        {nullptr, HH_HELP_CONTEXT, 42},      {button, HH_TP_HELP_WM_HELP, 6123}, {button, HH_TP_HELP_CONTEXTMENU, 6123},
        {nullptr, HH_HELP_CONTEXT, 5011},    {nullptr, HH_DISPLAY_TOC, 0},       {&dlg, HH_DISPLAY_TOPIC, 0},
        {nullptr, HH_KEYWORD_LOOKUP, 0},     {&dlg, HH_DISPLAY_TOC, 0},          {&dlg, HH_CLOSE_ALL, 0},
    };
    ASSERT_EQ(help.requests.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(help.requests[i].window, expected[i].window) << i;
        EXPECT_EQ(help.requests[i].command, expected[i].command) << i;
        EXPECT_EQ(help.requests[i].topic, expected[i].topic) << i;
        EXPECT_EQ(help.requests[i].system, HelpSystem::Html) << i;
    }
    EXPECT_EQ(help.requests[6].keyword, "Plot");
    EXPECT_TRUE(sp.Boxes().empty());

    // The menu help of a window without control id fails before any call,
    // and the failure asks as any other.
    sp.QueueAnswer(IDNO);
    EXPECT_FALSE(ShowHelp(&dlg, HELP_CONTEXTMENU, HelpArgument{0, map}));
    EXPECT_EQ(help.requests.size(), std::size(expected));
    EXPECT_EQ(sp.Boxes().size(), 1u);
}

// Both help files missing: the question whether the older system is to be
// used is not asked (its Yes could only fail); the files are named as
// missing, without the program's folder.
TEST_F(HelpTest, BothFilesMissingAreNamedWithoutAQuestion)
{
    help.results = {false, false};
    EXPECT_FALSE(ShowHelp(nullptr, HELP_CONTEXT, 7));
    ASSERT_EQ(sp.Boxes().size(), 1u);
    EXPECT_EQ(sp.Boxes()[0].caption, "Fehler beim Starten der Hilfe:");
    EXPECT_EQ(sp.Boxes()[0].text, "Die Hilfedatei Orvanex.chm (oder .hlp) ist nicht vorhanden!");
    EXPECT_EQ(sp.Boxes()[0].style & MB_TYPEMASK, static_cast<unsigned>(MB_OK));
    EXPECT_FALSE(OldHelpSelected());
    ASSERT_EQ(help.requests.size(), 1u);
}

TEST_F(HelpTest, MissingHtmlHelpAsksEachTimeAndNoKeepsIt)
{
    // The older system's file is there: it may be tried.
    std::ofstream(HelpFileName(HelpSystem::Old)) << "hlp";
    help.results = {false, false};
    sp.QueueAnswer(IDNO);
    sp.QueueAnswer(IDNO);
    EXPECT_FALSE(ShowHelp(nullptr, HELP_CONTEXT, 7));
    EXPECT_FALSE(ShowHelp(nullptr, HELP_CONTEXT, 7));
    ASSERT_EQ(sp.Boxes().size(), 2u);
    EXPECT_EQ(sp.Boxes()[0].caption, "Fehler beim Starten der Hilfe:");
    EXPECT_EQ(sp.Boxes()[0].text,
              "Die Hilfedatei " + Chm() + " ist nicht vorhanden!\nSoll stattdessen das alte Hilfesystem verwendet werden?");
    EXPECT_EQ(sp.Boxes()[0].style & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_FALSE(OldHelpSelected());

    // A file that is there but lacks the topic is named differently.
    std::ofstream(Chm()) << "chm";
    help.results = {false};
    sp.QueueAnswer(IDNO);
    EXPECT_FALSE(ShowHelp(nullptr, HELP_CONTEXT, 7));
    EXPECT_EQ(sp.Boxes().back().text, "Die Hilfedatei " + Chm() +
                                          " konnte nicht geöffnet werden\n oder enthält das gesuchte Thema nicht!"
                                          "\nSoll stattdessen das alte Hilfesystem verwendet werden?");
    std::remove(Chm().c_str());
    std::remove(HelpFileName(HelpSystem::Old).c_str());
}

TEST_F(HelpTest, YesTriesTheOlderSystemThenFallsBackSilently)
{
    const std::string both = "Die Hilfedatei " + TestTempDir() + "/Orvanex.chm (oder .hlp) ist nicht vorhanden!";
    // The older system's file is there but fails to open.
    std::ofstream(HelpFileName(HelpSystem::Old)) << "hlp";
    // Both systems fail: Yes, the older system fails too, the error box.
    help.results = {false, false};
    sp.QueueAnswer(IDYES);
    EXPECT_FALSE(ShowHelp(nullptr, HELP_CONTEXT, 7));
    ASSERT_EQ(sp.Boxes().size(), 2u);
    EXPECT_EQ(sp.Boxes()[1].text, both);
    EXPECT_TRUE(OldHelpSelected());
    ASSERT_EQ(help.requests.size(), 2u);
    EXPECT_EQ(help.requests[1].system, HelpSystem::Old);
    EXPECT_EQ(help.requests[1].command, HELP_CONTEXT); // the older system takes the command as it is

    // Next request: the older system fails, HTML help is tried without a
    // question, fails, and the same error box ends it with HTML help chosen.
    help.results = {false, false};
    EXPECT_FALSE(ShowHelp(nullptr, HELP_CONTEXT, 7));
    ASSERT_EQ(sp.Boxes().size(), 3u);
    EXPECT_EQ(sp.Boxes()[2].text, both);
    EXPECT_FALSE(OldHelpSelected());
    EXPECT_EQ(help.requests[2].system, HelpSystem::Old);
    EXPECT_EQ(help.requests[3].system, HelpSystem::Html);
    std::remove(HelpFileName(HelpSystem::Old).c_str());
}

TEST_F(HelpTest, ChoosingTheOlderSystemNeedsItsContentsToOpen)
{
    QWidget w;
    EXPECT_FALSE(ShowHelp(&w, HELP_CHOOSESYSTEM, 0));
    help.results = {true, false}; // close, then the older contents fail
    EXPECT_FALSE(ShowHelp(&w, HELP_CHOOSESYSTEM, 1));
    EXPECT_FALSE(OldHelpSelected());
    help.results = {true, true};
    EXPECT_TRUE(ShowHelp(&w, HELP_CHOOSESYSTEM, 1));
    EXPECT_TRUE(ShowHelp(&w, HELP_CHOOSESYSTEM, 0));
    EXPECT_EQ(help.requests.back().system, HelpSystem::Old);
    EXPECT_EQ(help.requests.back().command, HELP_CONTENTS);
    EXPECT_FALSE(ShowHelp(&w, HELP_CHOOSESYSTEM, 1)); // and back
}

TEST_F(HelpTest, HelpForTheWordAtTheCursor)
{
    ShowHelpForWord(nullptr, 300, "Plot(x)", 4); // right after the word
    ShowHelpForWord(nullptr, 300, "a  Plot", 4); // inside
    ShowHelpForWord(nullptr, 300, "a   b", 2);   // a blank between blanks
    ShowHelpForWord(nullptr, 0, "   ", 1);       // no word, no topic
    ShowHelpForWord(nullptr, 301, "Plot", 9);    // beyond the text
    ASSERT_EQ(help.requests.size(), 4u);
    EXPECT_EQ(help.requests[0].keyword, "Plot");
    EXPECT_EQ(help.requests[1].keyword, "Plot");
    EXPECT_EQ(help.requests[2].topic, 300);
    EXPECT_EQ(help.requests[3].topic, 301);
}

TEST_F(HelpTest, MessageBoxTopicStaysUntilReplaced)
{
    SetMessageBoxHelpTopic(77);
    ShowMessageBoxHelp(nullptr);
    ShowMessageBoxHelp(nullptr);
    SetMessageBoxHelpTopic(0);
    ShowMessageBoxHelp(nullptr);
    ASSERT_EQ(help.requests.size(), 2u);
    EXPECT_EQ(help.requests[1].topic, 77);
}

TEST(QtHelpPort, PagesOfTheHelpFolder)
{
    QtHelpPort port(TestTempDir() + "/nohelp");
    HelpCall call;
    call.command = HH_HELP_CONTEXT;
    call.topic = 5006;
    EXPECT_EQ(port.PagePath(call), TestTempDir() + "/nohelp/5006.html");
    EXPECT_FALSE(port.Call(nullptr, call)); // missing page: the launcher reports
    call.command = HH_DISPLAY_TOC;
    EXPECT_EQ(port.PagePath(call), TestTempDir() + "/nohelp/index.html");
    call.command = HH_KEYWORD_LOOKUP;
    EXPECT_EQ(port.PagePath(call), "");
    call.system = HelpSystem::Old;
    call.command = HELP_CONTENTS;
    EXPECT_FALSE(port.Call(nullptr, call));
}

}  // namespace ORV_UNITY_ID
