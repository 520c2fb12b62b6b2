// A command file drives a real fit window through the client: FIT opens it,
// SETDATA, SETMODEL and ITERATE fit NIST's Misra1a data, and the window's
// document holds the certified values; a request for a closed or foreign
// window answers 0.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "fit/FitArrays.h"
#include "fit/FitModel.h"
#include "fit/win/FitFrame.h"
#include "script/CmdWindowRequests.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "script/FitPort.h"
#include "script/ImageWindowPort.h"
#include "script/WindowRegistry.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "diagram/Diagram.h"
#include "platform/WinDefs.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"

namespace ORV_UNITY_ID {

TEST(QuelmoFitRequests, AProgramFitsMisra1aThroughTheRealWindow)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    Quelmo& client = *app.Client();
    const std::string path = (std::filesystem::temp_directory_path() / "orv_fit_program.txt").string();
    {
        std::ofstream out(path);
        out << "@HANDLE F\n"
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
               "@F.SETCMNT(FORMAT(\"%.10g %.10g\", F.GETPARAM(1), F.GETCHISQR()))\n";
    }
    ASSERT_EQ(client.RunCmdFileMessage(path.c_str()), 1);
    QApplication::processEvents();
    FitFrame* frame = nullptr;
    for (DMDIChild* child : client.Children())
        if (auto* f = dynamic_cast<FitFrame*>(child))
            frame = f;
    std::string output;
    if (CmdFrame* cmd = CmdFrame::Find(&client); cmd && cmd->Edit())
        output = cmd->Edit()->toPlainText().toStdString();
    ASSERT_NE(frame, nullptr) << output;
    FitDocument& doc = frame->Document();
    ASSERT_NE(doc.Model(), nullptr);
    EXPECT_EQ(FitValues(doc.dataX).size(), 14u);
    EXPECT_NEAR(doc.Model()->Values()[0], 2.3894212918E+02, 2.3894212918E+02 * 1e-6);
    EXPECT_NEAR(doc.Model()->Values()[1], 5.5015643181E-04, 5.5015643181E-04 * 1e-6);
    EXPECT_NEAR(doc.Model()->ChiSquare(), 1.2455138894E-01, 1.2455138894E-01 * 1e-9);
    EXPECT_EQ(frame->MenuId(), 9300);

    // A request for a window id that is no fit window answers 0.
    CmdPanelRequest r;
    r.code = CMD_CLIENT_FIT;
    r.status = static_cast<int32_t>(FitOperation::ParamCount);
    r.argA.value = frame->WindowId() + 1;
    EXPECT_TRUE(client.ServePanelRequest(r));
    EXPECT_EQ(r.status, 0);
    r.status = static_cast<int32_t>(FitOperation::ParamCount);
    r.argA.value = frame->WindowId();
    EXPECT_TRUE(client.ServePanelRequest(r));
    EXPECT_EQ(r.status, 2);
    frame->StateRequest(STATE_MARK_FORCED);
    std::filesystem::remove(path);
}

TEST(QuelmoFitRequests, AProgramReadsAnImageWindowsPixels)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    Quelmo& client = *app.Client();
    const std::string image = (std::filesystem::temp_directory_path() / "orv_fit_pixels.png").string();
    QImage pixels(4, 3, QImage::Format_Grayscale8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.setPixel(x, y, qRgb(10 * (x + 4 * y), 10 * (x + 4 * y), 10 * (x + 4 * y)));
    ASSERT_TRUE(pixels.save(QString::fromStdString(image)));
    ASSERT_NE(client.CreateImageWindow(-1, image.c_str(), false, nullptr), nullptr);
    const std::string path = (std::filesystem::temp_directory_path() / "orv_getdata_program.txt").string();
    {
        std::ofstream out(path);
        // The pixels go into a fit window as its X and Y, where the test
        // can see them.
        out << "@HANDLE I, F\n"
               "@I = IMAGE(1)\n"
               "@F = FIT()\n"
               "@VAR PX\n"
               "@PX = I.GETDATA()\n"
               "@REDIM(PX, 12)\n"
               "@F.SETDATA(PX, PX)\n";
    }
    ASSERT_EQ(client.RunCmdFileMessage(path.c_str()), 1);
    QApplication::processEvents();
    FitFrame* frame = nullptr;
    for (DMDIChild* child : client.Children())
        if (auto* f = dynamic_cast<FitFrame*>(child))
            frame = f;
    std::string output;
    if (CmdFrame* cmd = CmdFrame::Find(&client); cmd && cmd->Edit())
        output = cmd->Edit()->toPlainText().toStdString();
    ASSERT_NE(frame, nullptr) << output;
    const std::vector<double> values = FitValues(frame->Document().dataY);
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
    std::filesystem::remove(path);
    std::filesystem::remove(image);
}

TEST(QuelmoFitRequests, AProgramPutsItsFitIntoAPlotAndStopsAtABadTolerance)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    Quelmo& client = *app.Client();
    const std::string path = (std::filesystem::temp_directory_path() / "orv_fit_plot_program.txt").string();
    {
        std::ofstream out(path);
        // The data alone into a new diagram of the plot, then the choice
        // left to the user (cancelled), then a tolerance of 0.
        out << "@HANDLE F, PL, A1, A2\n"
               "@F = FIT()\n"
               "@F.SETDATA(VECTOR(1, 2, 3), VECTOR(2, 4, 6))\n"
               "@PL = PLOT()\n"
               "@A1 = F.ADDTOPLOT(PL, -1, 1)\n"
               "@A2 = F.ADDTOPLOT(PL, 0, 0)\n"
               "@F.SETMODEL(3, 2)\n"
               "@F.ITERATE(20, 0)\n"
               "@F.SETCMNT(\"nicht erreicht\")\n";
    }
    ModalDriver driver;
    int asked = 0;
    driver.Then([&](QWidget* d) {
        ++asked;
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    client.RunCmdFileMessage(path.c_str());
    QApplication::processEvents();
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(asked, 1);
    FitFrame* fit = nullptr;
    PlotFrame* plot = nullptr;
    for (DMDIChild* child : client.Children()) {
        if (auto* f = dynamic_cast<FitFrame*>(child))
            fit = f;
        if (auto* p = dynamic_cast<PlotFrame*>(child))
            plot = p;
    }
    std::string output;
    if (CmdFrame* cmd = CmdFrame::Find(&client); cmd && cmd->Edit())
        output = cmd->Edit()->toPlainText().toStdString();
    ASSERT_NE(fit, nullptr) << output;
    ASSERT_NE(plot, nullptr) << output;
    ASSERT_EQ(plot->PlotView()->diagrams.Count(), 1) << output;
    EXPECT_EQ(plot->PlotView()->diagrams.GetDiagram(0)->CurveCount(), 1);
    // ITERATE with a tolerance of 0 stops the program with its text.
    EXPECT_NE(output.find("Ungültiger Wert für Parameter chi_resolution!"), std::string::npos) << output;
    EXPECT_NE(fit->Document().description, "nicht erreicht");
    fit->StateRequest(STATE_MARK_FORCED);
    plot->StateRequest(STATE_MARK_FORCED);
    std::filesystem::remove(path);
}

}  // namespace ORV_UNITY_ID
