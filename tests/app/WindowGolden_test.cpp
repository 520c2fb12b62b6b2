// Golden images of what a user sees: the main window with its toolbars and
// an empty client, and the main window with an image window showing a
// generated image (the toolbar then shows the image window's buttons), the
// same zoomed in, two image windows over each other, and an empty plot
// window, and a table of further states of the image window in the main
// window (full menus, a marked section, a star field read from its file,
// three cascaded windows, maximised, zoomed out, minimised, a data view in
// front). All are drawn offscreen with Liberation Sans from the settings a
// new installation has (what other tests of the process stored is put
// aside) and compared with the images in golden/ beside this file; a layout
// change of one pixel in the toolbar fails the comparison.
// ORV_UPDATE_GOLDEN=1 rewrites the images.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLayout>
#include <QTest>
#include <QToolBar>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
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
#include "settings/RegistryStore.h"
#include "shell/DMDIChild.h"
#include "shell/WindowKind.h"
#include "support/GoldenImage.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "../imagewin/StarFieldFits.h"
#include "MenuBarFixtures.h"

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
// recomputation, repaints, a round of the tool buttons' enablers) run until
// three pictures in a row are the same.
QImage SettledShot(QWidget* w)
{
    QTest::qWait(300);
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

// While it lives, both settings stores of the process are empty, as on a
// new installation: what earlier tests stored (the menu type, toolbar
// places, window sizes) is put aside with the store files and comes back
// when it ends, and what the windows stored meanwhile goes.
class FreshSettings {
public:
    FreshSettings()
    {
        for (Aside& a : aside_) {
            RegistryStore& store = RegistryStore::Shared(a.root);
            store.Flush();
            a.path = store.Path();
            std::error_code ec;
            a.existed = !a.path.empty() && std::filesystem::exists(a.path, ec);
            if (a.existed)
                std::filesystem::rename(a.path, a.path + ".aside", ec);
            store.Load();
        }
    }
    ~FreshSettings()
    {
        for (Aside& a : aside_) {
            std::error_code ec;
            if (!a.path.empty())
                std::filesystem::remove(a.path, ec);
            if (a.existed)
                std::filesystem::rename(a.path + ".aside", a.path, ec);
            RegistryStore::Shared(a.root).Load();
        }
    }
    FreshSettings(const FreshSettings&) = delete;
    FreshSettings& operator=(const FreshSettings&) = delete;

private:
    struct Aside {
        RegistryStore::Root root;
        std::string path;
        bool existed = false;
    };
    Aside aside_[2] = {{RegistryStore::Root::CurrentUser, {}, false}, {RegistryStore::Root::LocalMachine, {}, false}};
};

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

    FreshSettings settings;
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QFont before;
    QuelmoApp app{{"orvanex"}};
};

// A state of the main window with image windows in it: how to bring it
// about (false when that failed) and the golden image it must look like.
class WindowStates;
struct WindowState {
    const char* image;
    bool (*arrange)(WindowStates&);
};

void PrintTo(const WindowState& state, std::ostream* os)
{
    *os << state.image;
}

class WindowStates : public WindowGolden, public testing::WithParamInterface<WindowState> {
public:
    BitmapFrame* Open() { return OpenImageWindow(); }
    Quelmo& Client() { return *app.Client(); }
};

bool FullMenus(WindowStates& t)
{
    BitmapFrame* frame = t.Open();
    if (!frame)
        return false;
    frame->SetMenuType(0);
    t.Client().ActivateChild(frame);
    return true;
}

bool MarkedSection(WindowStates& t)
{
    BitmapFrame* frame = t.Open();
    if (!frame)
        return false;
    // From x 100, 40 wide; y 20 from the bottom, 50 high.
    const SubFieldRange s[2] = {{100, 40, 1}, {20, 50, 1}};
    frame->ImageView()->Document().Sections().Set(1, s);
    frame->ImageView()->Redraw(true);
    return true;
}

bool StarFieldFromFile(WindowStates& t)
{
    // The file's name shows in the title: a folder of its own keeps it the
    // same whichever tests ran before.
    const std::string folder = TestTempPath("golden");
    std::error_code made;
    if (!std::filesystem::create_directory(folder, made))
        return false;
    const std::string fits = folder + "/m42.fits";
    if (WriteStarField(fits, 300, 200, 40))
        return false;
    BitmapFrame* frame = t.Client().CreateImageWindow(-1, fits.c_str(), false, nullptr);
    if (!frame)
        return false;
    t.Client().ActivateChild(frame);
    frame->move(10, 10);
    return true;
}

bool ThreeCascaded(WindowStates& t)
{
    for (int i = 0; i < 3; ++i) {
        BitmapFrame* frame = t.Client().CreateImageWindow(-1, nullptr, false, nullptr);
        if (!frame)
            return false;
        frame->ImageView()->Document().SetLocalImage(RampImage(), false);
        frame->ImageView()->Document().View().ownParams.format = 1;
        frame->ImageView()->Redraw(true);
        t.Client().ActivateChild(frame);
    }
    return true;
}

// The image window maximised or minimised in the client.
template <void (QWidget::*Show)()>
bool ShownAs(WindowStates& t)
{
    BitmapFrame* frame = t.Open();
    if (!frame)
        return false;
    (frame->*Show)();
    return true;
}

bool ZoomedOut(WindowStates& t)
{
    BitmapFrame* frame = t.Open();
    return frame && frame->ImageView()->StepZoom(-1);
}

bool DataViewInFront(WindowStates& t)
{
    if (!t.Open())
        return false;
    auto* other = new DMDIChild(&t.Client(), "Daten", t.Client().IdCounter(WK_DATAVIEW), new PlainView);
    other->show();
    other->move(120, 90);
    other->resize(260, 160);
    t.Client().ActivateChild(other);
    return true;
}

const WindowState kWindowStates[] = {
    {"imagewindow_full_menus.png", FullMenus},
    {"imagewindow_section.png", MarkedSection},
    {"imagewindow_star_field.png", StarFieldFromFile},
    {"three_imagewindows.png", ThreeCascaded},
    {"imagewindow_maximised.png", ShownAs<&QWidget::showMaximized>},
    {"imagewindow_zoomed_out.png", ZoomedOut},
    {"imagewindow_minimised.png", ShownAs<&QWidget::showMinimized>},
    {"dataview_over_imagewindow.png", DataViewInFront},
};

}  // namespace

TEST_P(WindowStates, LookAsTheirImage)
{
    ASSERT_TRUE(GetParam().arrange(*this));
    CompareWithGoldenImage(Shot(), GetParam().image, __FILE__, kWindowTolerance);
}

INSTANTIATE_TEST_SUITE_P(Golden, WindowStates, testing::ValuesIn(kWindowStates),
                         [](const testing::TestParamInfo<WindowState>& info) {
                             std::string name = info.param.image;
                             name = name.substr(0, name.find('.'));
                             return name;
                         });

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
