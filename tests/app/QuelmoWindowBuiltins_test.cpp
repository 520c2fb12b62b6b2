// A command file in the command window acts on real plot and image windows
// through the window built-ins: the client's window operations (title,
// validity, closing) and the windows' document ports (comment, modified
// mark, file name) answer as the user sees the windows.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <fstream>
#include <string>

#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Runs the command file in a new client; the command window's text.
std::string RunWindowJob(const char* name, const char* body)
{
    const std::string path = TestTempPath(name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the client opens the file.
    std::ofstream(path) << body;
    // The first argument stands for the program name, the second is the file to process at start.
    // The client is local to this function, so its windows are gone once it returns.
    QuelmoApp app{{"orvanex", path}};
    app.InitMainWindow();
    app.Frame()->show();
    // The text is read right after this call without waiting on events, so the job has to have
    // printed its output by the time it returns.
    app.ProcessStartFiles();
    CmdFrame* frame = CmdFrame::Find(app.Client());
    // The text is copied out while the window still exists. Without a command window the result is
    // empty, and each check in the test then fails instead of a null pointer being followed.
    return frame ? frame->Edit()->toPlainText().toStdString() : std::string();
}

}  // namespace

// Each label and its value come from separate PRINT calls, and the checks look for both side by
// side: " Sauber " followed by 0 must read "Sauber 0". This ties a value to its own step, and
// relies on PRINT putting nothing between the two.
TEST(QuelmoWindowBuiltins, ACommandFileActsOnRealWindows)
{
    // Set up before the client is made and outliving it, so a box raised at any point of the run,
    // closing included, meets the scripted prompts.
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    // SETDIRTY() without an argument sets the mark again, so it is cleared a second time before
    // CLOSE and the plot closes unmodified.
    const std::string text = RunWindowJob("fenster.qcm",
                                          "@HANDLE P, W\n"
                                          "@P = PLOT()\n"
                                          "@P.SETTITLE(\"Messreihe\")\n"
                                          "@PRINT(\"Titel \")\n"
                                          "@PRINT(P.GETTITLE())\n"
                                          "@P.SETCMNT(\"Kommentar A\")\n"
                                          "@PRINT(\" Kommentar \")\n"
                                          "@PRINT(P.GETCMNT())\n"
                                          "@P.SETDIRTY(0)\n"
                                          "@PRINT(\" Sauber \")\n"
                                          "@PRINT(P.ISDIRTY())\n"
                                          "@P.SETDIRTY()\n"
                                          "@PRINT(\" Geaendert \")\n"
                                          "@PRINT(P.ISDIRTY())\n"
                                          "@W = IMAGE()\n"
                                          "@W.SETFILENAME(\"/tmp/mond.ipr\")\n"
                                          "@PRINT(\" Datei \")\n"
                                          "@PRINT(W.GETFILENAME(1))\n"
                                          "@P.SETDIRTY(0)\n"
                                          "@PRINT(\" Gueltig \")\n"
                                          "@PRINT(ISVALID(P))\n"
                                          "@PRINT(\" Zu \")\n"
                                          "@PRINT(P.CLOSE())\n"
                                          "@PRINT(\" Danach \")\n"
                                          "@PRINT(ISVALID(P))\n"
                                          "@PRINT(\" Ende\")\n");
    EXPECT_NE(text.find("Titel Messreihe"), std::string::npos) << text;
    // The first word is the printed label, the rest is the comment read back.
    EXPECT_NE(text.find("Kommentar Kommentar A"), std::string::npos) << text;
    EXPECT_NE(text.find("Sauber 0"), std::string::npos) << text;
    EXPECT_NE(text.find("Geaendert 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Datei /tmp/mond.ipr"), std::string::npos) << text;
    EXPECT_NE(text.find("Gueltig 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Zu 1"), std::string::npos) << text;
    // The handle P outlives its window: asking about it after CLOSE gives 0.
    EXPECT_NE(text.find("Danach 0"), std::string::npos) << text;
    // The last line of the job, so using the closed window's handle did not stop it.
    EXPECT_NE(text.find("Ende"), std::string::npos) << text;
}

}  // namespace ORV_UNITY_ID
