// Strg+F4 typed through the X server into the program as a user starts it
// (fresh settings, its empty image window active): the active document
// window closes, of every kind the user opens by keys, and the main window's
// own menus show when none is left.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <string>

#include "xroad/XRoadSteps.h"

namespace ORV_UNITY_ID {

namespace {

using xroad::XSession;

class XWindowKeys : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.Ready()) << "X server or window manager did not start";
    }
    void TearDown() override
    {
        if (HasFailure())
            x.ReportFailure("window_keys", testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    XSession x;
};

}  // namespace

// The README's second quick start, step 1: the start's empty image window
// closed with Strg+F4; "Datei > Import > Textformate..." of the main window
// is then there, typed by its access letters.
TEST_F(XWindowKeys, StrgF4ClosesTheStartImageWindowAndTheMainMenusShow)
{
    ASSERT_TRUE(x.Start());
    ASSERT_TRUE(x.WaitActive("^Orvanex")) << x.ActiveTitle();
    ASSERT_TRUE(xroad::WaitDocumentArea(x, [](long empty) { return empty >= 0; }));
    const long before = x.EmptyDocumentArea();
    x.Shot("window_keys", "01_start");
    x.Key("ctrl+F4");
    // The image window went: the document area shows more of its empty
    // background.
    EXPECT_TRUE(xroad::WaitDocumentArea(x, [&](long empty) { return empty > before + 20000; }))
        << "empty area " << before << " -> " << x.EmptyDocumentArea();
    x.Shot("window_keys", "02_after_strg_f4");
    // Alt+D, I twice ("Datei-&Info" has the letter first; the second
    // opens "&Import"), T: the main window's Datei > Import >
    // Textformate..., whose file question opens (the image window's Datei
    // menu has no Import).
    x.Key("alt+d");
    x.Key("i");
    x.Key("i");
    x.Key("t");
    EXPECT_TRUE(x.WaitWindow("Text-Datei importieren", 15)) << "no text import offered";
    x.Shot("window_keys", "03_import");
    x.Key("Escape");
    EXPECT_TRUE(x.WaitGone("Text-Datei importieren"));
    EXPECT_TRUE(x.ProgramRunning());
}

// Strg+F4 in each kind of document window the user opens from the main
// window's keys, one after the other: each closes, the program stays.
TEST_F(XWindowKeys, StrgF4ClosesEveryKindOfDocumentWindow)
{
    const std::string data = xroad::WriteTwoColumns(x.Dir() + "/daten.txt");
    ASSERT_TRUE(x.Start({data}));
    // The file of the command line is imported: "Datei im Textformat
    // laden" and the target, both with Return.
    ASSERT_TRUE(xroad::AnswerStartImport(x));
    ASSERT_TRUE(x.WaitActive("^Orvanex")) << x.ActiveTitle();
    // A start with a file opens no empty image window; a data view the
    // import may have opened is closed with Strg+F4 first.
    xroad::CloseAllByStrgF4(x);
    const long empty = x.EmptyDocumentArea();
    x.Shot("window_keys", "10_empty");

    struct Kind {
        const char* name;
        const char* keys;
        const char* dialog;  // dialogs that open first, answered with Return
        const char* second;
    };
    const Kind kinds[] = {
        {"Bildbearbeitungsfenster", "ctrl+shift+i", nullptr, nullptr},
        {"Befehlszeile", "ctrl+b", nullptr, nullptr},
        {"Editorfenster", "ctrl+shift+e", nullptr, nullptr},
        {"Kurvenfit", "ctrl+shift+f", nullptr, nullptr},
        {"Datenansichtsfenster", "ctrl+shift+d", ".", nullptr},
        {"Plotfenster", "ctrl+shift+p", "^Plotkurven auswählen$", "^Diagramm erzeugen$"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        ASSERT_TRUE(x.Activate(x.MainWindow().id));
        x.Key(kind.keys);
        if (kind.second)  // either or both, as the program asks
            xroad::AnswerWithReturnWhereAsked(x, {kind.dialog, kind.second}, 1);
        else
            xroad::AnswerDialogsWithReturn(x, kind.dialog);
        ASSERT_TRUE(x.WaitActive("^Orvanex")) << x.ActiveTitle();
        ASSERT_TRUE(xroad::WaitDocumentArea(x, [&](long now) { return now >= 0 && now < empty - 20000; }))
            << "no window opened";
        x.Shot("window_keys", std::string("11_") + kind.name);
        ASSERT_TRUE(xroad::CloseAllByStrgF4(x, empty)) << "Strg+F4 left the window";
        EXPECT_TRUE(x.ProgramRunning());
    }
}

}  // namespace ORV_UNITY_ID
