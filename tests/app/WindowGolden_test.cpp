// Golden images of what a user sees: the main window with its toolbars and
// an empty client, and the main window with an image window showing a
// generated image (the toolbar then shows the image window's buttons), the
// same zoomed in, two image windows over each other, and an empty plot
// window. Both
// are drawn offscreen with Liberation Sans and compared with the images in
// golden/ beside this file; a layout change of one pixel in the toolbar
// fails the comparison. ORV_UPDATE_GOLDEN=1 rewrites the images.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLayout>
#include <QTest>
#include <QToolBar>

#include <cstdint>
#include <utility>

#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "app/Toolbars.h"
#include "calib/MasterImages.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "plotwin/PlotFrame.h"
#include "support/GoldenImage.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// The windows are drawn the same way on every run: the share of pixels
// that may differ stays well below what a toolbar moved by a pixel changes.
constexpr double kWindowTolerance = 0.0002;

// A 160 x 120 image: a grey ramp with a bright square.
Arry RampImage()
{
    Arry image = GreyImage(160, 120, 0);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            const auto v = static_cast<uint16_t>(x * 300 + y * 100);
            const bool square = x >= 50 && x < 90 && y >= 30 && y < 70;
            PutPixel(image, x, y, square ? dRGB16Pixel(60000, 50000, 20000) : dRGB16Pixel(v, v, v));
        }
    return image;
}

// The window once it has settled: pending events (layouts, the display's
// recomputation, repaints) run until three pictures in a row are the same.
QImage SettledShot(QWidget* w)
{
    QImage last;
    int same = 0;
    for (int i = 0; i < 100 && same < 2; ++i) {
        QTest::qWait(20);
        QImage now = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        same = now == last ? same + 1 : 0;
        last = std::move(now);
    }
    return last;
}

class WindowGolden : public testing::Test {
protected:
    void SetUp() override
    {
        LoadGoldenFont();
        before = QApplication::font();
        QApplication::setFont(QFont("Liberation Sans", 9));
        app.InitMainWindow();
        app.Client()->SetStartupStage(2);  // the start-up sequence has run
        app.Frame()->resize(800, 560);
        app.Frame()->show();
    }
    void TearDown() override { QApplication::setFont(before); }

    // The main window with its tool buttons enabled as their commands say
    // now (as the toolbar's timer would set them).
    QImage Shot()
    {
        app.Frame()->Bars()->RunEnablers();
        return SettledShot(app.Frame());
    }

    // The active image window at a fixed place showing the ramp; it takes
// the image's size.
    BitmapFrame* OpenImageWindow()
    {
        BitmapFrame* frame = app.Client()->CreateImageWindow(-1, nullptr, false, nullptr);
        if (!frame)
            return nullptr;
        app.Client()->ActivateChild(frame);
        frame->move(10, 10);
        BitmapView* view = frame->ImageView();
        view->Document().SetLocalImage(RampImage(), false);
        view->Document().View().ownParams.format = 1;
        view->Document().SetDescription("Rampe");
        view->Redraw(true);
        return frame;
    }

    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QFont before;
    QuelmoApp app{{"orvanex"}};
};

}  // namespace

TEST_F(WindowGolden, TheMainWindowLooksAsItsImage)
{
    CompareWithGoldenImage(Shot(), "mainwindow.png", __FILE__, kWindowTolerance);
}

TEST_F(WindowGolden, TheImageWindowLooksAsItsImage)
{
    ASSERT_TRUE(OpenImageWindow());
    CompareWithGoldenImage(Shot(), "imagewindow.png", __FILE__, kWindowTolerance);
}

TEST_F(WindowGolden, TheImageWindowZoomedInLooksAsItsImage)
{
    BitmapFrame* frame = OpenImageWindow();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->ImageView()->StepZoom(1));
    CompareWithGoldenImage(Shot(), "imagewindow_zoomed.png", __FILE__, kWindowTolerance);
}

TEST_F(WindowGolden, TwoImageWindowsLookAsTheirImage)
{
    ASSERT_TRUE(OpenImageWindow());
    BitmapFrame* second = OpenImageWindow();
    ASSERT_TRUE(second);
    second->move(120, 90);
    CompareWithGoldenImage(Shot(), "two_imagewindows.png", __FILE__, kWindowTolerance);
}

TEST_F(WindowGolden, AnEmptyPlotWindowLooksAsItsImage)
{
    int32_t id = 0;
    PlotFrame* plot = app.Client()->NewPlotWindow(nullptr, "Messung", &id);
    ASSERT_TRUE(plot);
    app.Client()->ActivateChild(plot);
    plot->move(10, 10);
    CompareWithGoldenImage(Shot(), "plotwindow.png", __FILE__, kWindowTolerance);
}

TEST_F(WindowGolden, AToolbarMovedByOnePixelIsSeen)
{
    ASSERT_TRUE(OpenImageWindow());
    const QImage same = Shot();
    QToolBar* bar = app.Frame()->Bars()->Specific();
    ASSERT_TRUE(bar && bar->layout());
    const QMargins m = bar->layout()->contentsMargins();
    bar->layout()->setContentsMargins(m.left() + 1, m.top(), m.right(), m.bottom());
    const QImage moved = Shot();
    bar->layout()->setContentsMargins(m);
    EXPECT_EQ(GoldenDiffering(Shot(), same), 0.0) << "the same window draws the same pixels";
    EXPECT_GT(GoldenDiffering(moved, same), kWindowTolerance);
}

}  // namespace ORV_UNITY_ID
