// Draws a diagram read from arbitrary bytes (as DiagramReadAll reads it) on
// a surface that only counts: whole and without curves, as a place-holder,
// with curve numbers, each diagram type, and the legend's queries. Shared by
// the fuzz target and the seeded-mutation test; it must return for any
// input without a crash, a hang or an unbounded allocation.
#pragma once

#include <cstdint>
#include <string>

#include "plot/DiagWindow.h"
#include "diagram/DiagramPainter.h"
#include "DiagramReadAll.h"

namespace diagram_fuzz {

class CountingSurface : public DrawSurface {
public:
    SurfaceKind Kind() const override { return SurfaceKind::Image; }
    SurfaceMetrics Metrics() const override { return {}; }
    void SetPen(uint32_t, int32_t, bool) override { ++calls; }
    void SetBrush(uint32_t) override { ++calls; }
    void SetFont(const SurfaceFont& f) override { height = f.height; }
    bool GetFontMetrics(SurfaceFontMetrics& out) override
    {
        out = {height + height / 4, height, height / 4, height / 4, 0};
        return true;
    }
    bool GetTextWidth(const std::string& t, int32_t& w) override
    {
        w = static_cast<int32_t>(std::min<int64_t>(int64_t{height} * static_cast<int64_t>(t.size()) / 2, 1 << 28));
        return true;
    }
    void MoveTo(int32_t, int32_t) override { ++calls; }
    void LineTo(int32_t, int32_t) override { ++calls; }
    void Polyline(const DevPoint*, int n) override { calls += n; }
    void Polygon(const DevPoint*, int n, bool) override { calls += n; }
    void Ellipse(int32_t, int32_t, int32_t, int32_t) override { ++calls; }
    void Arc(int32_t, int32_t, int32_t, int32_t, DevPoint, DevPoint) override { ++calls; }
    void FillRect(int32_t, int32_t, int32_t, int32_t) override { ++calls; }
    int32_t Text(int32_t, int32_t, const std::string& t, uint32_t) override
    {
        ++calls;
        int32_t w = 0;
        GetTextWidth(t, w);
        return w;
    }
    void SetClip(int32_t, int32_t, int32_t, int32_t) override {}
    void Save() override {}
    void Restore() override {}
    void XorRect(int32_t, int32_t, int32_t, int32_t) override {}

    int64_t calls = 0;
    int32_t height = 5;
};

inline void DrawDiagram(Diagram& d)
{
    CountingSurface surface;
    DiagWindow window("Fuzz");
    window.Page().Settings().SetStretchMode(true);
    window.Page().SetDevice(&surface);
    window.Page().SetupPage({0, 0, 800, 600}, nullptr);
    for (const int number : {0, -1, 3, 0})
        ::DrawDiagram(d, &window.Page(), number, number == 0);
    LegendEntryAtLine(d, 3);
    std::string text;
    GetLegendText(d, -1, text);
    GetLegendText(d, 1, text);
    window.Page().SetDevice(nullptr);
}

inline void DiagramDrawAll(const uint8_t* data, size_t size)
{
    Feed f(data, size);
    Diagram d;
    ReadDiagram(f, d);
    DrawDiagram(d);
}

}  // namespace diagram_fuzz
