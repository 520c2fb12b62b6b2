// A mouse move over a 6000 x 4000 image window (offscreen) with dark, flat
// and bad-pixel map: the status texts, the event record and the pixel
// tooltip with the calibration values. Nothing is recomputed per move.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiArea>
#include <cstdlib>
#include <vector>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "calib/MasterSet.h"
#include "image/BadPixelMap.h"
#include "image/ImageDataFormat.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/MouseController.h"

namespace {

// The benchmark builds a real frame window and view, gives the view's document an image with its
// masters, and has the display computed before the loop. The loop then sends mouse moves straight
// to the controller, without Qt events. Checks before and after it make the run fail if the
// display was missing, if a move asked for a recomputation or if the tooltip lacks the dark value.
// This function must run before the first widget is made, because Qt needs a QApplication for
// that.
QApplication& App()
{
    // QApplication keeps a reference to argc and uses argv, so both must live as long as it does.
    static int argc = 1;
    static char name[] = "image_mouse_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Must be set before the constructor, which chooses the platform plugin.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The loop stores a pixel before it steps, so w and h must be positive.
Arry Grey(int w, int h, uint16_t v)
{
    Arry a;
    const int32_t ext[2] = {w, h};
    a.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter it;
    it.Init(&a);
    do
        dRGB16Pixel(v, v, v).StoreTo(reinterpret_cast<double*>(it.Ptr()));
    while (it.Step());
    return a;
}

void BM_MouseMoveWithTooltip(benchmark::State& state)
{
    App();
    QMdiArea client;
    client.resize(1000, 750);
    client.show();
    // The frame gets the address of this counter, which therefore has to outlive it.
    int32_t counter = 20302;
    auto* view = new BitmapView(&client, -1, std::string());
    auto* frame = new BitmapFrame(&client, &counter, view);
    frame->SetupWindow();
    frame->CreateInLayer(640, 480, -1);
    ImageDocument& doc = view->Document();
    doc.SetLocalImage(Grey(6000, 4000, 20000), false);
    doc.View().ownParams.format = kKindRGB16;
    // 100 is 0x64, the dark value looked for in the tooltip after the loop.
    doc.Masters().dark.image = Grey(6000, 4000, 100);
    doc.Masters().flat.image = Grey(6000, 4000, 30000);
    std::vector<BadPixel> bad;
    // The last pixel is (4995, 2997), so all of them lie inside the image and fit into 16 bits.
    for (int16_t i = 0; i < 1000; ++i)
        bad.push_back(BadPixel{static_cast<int16_t>(i * 5), static_cast<int16_t>(i * 3), 7});
    BadPixelCursor cursor(doc.Masters().badPixels.image);
    cursor.Build(bad, nullptr, doc.Masters().badPixels.image);
    doc.View().ownParams.correctionFlags = MasterSet::kDarkOn | MasterSet::kFlatOn;
    doc.View().ownParams.darkWeight = 1.0;
    // Redraw, the pending events and the immediate repaint all come before the timing, so the
    // first move does not pay for computing the display.
    view->Redraw(true);
    QApplication::processEvents();
    view->viewport()->repaint();
    if (view->RecomputeLevel() != 0 || view->Shown().isNull())
        state.SkipWithError("the display was not computed");
    MouseController& mouse = view->Mouse();
    int x = 0;
    for (auto _ : state) {
        // Runs through 0 to 399 along one row, so each move reaches a new position and none
        // repeats the last.
        x = (x + 1) % 400;
        mouse.EvMouseMove(x, 100, MouseController::Keys{});
        benchmark::DoNotOptimize(mouse.TooltipText().size());
    }
    if (view->RecomputeLevel() != 0)
        state.SkipWithError("a move asked for a recomputation");
    if (mouse.TooltipText().find("\n Dark: 0x64") == std::string::npos)
        state.SkipWithError("the tooltip lacks the calibration values");
    frame->StateRequest(-4);
    // Deleted by hand while the client area and the counter, both locals of this function, still
    // exist.
    delete frame;
}
BENCHMARK(BM_MouseMoveWithTooltip)->Unit(benchmark::kMicrosecond);

} // namespace
