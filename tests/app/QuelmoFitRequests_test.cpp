// A command file drives a real fit window through the client: FIT opens it,
// SETDATA, SETMODEL and ITERATE fit NIST's Misra1a data, and the window's
// document holds the certified values; a request for a closed or foreign
// window answers 0; SETAXIS and SETAXISTEXT set the view's axis.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CommandPrograms.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "data/QuelmoData.h"
#include "fit/FitArrays.h"
#include "fit/FitModel.h"
#include "fit/win/FitWindow.h"
#include "fit/win/FitDialog.h"
#include "base/LevenMarqFit.h"
#include "fit/win/FitFrame.h"
#include "fit/win/FitFrameDialogs.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdWindowRequests.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "script/FitPort.h"
#include "script/ImageWindowPort.h"
#include "script/WindowRegistry.h"
#include "support/TestEnv.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "diagram/Diagram.h"
#include "platform/WinDefs.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"

namespace ORV_UNITY_ID {

// The command language's variables live for the program run, and a project
// saves them: each of the program's tests starts without the variables a
// command file of the test before it declared (the huge model below left
// strings of 600 000 characters in every later project).
const EachTestReset forgetCommandVariables([] { CmdClearAll(); });

namespace {

// The fit window the client holds (the last one).
FitFrame* LastFitFrame(Quelmo& client)
{
    FitFrame* frame = nullptr;
    for (DMDIChild* child : client.Children())
        if (auto* f = dynamic_cast<FitFrame*>(child))
            frame = f;
    return frame;
}

int RunFitProgram(Quelmo& client, const std::string& name, const std::string& text)
{
    const std::string path = TestTempPath(name);
    std::ofstream(path) << text;
    const int r = client.RunCmdFileMessage(path.c_str());
    QApplication::processEvents();
    std::filesystem::remove(path);
    return r;
}

// A client with scripted prompts, for programs that drive its fit windows.
class FitProgramClient : public testing::Test {
protected:

    // A fit file in the temporary folder, none there yet.
    static std::string FreshFitFile(const char* name)
    {
        const std::string path = TestTempPath(name);
        std::filesystem::remove(path);
        return path;
    }

    // Runs a program that saves a fit; the comment asked for is taken as it is.
    int RunSavingProgram(const char* name, const std::string& program)
    {
        ModalDriver driver;
        driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
        const int r = RunFitProgram(client, name, program);
        EXPECT_FALSE(driver.TimedOut());
        return r;
    }

    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QuelmoApp app{{"orvanex"}};
    Quelmo& client = [this]() -> Quelmo& {
        app.InitMainWindow();
        return *app.Client();
    }();
};

// The suite of the first programs, on the same client.
class QuelmoFitRequests : public FitProgramClient {};

}  // namespace

TEST_F(QuelmoFitRequests, AProgramFitsMisra1aThroughTheRealWindow)
{
    ASSERT_EQ(RunFitProgram(client, "orv_fit_program.txt",
                            "@HANDLE F\n"
               "@VAR XS, YS\n"
               "@F = FIT()\n"
               "@XS = VECTOR(77.6, 114.9, 141.1, 190.8, 239.9, 289.0, 332.8, 378.4, 434.8, 477.3, 536.8, 593.1, "
               "689.1, 760.0)\n"
               "@YS = VECTOR(10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02, 44.82, 50.76, 55.05, 61.01, 66.40, "
               "75.47, 81.78)\n"
               "@F.SETDATA(XS, YS)\n"
               "@F.SETMODEL(\"Var b1=500, b2=0.0001;\\ny = b1*(1-exp(-b2*x));\")\n"
               "@F.ITERATE(1000, 1e-12, 0)\n"
               "@F.ITERATE(1000, 1e-12, 0)\n"
               "@F.ITERATE(1000, 1e-12, 0)\n"
               "@F.ITERATE(1000, 1e-12, 0)\n"
               "@F.SETCMNT(FORMAT(\"%.10g %.10g\", F.GETPARAM(1), F.GETCHISQR()))\n"
               "@PRINT(FORMAT(\"%g;%g;\", F.SETAXIS(0, , 50, 800), F.SETAXISTEXT(0, \"Last\")))\n"),
              1);
    FitFrame* frame = LastFitFrame(client);
    const std::string output = CmdWindowText(client);
    ASSERT_NE(frame, nullptr) << output;
    FitDocument& doc = frame->Document();
    ASSERT_NE(doc.Model(), nullptr);
    EXPECT_EQ(FitValues(doc.Data().dataX).size(), 14u);
    EXPECT_NEAR(doc.Model()->Values()[0], 2.3894212918E+02, 2.3894212918E+02 * 1e-6);
    EXPECT_NEAR(doc.Model()->Values()[1], 5.5015643181E-04, 5.5015643181E-04 * 1e-6);
    EXPECT_NEAR(doc.Model()->ChiSquare(), 1.2455138894E-01, 1.2455138894E-01 * 1e-9);
    EXPECT_EQ(frame->MenuId(), 9300);
    // The view's X axis took the program's limits and text.
    EXPECT_NE(output.find("1;1;"), std::string::npos) << output;
    const Axis* x = frame->Window()->diagram.GetAxisAt(0, 0);
    ASSERT_NE(x, nullptr);
    EXPECT_DOUBLE_EQ(x->scale.lower, 50);
    EXPECT_DOUBLE_EQ(x->scale.upper, 800);
    EXPECT_EQ(x->text, "Last");

    // The client's registry finds the fit window's port by its id only.
    ASSERT_NE(client.Windows(), nullptr);
    EXPECT_EQ(client.Windows()->Fit(frame->WindowId() + 1).port, nullptr);
    FitPort* port = client.Windows()->Fit(frame->WindowId()).port;
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->ParamCount(), 2);
    frame->StateRequest(STATE_MARK_FORCED);
}

TEST_F(QuelmoFitRequests, AProgramReadsAnImageWindowsPixels)
{
    const std::string image = TestTempPath("orv_fit_pixels.png");
    QImage pixels(4, 3, QImage::Format_Grayscale8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.setPixel(x, y, qRgb(10 * (x + 4 * y), 10 * (x + 4 * y), 10 * (x + 4 * y)));
    ASSERT_TRUE(pixels.save(QString::fromStdString(image)));
    ASSERT_NE(client.CreateImageWindow(-1, image.c_str(), false, nullptr), nullptr);
    // The pixels go into a fit window as its X and Y, where the test can
    // see them.
    ASSERT_EQ(RunFitProgram(client, "orv_getdata_program.txt",
                            "@HANDLE I, F\n"
                            "@I = IMAGE(1)\n"
                            "@F = FIT()\n"
                            "@VAR PX\n"
                            "@PX = I.GETDATA()\n"
                            "@REDIM(PX, 12)\n"
                            "@F.SETDATA(PX, PX)\n"),
              1);
    FitFrame* frame = LastFitFrame(client);
    const std::string output = CmdWindowText(client);
    ASSERT_NE(frame, nullptr) << output;
    const std::vector<double> values = FitValues(frame->Document().Data().dataY);
    // The program read what the window holds, element for element.
    auto found = client.Windows()->ImageWindow(20303);
    ASSERT_TRUE(found);
    Arry direct;
    ASSERT_TRUE(found.port->GetData(direct, 0, 0));
    ASSERT_EQ(values.size(), 12u) << output;
    const std::vector<double> expected = FitValues(direct);
    ASSERT_EQ(expected.size(), 12u);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(std::memcmp(&values[i], &expected[i], sizeof(double)), 0) << i;
    frame->StateRequest(STATE_MARK_FORCED);
    std::filesystem::remove(image);
}

TEST_F(QuelmoFitRequests, AProgramPutsItsFitIntoAPlotAndStopsAtABadTolerance)
{
    ModalDriver driver;
    int asked = 0;
    driver.Then([&](QWidget* d) {
        ++asked;
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    // The data alone into a new diagram of the plot, then the choice left to
    // the user (cancelled), then a tolerance of 0.
    RunFitProgram(client, "orv_fit_plot_program.txt",
                  "@HANDLE F, PL, A1, A2\n"
                  "@F = FIT()\n"
                  "@F.SETDATA(VECTOR(1, 2, 3), VECTOR(2, 4, 6))\n"
                  "@PL = PLOT()\n"
                  "@A1 = F.ADDTOPLOT(PL, -1, 1)\n"
                  "@A2 = F.ADDTOPLOT(PL, 0, 0)\n"
                  "@F.SETMODEL(3, 2)\n"
                  "@F.ITERATE(20, 0)\n"
                  "@F.SETCMNT(\"nicht erreicht\")\n");
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(asked, 1);
    FitFrame* fit = LastFitFrame(client);
    PlotFrame* plot = nullptr;
    for (DMDIChild* child : client.Children())
        if (auto* p = dynamic_cast<PlotFrame*>(child))
            plot = p;
    const std::string output = CmdWindowText(client);
    ASSERT_NE(fit, nullptr) << output;
    ASSERT_NE(plot, nullptr) << output;
    ASSERT_EQ(plot->PlotView()->diagrams.Count(), 1) << output;
    EXPECT_EQ(plot->PlotView()->diagrams.GetDiagram(0)->CurveCount(), 1);
    // ITERATE with a tolerance of 0 stops the program with its text.
    EXPECT_NE(output.find("Ungültiger Wert für Parameter chi_resolution!"), std::string::npos) << output;
    EXPECT_NE(fit->Document().Files().description, "nicht erreicht");
    fit->StateRequest(STATE_MARK_FORCED);
    plot->StateRequest(STATE_MARK_FORCED);
}


// SETDATA with a data set: 0 takes a copy of the client's set, the default
// a reference to it; a set that is not there is refused.
TEST_F(FitProgramClient, AProgramTakesASetAsACopyOrAReference)
{
    ASSERT_TRUE(client.Sets().EnsureSet(1));
    QuelmoData* set = client.Sets().GetSet(1);
    Arry x = FitArrayOf({1, 2, 3, 4}), y = FitArrayOf({2.5, 4.1, 5.9, 8.2});
    set->X.Swap(x);
    set->Y.Swap(y);
    set->Set2D(true);
    ASSERT_EQ(RunFitProgram(client, "orv_fit_set_program.txt",
                            "@HANDLE FA\n"
                            "@HANDLE FB\n"
                            "@FA = FIT()\n"
                            "@FB = FIT()\n"
                            "@PRINT(FORMAT(\"%g;%g;%g;\", FA.SETDATA(DS(2), 0), FB.SETDATA(DS(2)), FB.SETDATA(DS(9))))\n"),
              1);
    const std::string output = CmdWindowText(client);
    EXPECT_NE(output.find("1;1;0;"), std::string::npos) << output;
    std::vector<FitFrame*> frames;
    for (DMDIChild* child : client.Children())
        if (auto* f = dynamic_cast<FitFrame*>(child))
            frames.push_back(f);
    ASSERT_EQ(frames.size(), 2u) << output;
    for (FitFrame* frame : frames) {
        EXPECT_EQ(FitValues(frame->Document().Data().dataY), (std::vector<double>{2.5, 4.1, 5.9, 8.2}));
        EXPECT_EQ(frame->Document().Data().setNumber, 1);
    }
    EXPECT_EQ(frames[0]->Document().Data().dataSource, 0);
    EXPECT_EQ(frames[1]->Document().Data().dataSource, 1);
}

// A program switches models as a user does in the model list: the
// description follows each model while it is empty or the old model's name,
// and a text of the user's own stays. Without the fit dialog SETITERCOUNT
// changes nothing and answers 0; with it the dialog's count is set and the
// old one answered.
TEST_F(FitProgramClient, AProgramRenamesWithTheModelAndCountsThroughTheDialog)
{
    ASSERT_EQ(RunFitProgram(client, "orv_fit_models_program.txt",
                            "@HANDLE F\n"
                            "@VAR CNT\n"
                            "@F = FIT()\n"
                            "@F.SETDATA(VECTOR(0, 1, 2, 3, 4, 5, 6), VECTOR(0.2, 1.1, 3.9, 6.2, 4.1, 0.9, 0.1))\n"
                            "@F.SETMODEL(3)\n"
                            "@F.SETMODEL(5)\n"
                            "@PRINT(\"1:\" + F.GETCMNT())\n"
                            "@F.SETMODEL(\"Var a=1, b=0;\\ny = a*EXP(x) + b;\")\n"
                            "@PRINT(\"2:\" + F.GETCMNT())\n"
                            "@F.SETMODEL(4, 1)\n"
                            "@PRINT(\"3:\" + F.GETCMNT())\n"
                            "@F.SETCMNT(\"Probe 7\")\n"
                            "@F.SETMODEL(3)\n"
                            "@PRINT(\"4:\" + F.GETCMNT())\n"
                            "@CNT = F.SETITERCOUNT(7)\n"
                            "@PRINT(FORMAT(\"5:%g\", CNT))\n"),
              1);
    FitFrame* frame = LastFitFrame(client);
    const std::string output = CmdWindowText(client);
    ASSERT_NE(frame, nullptr) << output;
    for (const char* line : {"1:Lorentz-Peak", "2:Benutzerdefinierte Funktion", "3:Gauß-Peaks mit Basislinie",
                             "4:Probe 7", "5:0"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    FitDocument& doc = frame->Document();
    ASSERT_NE(doc.Model(), nullptr);
    EXPECT_EQ(doc.Model()->Name(), "Probe 7");
    EXPECT_EQ(doc.Model()->iterationCount, 3);

    frame->Dialogs().ShowFitDialog(true, false);
    ASSERT_TRUE(frame->Dialogs().IsFitDialogOpen());
    const int number = frame->WindowId() - 10302;
    ASSERT_EQ(RunFitProgram(client, "orv_fit_count_program.txt",
                            "@HANDLE F2\n"
                            "@VAR CNT2\n"
                            "@F2 = FIT(" + std::to_string(number) + ")\n"
                            "@CNT2 = F2.SETITERCOUNT(7)\n"
                            "@PRINT(FORMAT(\"6:%g\", CNT2))\n"),
              1);
    const std::string after = CmdWindowText(client);
    EXPECT_NE(after.find("6:3"), std::string::npos) << after;
    EXPECT_EQ(doc.Model()->iterationCount, 7);
    frame->StateRequest(STATE_MARK_FORCED);
}

// A stored user-defined fit whose text no longer compiles is refused with
// the compiler's words when a program opens it; the window has no model.
TEST_F(FitProgramClient, AProgramOpeningAFitWhoseFunctionDoesNotCompileGetsTheCompilersText)
{
    const std::string fit = FreshFitFile("orv_broken_user_fit.fmo");
    ASSERT_EQ(RunSavingProgram("orv_fit_save_program.txt",
                               "@HANDLE F\n"
                               "@F = FIT()\n"
                               "@F.SETDATA(VECTOR(0, 1, 2), VECTOR(1, 2.7, 7.4))\n"
                               "@F.SETMODEL(\"Var a=1, b=0;\\ny = a*EXP(x) + b;\")\n"
                               "@F.SAVEAS(\"" + fit + "\")\n"),
              1);
    FitFrame* first = LastFitFrame(client);
    ASSERT_NE(first, nullptr) << CmdWindowText(client);
    first->StateRequest(STATE_MARK_FORCED);
    // The file edited elsewhere: the function's name misspelt.
    std::string bytes;
    {
        std::ifstream in(fit, std::ios::binary);
        ASSERT_TRUE(in) << CmdWindowText(client);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t at = bytes.find("a*EXP(x)");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 8, "a*EXQ(x)");
    std::ofstream(fit, std::ios::binary | std::ios::trunc) << bytes;

    const size_t boxesBefore = prompts.Boxes().size();
    RunFitProgram(client, "orv_fit_open_program.txt",
                  "@HANDLE FB\n"
                  "@FB = FIT(\"" + fit + "\")\n");
    FitFrame* second = LastFitFrame(client);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Document().Model(), nullptr);
    bool told = false;
    for (size_t i = boxesBefore; i < prompts.Boxes().size(); ++i)
        told |= prompts.Boxes()[i].text.find("Syntaxfehler:  y = a*EXQ(x) + b...") != std::string::npos;
    std::string boxes;
    for (const auto& box : prompts.Boxes())
        boxes += box.caption + ": " + box.text + "\n";
    EXPECT_TRUE(told) << boxes << CmdWindowText(client);
    second->StateRequest(STATE_MARK_FORCED);
    std::filesystem::remove(fit);
}

// A program builds a model of two thousand terms, fits it and stores it;
// the stored fit opens again with the same function, which still fits.
TEST_F(FitProgramClient, AModelOfTwoThousandTermsFitsAndComesBackFromItsFile)
{
    const std::string fit = FreshFitFile("orv_long_user_fit.fmo");
    ASSERT_EQ(RunSavingProgram("orv_fit_long_program.txt",
                               "@HANDLE FL\n"
                               "@VAR TX, IX\n"
                               "@FL = FIT()\n"
                               "@FL.SETDATA(VECTOR(0, 1, 2, 3, 4, 5, 6, 7), VECTOR(1, 4, 7, 10, 13, 16, 19, 22))\n"
                               "@TX = \"Var a=1, b=0;\\ny = b\"\n"
                               "@IX = 0\n"
                               "@WHILE(IX < 2000) { TX += \" + a*x/2000\"; IX += 1 }\n"
                               "@FL.SETMODEL(TX)\n"
                               "@FL.ITERATE(50, 1e-12, 0)\n"
                               "@FL.SAVEAS(\"" + fit + "\")\n"),
              1);
    FitFrame* first = LastFitFrame(client);
    ASSERT_NE(first, nullptr) << CmdWindowText(client);
    ASSERT_NE(first->Document().Model(), nullptr) << CmdWindowText(client);
    EXPECT_EQ(first->Document().Model()->Count(), 2);
    EXPECT_NEAR(first->Document().Model()->Values()[0], 3.0, 1e-9) << CmdWindowText(client);
    EXPECT_NEAR(first->Document().Model()->Values()[1], 1.0, 1e-9);
    const std::string text = first->Document().Model()->SourceText();
    first->StateRequest(STATE_MARK_FORCED);

    ASSERT_EQ(RunFitProgram(client, "orv_fit_long_open_program.txt",
                            "@HANDLE FO\n"
                            "@FO = FIT(\"" + fit + "\")\n"
                            "@FO.SETPARAM(1, 2.5)\n"
                            "@FO.ITERATE(50, 1e-12, 0)\n"),
              1);
    FitFrame* second = LastFitFrame(client);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->Document().Model(), nullptr) << CmdWindowText(client);
    EXPECT_EQ(second->Document().Model()->SourceText(), text);
    EXPECT_NEAR(second->Document().Model()->Values()[0], 3.0, 1e-9) << CmdWindowText(client);
    for (const auto& box : prompts.Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
    second->StateRequest(STATE_MARK_FORCED);
    std::filesystem::remove(fit);
}

// A program builds a model of a hundred thousand terms (a chain as deep as
// it is long), fits it and draws its curve on more points than one block of
// the whole-array evaluation: the program goes on and the fit is made.
TEST_F(FitProgramClient, AModelOfAHundredThousandTermsFitsAndDrawsItsCurve)
{
    ASSERT_EQ(RunFitProgram(client, "orv_fit_huge_program.txt",
                            "@HANDLE FH\n"
                            "@VAR TPIECE, TNEXT, TCOUNT, TMODEL, TITER, TSIM, TCALC, TCURVE\n"
                            "@FH = FIT()\n"
                            "@FH.SETDATA(VECTOR(0, 1, 2, 3, 4, 5, 6, 7), VECTOR(2, 2.25, 2.5, 2.75, 3, 3.25, 3.5, 3.75))\n"
                            "@TPIECE = \" + 0*x\"\n"
                            "@TNEXT = \"\"\n@TCOUNT = 0\n@WHILE(TCOUNT < 10) { TNEXT += TPIECE; TCOUNT += 1 }\n@TPIECE = TNEXT\n"
                            "@TNEXT = \"\"\n@TCOUNT = 0\n@WHILE(TCOUNT < 10) { TNEXT += TPIECE; TCOUNT += 1 }\n@TPIECE = TNEXT\n"
                            "@TNEXT = \"\"\n@TCOUNT = 0\n@WHILE(TCOUNT < 10) { TNEXT += TPIECE; TCOUNT += 1 }\n@TPIECE = TNEXT\n"
                            "@TNEXT = \"\"\n@TCOUNT = 0\n@WHILE(TCOUNT < 10) { TNEXT += TPIECE; TCOUNT += 1 }\n@TPIECE = TNEXT\n"
                            "@TNEXT = \"\"\n@TCOUNT = 0\n@WHILE(TCOUNT < 10) { TNEXT += TPIECE; TCOUNT += 1 }\n@TPIECE = TNEXT\n"
                            "@TMODEL = \"Var a=1, b=0.5;\\ny = a + b*x\" + TPIECE + \";\"\n"
                            "@FH.SETMODEL(TMODEL)\n"
                            "@TITER = FH.ITERATE(20, 1e-10)\n"
                            "@TSIM = FH.SETSIM(5000, 0, 10)\n"
                            "@VIEW(FH, 1, -1, -1)\n"
                            "@TCALC = FH.CALCSIM()\n"
                            "@TCURVE = FH.GETSIM(1)\n"
                            "@PRINT(FORMAT(\"huge:%g;%g;%g;%g;%.9g\", LEN(TMODEL), TITER > 0, TSIM, TCALC, TCURVE[4999]))\n"),
              1);
    FitFrame* frame = LastFitFrame(client);
    const std::string output = CmdWindowText(client);
    ASSERT_NE(frame, nullptr) << output;
    EXPECT_NE(output.find("huge:600029;1;1;1;4.5"), std::string::npos) << output;
    ASSERT_NE(frame->Document().Model(), nullptr);
    EXPECT_NEAR(frame->Document().Model()->Values()[0], 2.0, 1e-9);
    EXPECT_NEAR(frame->Document().Model()->Values()[1], 0.25, 1e-9);
    // The window drew the curve of 5000 points itself.
    const std::vector<double> curve = FitValues(frame->Document().Curves().modelY);
    ASSERT_EQ(curve.size(), 5000u);
    EXPECT_NEAR(curve.back(), 4.5, 1e-9);
    for (const auto& box : prompts.Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
    frame->StateRequest(STATE_MARK_FORCED);
}

// VIEW(F, -1, -1, 1) opens the fit dialog as the dialog command does, so
// that a program alone can set the iteration count; VIEW(F, -1, -1, 0)
// closes it again, and the count is then left alone.
TEST_F(FitProgramClient, AProgramOpensTheFitDialogAndCountsThroughIt)
{
    ASSERT_EQ(RunFitProgram(client, "orv_fit_view_program.txt",
                            "@HANDLE FV\n"
                            "@VAR VOPEN, VCOUNT, VCLOSE, VAFTER\n"
                            "@FV = FIT()\n"
                            "@FV.SETDATA(VECTOR(0, 1, 2, 3, 4, 5, 6), VECTOR(0.2, 1.1, 3.9, 6.2, 4.1, 0.9, 0.1))\n"
                            "@FV.SETMODEL(3)\n"
                            "@VOPEN = VIEW(FV, -1, -1, 1)\n"
                            "@VCOUNT = FV.SETITERCOUNT(9)\n"
                            "@VCLOSE = VIEW(FV, -1, -1, 0)\n"
                            "@VAFTER = FV.SETITERCOUNT(4)\n"
                            "@PRINT(FORMAT(\"view:%g;%g;%g;%g\", VOPEN, VCOUNT, VCLOSE, VAFTER))\n"),
              1);
    FitFrame* frame = LastFitFrame(client);
    const std::string output = CmdWindowText(client);
    ASSERT_NE(frame, nullptr) << output;
    EXPECT_NE(output.find("view:1;3;1;0"), std::string::npos) << output;
    ASSERT_NE(frame->Document().Model(), nullptr);
    EXPECT_EQ(frame->Document().Model()->iterationCount, 9);
    EXPECT_FALSE(frame->Dialogs().IsFitDialogOpen());

    const int number = frame->WindowId() - 10302;
    ASSERT_EQ(RunFitProgram(client, "orv_fit_view_again_program.txt",
                            "@HANDLE FW\n"
                            "@FW = FIT(" + std::to_string(number) + ")\n"
                            "@VIEW(FW, -1, -1, 1)\n"
                            "@VIEW(FW, -1, -1, 1)\n"),
              1);
    // Asked twice for an open dialog, it stays open.
    EXPECT_TRUE(frame->Dialogs().IsFitDialogOpen());
    frame->StateRequest(STATE_MARK_FORCED);
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

namespace {

// VECTOR(v0, v1, ...) with every digit.
std::string VectorOf(const std::vector<double>& values)
{
    std::string text = "VECTOR(";
    for (size_t i = 0; i < values.size(); ++i) {
        char number[40];
        std::snprintf(number, sizeof number, "%s%.17g", i ? ", " : "", values[i]);
        text += number;
    }
    return text + ")";
}

}  // namespace

// A program fits counts near 10^6 over an offset that starts at 0 (its
// first difference step is lost beside the counts), as scipy's curve_fit
// fits them; then a polynomial of order 6 on three points, which ITERATE
// refuses with 0 and leaves as it was.
TEST_F(FitProgramClient, AProgramFitsAnOffsetFromZeroAndIsRefusedAnUnderdeterminedPolynomial)
{
    std::vector<double> xs, ys;
    for (int i = 0; i < 31; ++i) {
        xs.push_back(2.0 * i);
        ys.push_back(1.0002e6 * std::exp(-0.02 * xs.back()) + 4.25 + 0.4 * std::sin(7.3 * i));
    }
    ASSERT_EQ(RunFitProgram(client, "orv_fit_offset_program.txt",
                            "@HANDLE FZ, FP\n"
                            "@VAR ZFIRST, ZAGAIN, PANSWER\n"
                            "@FZ = FIT()\n"
                            "@FZ.SETDATA(" + VectorOf(xs) + ", " + VectorOf(ys) + ")\n"
                            "@FZ.SETMODEL(\"Var pc=1e6, pd;\\ny = pc*exp(-0.02*x) + pd;\")\n"
                            "@ZFIRST = FZ.ITERATE(200, 1e-10, 0)\n"
                            "@ZAGAIN = FZ.ITERATE(200, 1e-10, 0)\n"
                            "@FP = FIT()\n"
                            "@FP.SETDATA(VECTOR(0.5, 1.5, 2.5), VECTOR(3.1, 4.9, 8.2))\n"
                            "@FP.SETMODEL(1, 6)\n"
                            "@PANSWER = FP.ITERATE(20, 1e-10, 0)\n"
                            "@PRINT(FORMAT(\"offset:%g;%g;poly:%g;%g;%g\", ZFIRST > 0, ZAGAIN > 0, PANSWER, "
                            "FP.GETPARAM(1), FP.GETPARAM(7)))\n"),
              1);
    const std::string output = CmdWindowText(client);
    EXPECT_NE(output.find("offset:1;1;poly:0;1;1e-06"), std::string::npos) << output;
    std::vector<FitFrame*> frames;
    for (DMDIChild* child : client.Children())
        if (auto* f = dynamic_cast<FitFrame*>(child))
            frames.push_back(f);
    ASSERT_EQ(frames.size(), 2u) << output;
    FitModel* offset = frames[0]->Document().Model();
    ASSERT_NE(offset, nullptr);
    if (offset->Count() != 2)
        offset = frames[1]->Document().Model();
    ASSERT_EQ(offset->Count(), 2);
    // scipy's curve_fit from the same start.
    EXPECT_NEAR(offset->Values()[0], 1000200.196390823, 1e-6 * 1000200.196390823);
    EXPECT_NEAR(offset->Values()[1], 4.1345728149512748, 1e-6 * 4.1345728149512748);
    for (const auto& box : prompts.Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
    for (FitFrame* f : frames)
        f->StateRequest(STATE_MARK_FORCED);
}

// A sigmoid so steep between its points that no step makes the chi-square
// smaller from (4, 2, 0): ITERATE answers 0 and the window says why, and so
// does "Iterieren" in its fit dialog; the start values stay. (scipy's
// least_squares reaches a chi-square of about 53 from there; the start's
// is 69.)
TEST_F(FitProgramClient, ASigmoidThatNoStepHelpsIsAnsweredZeroAndTold)
{
    std::vector<double> xs, ys;
    for (int i = 0; i <= 24; ++i) {
        xs.push_back(-300.0 + 25.0 * i);
        ys.push_back(5.0 / (1.0 + std::exp(0.02 * (xs.back() - 100.0))) + 0.01 * std::sin(7.3 * i));
    }
    ASSERT_EQ(RunFitProgram(client, "orv_fit_nostep_program.txt",
                            "@HANDLE FS\n"
                            "@VAR SANSWER, SOPEN\n"
                            "@FS = FIT()\n"
                            "@FS.SETDATA(" + VectorOf(xs) + ", " + VectorOf(ys) + ")\n"
                            "@FS.SETMODEL(\"Var pa=4, pb=2, pc=0;\\ny = pa/(1+exp(pb*(x-pc)));\")\n"
                            "@SANSWER = FS.ITERATE(200, 1e-8)\n"
                            "@SOPEN = VIEW(FS, -1, -1, 1)\n"
                            "@PRINT(FORMAT(\"nostep:%g;%g;%g;%g;%g\", SANSWER, SOPEN, FS.GETPARAM(1), FS.GETPARAM(2), "
                            "FS.GETPARAM(3)))\n"),
              1);
    const std::string output = CmdWindowText(client);
    EXPECT_NE(output.find("nostep:0;1;4;2;0"), std::string::npos) << output;
    FitFrame* frame = LastFitFrame(client);
    ASSERT_NE(frame, nullptr) << output;
    const std::string told = std::string(kNoStepText);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler bei der Kurvenanpassung!");
    EXPECT_EQ(prompts.Boxes()[0].text, told);
    // The dialog's "Iterieren" tells it again and leaves the values.
    FitDialog* dialog = frame->Dialogs().Dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ModalDriver::ClickCtrl(dialog, FitDialog::kIterate));
    ASSERT_EQ(prompts.Boxes().size(), 2u);
    EXPECT_EQ(prompts.Boxes()[1].text, told);
    FitModel* model = frame->Document().Model();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Values()[0], 4.0);
    EXPECT_EQ(model->Values()[1], 2.0);
    EXPECT_EQ(model->Values()[2], 0.0);
    frame->StateRequest(STATE_MARK_FORCED);
}

// A program fits a melting curve with the Boltzmann model from a step far
// right of the data (x0 = 500): scipy's least_squares ends there on the best
// constant too. The model is a flat line there, where the offset and the
// amplitude act only together, and no step makes the sum of squares
// smaller: ITERATE answers 0, the values stay, and the window says that no
// step was taken, with the advice to try other start values; so does
// "Iterieren" in its fit dialog.
TEST_F(FitProgramClient, ASigmoidEndingOnAFlatLineIsAnsweredZeroAndTold)
{
    std::vector<double> xs, ys;
    for (int i = 0; i < 61; ++i) {
        xs.push_back(20.0 + i);
        ys.push_back(0.2 + 1.8 / (1 + std::exp((xs.back() - 48.0) / 3.5)) + 0.01 * (((i * 37 + 11) % 23) - 11) / 11);
    }
    ASSERT_EQ(RunFitProgram(client, "orv_fit_flat_program.txt",
                            "@HANDLE FB\n"
                            "@VAR BANSWER, BOPEN\n"
                            "@FB = FIT()\n"
                            "@FB.SETDATA(" + VectorOf(xs) + ", " + VectorOf(ys) + ")\n"
                            "@FB.SETMODEL(2)\n"
                            "@FB.SETPARAM(1, 0)\n"
                            "@FB.SETPARAM(2, 1)\n"
                            "@FB.SETPARAM(3, 500)\n"
                            "@FB.SETPARAM(4, 3.5)\n"
                            "@BANSWER = FB.ITERATE(200, 1e-10)\n"
                            "@BOPEN = VIEW(FB, -1, -1, 1)\n"
                            "@PRINT(FORMAT(\"flat:%g;%g;%g\", BANSWER, BOPEN, FB.GETPARAM(3)))\n"),
              1);
    const std::string output = CmdWindowText(client);
    EXPECT_NE(output.find("flat:0;1;500"), std::string::npos) << output;
    FitFrame* frame = LastFitFrame(client);
    ASSERT_NE(frame, nullptr) << output;
    const std::string told = kNoStepText;
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler bei der Kurvenanpassung!");
    EXPECT_EQ(prompts.Boxes()[0].text, told);
    FitDialog* dialog = frame->Dialogs().Dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ModalDriver::ClickCtrl(dialog, FitDialog::kIterate));
    ASSERT_EQ(prompts.Boxes().size(), 2u);
    EXPECT_EQ(prompts.Boxes()[1].text, told);
    frame->StateRequest(STATE_MARK_FORCED);
}

}  // namespace ORV_UNITY_ID
