// A diagram window painting onto a 1920 x 1080 image through the QPainter
// surface, and the offscreen application the diagram benchmarks need.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "diagram/DiagWindow.h"
#include "diagram/Diagram.h"
#include "plotwin/QtDrawSurface.h"

class BenchImageWindow : public DiagWindow {
public:
    BenchImageWindow() : image(1920, 1080, QImage::Format_RGB32) { SetStretchMode(true); }
    void Paint(Diagram& d)
    {
        image.fill(Qt::white);
        QPainter painter(&image);
        QtDrawSurface surface(painter, SurfaceKind::Image);
        SetDevice(&surface);
        SetupPage({0, 0, 1920, 1080}, nullptr);
        d.Draw(this, 0, false);
        surface.Flush();
        SetDevice(nullptr);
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
