// A command file in the command window moves a number and an array through
// the real clipboard, asks for an optics window's handle and acts on real
// plot and image windows: the client's services and the windows' ports
// answer the built-ins.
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

std::string RunJob(const char* name, const char* body)
{
    const std::string path = TestTempPath(name);
    std::ofstream(path) << body;
    QuelmoApp app{{"orvanex", path}};
    app.InitMainWindow();
    app.Frame()->show();
    app.ProcessStartFiles();
    CmdFrame* frame = CmdFrame::Find(app.Client());
    return frame ? frame->Edit()->toPlainText().toStdString() : std::string();
}

}  // namespace

TEST(QuelmoScriptClipboard, ACommandFileCopiesAndPastesThroughTheClipboard)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    const std::string text = RunJob("clip.qcm",
                                    "@VAR N, A, S\n"
                                    "@COPY(1/3)\n"
                                    "@PASTE(N)\n"
                                    "@PRINT(\"Zahl \")\n"
                                    "@PRINT(N == 0.3333333333333)\n"
                                    "@COPY(MATRIX(2, 1.5, 2.5, 3.5, 4.5))\n"
                                    "@PASTE(A)\n"
                                    "@PRINT(\" Feld \")\n"
                                    "@PRINT(A[1, 1])\n"
                                    "@COPY(\"x\" / \"y\", \";\")\n"
                                    "@PASTE(S)\n"
                                    "@PRINT(\" Text \")\n"
                                    "@PRINT(S)\n"
                                    "@PRINT(OPTICS(2))\n");
    EXPECT_NE(text.find("Zahl 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Feld 4.5"), std::string::npos) << text;
    EXPECT_NE(text.find("Text x;y"), std::string::npos) << text;
    EXPECT_NE(text.find("Optikauswertung 2 ("), std::string::npos) << text;
}

TEST(QuelmoScriptClipboard, ACommandFileDrivesAnImageWindow)
{
    // A new image window, a black image of a size, one painted star found
    // again, a section set, an array mapped through the identity.
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    const std::string text = RunJob("bild.qcm",
                                    "@HANDLE W\n"
                                    "@VAR T, S, M\n"
                                    "@W = IMAGE()\n"
                                    "@PRINT(\"Fenster \")\n"
                                    "@PRINT(W)\n"
                                    "@DIM(W, 120, 90)\n"
                                    "@T = W.FINDSTARS()\n"
                                    "@PRINT(\" leer \")\n"
                                    "@PRINT(DIMS(T))\n"
                                    "@S = MATRIX(17, 60.0, 40.0, 30000, 4, 0, 0, 0, 30000, 4, 0, 0, 0, 30000, 4, 0, 0, 0)\n"
                                    "@W.ADDSTARS(S, 7, 1, 3)\n"
                                    "@T = W.FINDSTARS()\n"
                                    "@PRINT(\" Sterne \")\n"
                                    "@PRINT(DIMS(T))\n"
                                    "@PRINT(\" bei \")\n"
                                    "@PRINT(FORMAT(\"%.2f %.2f\", T[0, 0], T[1, 0]))\n"
                                    "@PRINT(\" Bereich \")\n"
                                    "@PRINT(W.SETRANGE(1, 0, 10, 10, 50, 40))\n"
                                    "@M = MAPIMAGE(MATRIX(4, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16), VECTOR(1, 0, 0, 1), 0, 1)\n"
                                    "@PRINT(\" Abbild \")\n"
                                    "@PRINT(DIMS(M))\n");
    // An empty sky gives no table; the painted star is found where it was
    // painted; SETRANGE answers 0 as it always does; the mapped 4 x 4 array
    // keeps its two dimensions.
    EXPECT_NE(text.find("Fenster Bildbearbeitung 1 (\"Bild 1\") leer -1 Sterne 2 bei 60.00 40.00 Bereich 0 Abbild 2"),
              std::string::npos)
        << text;
}

// The window built-ins on real windows: the client's window operations
// (title, validity, closing) and the windows' documents (comment, modified
// mark, file name) answer as the user sees the windows.
TEST(QuelmoScriptClipboard, ACommandFileActsOnRealWindows)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    const std::string text = RunJob("fenster.qcm",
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
    EXPECT_NE(text.find("Kommentar Kommentar A"), std::string::npos) << text;
    EXPECT_NE(text.find("Sauber 0"), std::string::npos) << text;
    EXPECT_NE(text.find("Geaendert 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Datei /tmp/mond.ipr"), std::string::npos) << text;
    EXPECT_NE(text.find("Gueltig 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Zu 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Danach 0"), std::string::npos) << text;
    EXPECT_NE(text.find("Ende"), std::string::npos) << text;
}

}  // namespace ORV_UNITY_ID
