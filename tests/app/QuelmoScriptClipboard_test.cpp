// A command file in the command window moves a number and an array through
// the real clipboard and asks for an optics window's handle: the client's
// services answer the requests the built-ins send.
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

}  // namespace ORV_UNITY_ID
