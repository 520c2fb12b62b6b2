// A fit file named on the command line opens in a new fit window of the real
// program, with its model, data, model curve, difference and parameter text;
// a picture of it goes to the artefacts.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QMdiArea>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "data/xdfile.h"
#include "fit/FitArrays.h"
#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"
#include "fit/win/FitFrame.h"
#include "fit/win/FitWindow.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "../fit/FitTestSupport.h"

namespace ORV_UNITY_ID {

namespace {

// A fit of a noisy parabola with a quadratic model, its curves shown.
std::string WriteParabolaFit(const char* name)
{
    const std::string path = TestTempPath(name);
    (void)::unlink(path.c_str());
    // Declared before the frame, which is deleted by hand below, so the area still exists when its
    // child goes.
    QMdiArea area;
    int32_t counter = 10302;
    auto* frame = new FitFrame(&area, &counter);
    FitDocument& doc = frame->Document();
    std::vector<double> x, y;
    for (int i = 0; i < 40; ++i) {
        x.push_back(i * 0.25);
        // x runs from 0 to 9.75 in steps of 0.25. The noise comes from the index, (i * 37) % 11 -
        // 5 lying between -5 and 5, so y is off by at most 1.5 and is the same in every run. For i
        // = 1 it is -1 * 0.3, which gives y = 0.23125.
        y.push_back(0.5 * x.back() * x.back() - 2 * x.back() + 1 + ((i * 37) % 11 - 5) * 0.3);
    }
    Arry ax = FitArrayOf(x), ay = FitArrayOf(y);
    doc.TakeData(ax, ay, 4);
    doc.SetModel(FitTestModel(FitModelPolynomial, 3));
    doc.RunFit(50, false, 1e-10);
    doc.SetDescription("Parabel");
    {
        FitDisplay display = doc.Display();
        // Adds the two curves to the flags already set. The cast is needed because the bitwise or
        // yields an int.
        display.displayFlags =
            static_cast<int16_t>(display.displayFlags | FitDisplay::kShowModel | FitDisplay::kShowDiff);
        doc.CommitDisplay(display);
    }
    xdfile f;
    EXPECT_EQ(f.Create(path.c_str(), 0, ""), nullptr);
    // Comes after the fit, the description and the display flags, since the test below expects all
    // of them back from the file.
    EXPECT_EQ(doc.WriteFit(f, 3), nullptr);
    EXPECT_EQ(f.Close(true), nullptr);
    frame->StateRequest(STATE_MARK_FORCED);
    delete frame;
    return path;
}

}  // namespace

TEST(QuelmoFitFiles, CommandLineFitFileOpensInAFitWindow)
{
    QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    {
        ProfileSection links(GetProductKey(), "Links");
        // Removes a stored entry before the app is built, so that one left by an earlier run
        // cannot play a part.
        links.Store().Delete(links.KeyPath(), "fmo");
    }
    const std::string path = WriteParabolaFit("parabel.fmo");
    {
        xdfile probe;
        // Checks the file by itself first: if writing it failed, the test stops here and not in
        // the client's window. The probe is closed before the client opens the same file.
        ASSERT_EQ(probe.Open(path.c_str(), 0), nullptr);
        ASSERT_EQ(probe.CountEntries(22), 1u);
        (void)probe.Close(false);
    }
    QuelmoApp app{{"orvanex", path}};
    app.InitMainWindow();
    app.Frame()->resize(1100, 800);
    app.Frame()->show();
    // The path was only handed over as an argument so far; the main window has to exist before the
    // start files are opened.
    app.ProcessStartFiles();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();

    std::vector<FitFrame*> fits;
    for (DMDIChild* child : app.Client()->Children())
        if (auto* f = dynamic_cast<FitFrame*>(child))
            fits.push_back(f);
    // None would mean that the file was not opened, two that it was opened twice. The access to
    // fits[0] relies on this check.
    ASSERT_EQ(fits.size(), 1u);
    FitFrame& frame = *fits[0];
    FitDocument& doc = frame.Document();
    // The text of the first box is read only if the check fails, and then there is one.
    EXPECT_TRUE(prompts.Boxes().empty()) << prompts.Boxes()[0].text;
    ASSERT_NE(doc.Model(), nullptr);
    EXPECT_EQ(doc.Model()->Id(), FitModelPolynomial);
    EXPECT_EQ(FitValues(doc.Data().dataX).size(), 40u);
    EXPECT_EQ(doc.Files().description, "Parabel");
    EXPECT_EQ(frame.MenuId(), 9300);
    EXPECT_EQ(frame.size(), QSize(600, 450));
    FitWindow& view = *frame.Window();
    EXPECT_EQ(view.State(FitView::kDataCurve), DiagFitWin::Shown);
    // The model and difference curves are shown because WriteParabolaFit stored their flags with
    // the fit.
    EXPECT_EQ(view.State(FitView::kModelCurve), DiagFitWin::Shown);
    EXPECT_EQ(view.State(FitView::kDiffCurve), DiagFitWin::Shown);
    EXPECT_NE(frame.windowTitle().toStdString().find("parabel.fmo"), std::string::npos);

    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts/dialogs";
    // Saving does not create folders, so the path has to be made before the picture is written.
    QDir().mkpath(dir);
    EXPECT_TRUE(frame.grab().toImage().save(dir + "/fit_window_data_model_difference.png"));
    frame.StateRequest(STATE_MARK_FORCED);
}

}  // namespace ORV_UNITY_ID
