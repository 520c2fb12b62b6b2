// The command window as a newcomer meets it, typed into through the X
// server: a command file run from the main menu ("Datei > Befehlsdatei
// ausführen..."), then a command typed at the prompt; a macro of the image
// window's menu, whose command file runs unseen in the command window, then
// a command typed there; and a declaration of a name the language has taken,
// whose message names it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "xroad/XRoadSteps.h"

namespace ORV_UNITY_ID {

namespace {

using xroad::Window;
using xroad::XSession;

class XCommandWindowRoad : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x.Ready()) << "X server or window manager did not start"; }
    void TearDown() override
    {
        if (HasFailure())
            x.ReportFailure("command_window", testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // The program started fresh, its start image window closed (Strg+F4):
    // the main window's own menus.
    bool StartWithMainMenus()
    {
        if (!x.Start() || !x.WaitActive("^Orvanex"))
            return false;
        xroad::WaitDocumentArea(x, [](long empty) { return empty >= 0; });
        return xroad::CloseAllByStrgF4(x);
    }
    // The command window's whole text, as the user selects it (a click into
    // it, Strg+Pos1, Strg+Shift+Ende) and X's primary selection holds it.
    std::string CommandWindowText()
    {
        x.Key("ctrl+Home");
        x.Key("ctrl+shift+End");
        std::string text;
        xroad::WaitUntil([&] {
            text = xroad::Capture({"xclip", "-selection", "primary", "-o"}, x.Env(), nullptr, 10);
            return !text.empty();
        }, 10);
        return text;
    }
    // A line typed where the caret is and Return; the text the window then
    // shows.
    std::string Command(const std::string& line)
    {
        x.Type(line);
        x.Key("Return");
        return CommandWindowText();
    }

    XSession x;
};

}  // namespace

// The command file's output ends with a line break before the prompt: the
// command typed next runs on its own and prints its value.
TEST_F(XCommandWindowRoad, ACommandFileRunFromTheMenuLeavesThePromptOnALineOfItsOwn)
{
    ASSERT_TRUE(xroad::OnPath("xclip")) << "xclip reads the X selection here; ./build.sh installs it";
    const std::string file = x.Dir() + "/summe.qcm";
    {
        std::ofstream out(file);
        out << "@VAR S, I, N\n@S = 0; I = 1\n@WHILE(I <= 10) { S += I * I; I += 1 }\n@N = 1\n"
               "@DO { N *= 2 } WHILE(N <= 1000)\n@PRINT(FORMAT(\"Summe %g, Zweierpotenz %g;\", S, N))\n";
    }
    ASSERT_TRUE(StartWithMainMenus());
    // Datei (Alt+D) > "Befehlsdatei &ausführen..." (A).
    x.Key("alt+d");
    x.Key("a");
    ASSERT_TRUE(x.WaitActive("^Befehldatei ausführen \\(\\*\\.qcm\\)$")) << "active: " << x.ActiveTitle();
    x.Key("ctrl+a");
    x.Type(file);
    x.Key("Return");
    ASSERT_TRUE(x.WaitActive("^Orvanex")) << x.ActiveTitle();
    // The user types where the caret stands after the run (the text is not
    // read before: selecting it moves the caret).
    std::this_thread::sleep_for(std::chrono::seconds(2));
    x.Shot("command_window", "01_file_run");
    const std::string after = Command("PRINT(1)");
    x.Shot("command_window", "02_print_typed");
    EXPECT_NE(after.find("Summe 385, Zweierpotenz 1024;"), std::string::npos) << after;
    EXPECT_NE(after.find("\n>PRINT(1)\n1"), std::string::npos) << after;
    EXPECT_EQ(after.find("Syntaxfehler"), std::string::npos) << after;
}

// How much dark ink the main window shows (pixels well below mid-grey).
long DarkPixels(const XSession::Picture& p)
{
    long n = 0;
    for (int y = 0; y < p.h; ++y)
        for (int xx = 0; xx < p.w; ++xx) {
            const uint32_t c = p.At(xx, y);
            n += ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255) < 3 * 100;
        }
    return n;
}

// A command file that prints far more lines than the window is high, run
// from the menu into the open command window: the window then shows the
// end of the output, a wide line of W, not the dots at its top.
TEST_F(XCommandWindowRoad, AfterAFileRunsItsLastLineIsInView)
{
    ASSERT_TRUE(xroad::OnPath("xclip")) << "xclip reads the X selection here; ./build.sh installs it";
    const std::string file = x.Dir() + "/punkte.qcm";
    const std::string wide(50, 'W');
    std::ofstream(file) << "@VAR ZAHL\n@ZAHL = 0\n@WHILE(ZAHL < 80) { @ZAHL += 1; @PRINT(\".\\n\") }\n@PRINT(\"" << wide
                        << "\")\n";
    ASSERT_TRUE(StartWithMainMenus());
    x.Key("ctrl+b");
    ASSERT_TRUE(xroad::WaitUntil([&] { return CommandWindowText().find('>') != std::string::npos; }, 20))
        << "no prompt in a command window";
    x.Key("ctrl+End");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long before = DarkPixels(x.Grab(x.MainWindow().id));
    // Datei (Alt+D) > "Befehlsdatei &ausführen..." (A).
    x.Key("alt+d");
    x.Key("a");
    ASSERT_TRUE(x.WaitActive("^Befehldatei ausführen \\(\\*\\.qcm\\)$")) << "active: " << x.ActiveTitle();
    x.Type(file);
    x.Key("Return");
    ASSERT_TRUE(x.WaitActive("^Orvanex")) << x.ActiveTitle();
    long after = 0;
    // The line of W in sight: some ten dark pixels and more per letter.
    const bool shown = xroad::WaitUntil([&] { return (after = DarkPixels(x.Grab(x.MainWindow().id))) > before + 400; }, 15);
    x.Shot("command_window", "41_long_file_run");
    EXPECT_TRUE(shown) << "dark pixels before the run " << before << ", after it " << after;
    // The text is all there.
    const std::string text = CommandWindowText();
    EXPECT_NE(text.find(".\n.\n" + wide), std::string::npos) << text;
}

// A macro of the image window ("Makro > Lupe" runs Bild-Lupe.qcm from the
// program's folder) hands its command file to the command window, which
// runs it unseen in a minimised window while the image window keeps the
// keys: the macro runs twice from the keys. Strg+B brings the command window
// up: each run's output ends with a line break, and the command typed next
// runs at a prompt of its own.
TEST_F(XCommandWindowRoad, AMacroOfTheImageWindowLeavesThePromptOnALineOfItsOwn)
{
    ASSERT_TRUE(xroad::OnPath("xclip")) << "xclip reads the X selection here; ./build.sh installs it";
    // The program starts in its folder, where a user keeps the macro files.
    std::ofstream(x.Dir() + "/Bild-Lupe.qcm")
        << "@V0 = 4; V1 = 160 / V0\n@PRINT(FORMAT(\"Lupe %g-fach, Ausschnitt %g Pixel;\", V0, V1))\n";
    ASSERT_TRUE(x.Start());
    ASSERT_TRUE(x.WaitActive("^Orvanex")) << x.ActiveTitle();
    // The start's image window is the active one, with its menus.
    ASSERT_TRUE(xroad::WaitDocumentArea(x, [](long empty) { return empty >= 0; }));
    x.Shot("command_window", "31_image_window");
    // Makro (Alt+M) > "&Lupe" (L), twice: the second time the keys still
    // reach the image window's menu.
    for (int run = 0; run < 2; ++run) {
        x.Key("alt+m");
        x.Key("l");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        ASSERT_TRUE(x.WaitActive("^Orvanex")) << x.ActiveTitle();
    }
    x.Shot("command_window", "32_macro_run_twice");
    // Strg+B: the command window, the caret where the runs left it.
    x.Key("ctrl+b");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string after = Command("PRINT(2 + 3)");
    x.Shot("command_window", "33_print_typed");
    const std::string output = "Lupe 4-fach, Ausschnitt 40 Pixel;";
    EXPECT_NE(after.find(output + "\n>" + output + "\n>PRINT(2 + 3)\n5"), std::string::npos) << after;
    EXPECT_EQ(after.find("Syntaxfehler"), std::string::npos) << after;
}

// H is Planck's constant: "HANDLE H, P" is refused with a message that
// names H.
TEST_F(XCommandWindowRoad, ADeclarationOfATakenNameNamesIt)
{
    ASSERT_TRUE(xroad::OnPath("xclip")) << "xclip reads the X selection here; ./build.sh installs it";
    ASSERT_TRUE(StartWithMainMenus());
    // Strg+B opens the command window.
    x.Key("ctrl+b");
    ASSERT_TRUE(xroad::WaitUntil([&] { return CommandWindowText().find('>') != std::string::npos; }, 20))
        << "no prompt in a command window";
    const std::string text = Command("HANDLE H, P");
    x.Shot("command_window", "11_handle_h");
    EXPECT_NE(text.find("Der Bezeichner H wird schon verwendet"), std::string::npos) << text;
}

// Esc where the focus is, during a program that runs without end: the
// command window asks whether to end it, Return on "Ja" ends it, and the
// next command typed runs at the prompt.
TEST_F(XCommandWindowRoad, EscDuringARunEndsItAtTheUsersWord)
{
    ASSERT_TRUE(xroad::OnPath("xclip")) << "xclip reads the X selection here; ./build.sh installs it";
    ASSERT_TRUE(StartWithMainMenus());
    x.Key("ctrl+b");
    ASSERT_TRUE(xroad::WaitUntil([&] { return CommandWindowText().find('>') != std::string::npos; }, 20))
        << "no prompt in a command window";
    x.Key("ctrl+End");
    x.Type("VAR I; I = 0; WHILE(1) { I += 1 }");
    x.Key("Return");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    x.Key("Escape");
    ASSERT_TRUE(x.WaitActive("^Befehlszeile:$")) << "no question; active: " << x.ActiveTitle();
    x.Shot("command_window", "21_esc_question");
    x.Key("Return");  // "Ja", the default button
    ASSERT_TRUE(x.WaitGone("^Befehlszeile:$"));
    ASSERT_TRUE(x.WaitActive("^Orvanex")) << x.ActiveTitle();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    x.Key("ctrl+End");
    const std::string text = Command("PRINT(6 * 7)");
    x.Shot("command_window", "22_after_esc");
    EXPECT_NE(text.find(">PRINT(6 * 7)\n42"), std::string::npos) << text;
}

}  // namespace ORV_UNITY_ID
