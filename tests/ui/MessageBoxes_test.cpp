/*
 * Checks the texts, captions, styles and return values of the message box helpers without opening
 * a window. The fixture puts ScriptedPrompts in place of the real prompts; each box a helper shows
 * is recorded there in call order, and a queued answer becomes its return value. Tests therefore
 * call the helpers first and then look at the recorded boxes by index, where a call that shows
 * nothing takes up no index. The padding of short texts is tested directly and then used to build
 * expected texts.
 */
#include "ui/MessageBoxes.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/HelpPort.h"
#include "support/ScriptedPrompts.h"
#include "platform/WinDefs.h"

namespace ORV_UNITY_ID {

namespace {

class MessageBoxes : public testing::Test {
protected:
    // Declared before scope, which refers to it and must be destroyed first.
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    const std::vector<ScriptedPrompts::Shown>& Boxes() const { return prompts.Boxes(); }
};

std::string Blanks(size_t n) { return std::string(n, ' '); }

} // namespace

TEST(PadMessageText, WidensTextsShorterThan40Characters)
{
    struct Case { size_t len; size_t before; size_t after; };
    // The blanks in front fit (52 - len) / 2 in integer division: 39 characters give 13 / 2 = 6,
    // and 10 give 21. Those behind stop growing at 42 for the shortest texts.
    const Case cases[] = {{0, 26, 42}, {10, 21, 42}, {39, 6, 30}, {30, 11, 35}};
    for (const Case& c : cases) {
        std::string text(c.len, 'x');
        EXPECT_EQ(PadMessageText(text.c_str()), Blanks(c.before) + text + Blanks(c.after)) << c.len;
    }
    // 40 is the first length that comes back unchanged.
    std::string forty(40, 'x');
    EXPECT_EQ(PadMessageText(forty.c_str()), forty);
}

TEST(PadMessageText, CountsCharactersNotBytes)
{
    // 39 characters, 42 bytes: still padded like 39 characters.
    std::string text = "äöü" + std::string(36, 'x');
    // In UTF-8 each umlaut takes two bytes, so a byte count of 42 would pass the limit and get no
    // padding.
    EXPECT_EQ(PadMessageText(text.c_str()), Blanks(6) + text + Blanks(30));
}

TEST_F(MessageBoxes, ErrorAndWarningBoxesUseTheirCaptionsAndIcons)
{
    ErrorBox(nullptr, "Datei fehlt");
    WarningBox(nullptr, "Vorsicht");
    ErrorBox(nullptr, "");
    WarningBox(nullptr, nullptr);
    // Four calls, two boxes: an empty or null text shows nothing. ASSERT stops the test before the
    // indexing below can run past the end.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].caption, "Fehler:");
    EXPECT_EQ(Boxes()[0].text, PadMessageText("Datei fehlt"));
    EXPECT_EQ(Boxes()[0].style, MB_ICONERROR);
    EXPECT_EQ(Boxes()[1].caption, "Achtung:");
    EXPECT_EQ(Boxes()[1].style, MB_ICONWARNING);
}

TEST_F(MessageBoxes, PaddedBoxReturnsTheAnswerAndSkipsPaddingForLongCaptions)
{
    // Queued before the call, because the box is answered while MessageBoxPadded runs.
    prompts.QueueAnswer(IDNO);
    EXPECT_EQ(MessageBoxPadded(nullptr, "Speichern?", "Achtung:", MB_ICONQUESTION | MB_YESNO), IDNO);
    EXPECT_EQ(Boxes()[0].text, PadMessageText("Speichern?"));
    std::string longCaption(45, 'c');
    MessageBoxPadded(nullptr, "0123456789", longCaption.c_str(), MB_OK);
    // Ten characters would be padded under a short caption; the caption of 45 prevents it.
    EXPECT_EQ(Boxes()[1].text, "0123456789");
    // An empty text still shows its box, all blanks.
    MessageBoxPadded(nullptr, "", "x", MB_OK);
    EXPECT_EQ(Boxes()[2].text, Blanks(26 + 42));
}

TEST_F(MessageBoxes, CaptionAndHelpVariants)
{
    // With no text the functions return 1 without showing a box.
    EXPECT_EQ(ErrorBoxCaption(nullptr, "", "Titel"), 1);
    EXPECT_EQ(ErrorBoxCaptionHelp(nullptr, nullptr, "Titel", 5), 1);
    EXPECT_TRUE(Boxes().empty());
    ErrorBoxCaption(nullptr, "kurz", "Titel");
    ErrorBoxHelp(nullptr, "kurz", 812);
    EXPECT_EQ(Boxes()[0].text, PadMessageText("kurz"));
    EXPECT_EQ(Boxes()[1].text, "kurz");  // the help variants are not padded
    EXPECT_EQ(Boxes()[1].style, MB_ICONERROR | MB_HELP);
    EXPECT_EQ(MessageBoxHelpTopic(), 812);
    ErrorBox(nullptr, "ohne Hilfe");
    // A box without help resets the topic, so 812 does not linger from the box before.
    EXPECT_EQ(MessageBoxHelpTopic(), 0);
    EXPECT_EQ(Boxes()[2].style & MB_HELP, 0u);
}

TEST_F(MessageBoxes, FileErrorBoxTexts)
{
    FileErrorBox(nullptr, "/data/m31.fit", "Lesefehler", nullptr, 0);
    FileErrorBox(nullptr, "", "Lesefehler", "", 0);
    FileErrorBox(nullptr, "a.fit", "", "x", 0);
    FileErrorBox(nullptr, "a.fit", "Fehlt", "Eigener Titel:", 33);
    // The call with an empty message shows nothing, so index 2 belongs to the fourth call.
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[0].text, "/data/m31.fit :\n\nLesefehler");
    EXPECT_EQ(Boxes()[0].caption, "Fehler:");
    // A missing name replaces the message "Lesefehler" instead of adding to it.
    EXPECT_EQ(Boxes()[1].text, "Kein Dateiname angegeben!");
    EXPECT_EQ(Boxes()[1].caption, "Fehler:");
    EXPECT_EQ(Boxes()[2].caption, "Eigener Titel:");
    EXPECT_EQ(Boxes()[2].style, MB_ICONERROR | MB_HELP);
}

TEST_F(MessageBoxes, FileWarningBoxWithoutNameShowsTwoBoxes)
{
    FileWarningBox(nullptr, nullptr, "Nicht gespeichert", "", 0);
    // Unlike FileErrorBox, the warning reports the missing name and then still shows its own
    // message.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text, "Kein Dateiname angegeben!");
    EXPECT_EQ(Boxes()[0].caption, "Achtung:");
    EXPECT_EQ(Boxes()[1].text, "Nicht gespeichert");
    EXPECT_EQ(Boxes()[1].caption, "");  // an empty caption stays empty
    EXPECT_EQ(Boxes()[1].style, MB_ICONWARNING);
    FileWarningBox(nullptr, "b.xdf", "Alt", nullptr, 0);
    EXPECT_EQ(Boxes()[2].caption, "Achtung:");
    EXPECT_EQ(Boxes()[2].text, "b.xdf :\n\nAlt");
}

TEST_F(MessageBoxes, FileMessageBoxChoosesByFlag)
{
    // True selects the warning form, false the error form.
    FileMessageBox(nullptr, "c.txt", "t", true, 0);
    FileMessageBox(nullptr, "c.txt", "t", false, 0);
    EXPECT_EQ(Boxes()[0].caption, "Achtung:");
    EXPECT_EQ(Boxes()[1].caption, "Fehler:");
}

}  // namespace ORV_UNITY_ID
