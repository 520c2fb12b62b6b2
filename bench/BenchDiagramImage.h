// A diagram window painting onto a 1920 x 1080 image (or one of another size) through the QPainter
// surface, the offscreen application the diagram benchmarks need, and their
// paint loop.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "plotwin/QtDrawSurface.h"

class BenchImageWindow : public DiagWindow {
public:
    explicit BenchImageWindow(int width = 1920, int height = 1080) : image(width, height, QImage::Format_RGB32)
    {
        Page().Settings().SetStretchMode(true);
    }
    void Paint(Diagram& d)
    {
        image.fill(Qt::white);
        QPainter painter(&image);
        QtDrawSurface surface(painter, SurfaceKind::Image);
        Page().SetDevice(&surface);
        Page().SetupPage({0, 0, image.width(), image.height()}, nullptr);
        DrawDiagram(d, &Page(), 0, false);
        surface.Flush();
        Page().SetDevice(nullptr);
    }
    QImage image;
};

inline QGuiApplication& BenchGuiApp()
{
    static int argc = 1;
    static char name[] = "diagram_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

// Paints the diagram once per iteration onto an image of width x height;
// the number of paints.
inline int64_t BenchPaintLoop(benchmark::State& state, Diagram& d, int width = 1920, int height = 1080)
{
    BenchGuiApp();
    BenchImageWindow w(width, height);
    int64_t paints = 0;
    for (auto _ : state) {
        w.Paint(d);
        benchmark::DoNotOptimize(w.image.constBits());
        ++paints;
    }
    return paints;
}
