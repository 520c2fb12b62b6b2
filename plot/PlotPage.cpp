// The plot page on a device: the paper, on the screen the zoom, the grey
// margins and the clip, the diagrams from the last to the first by the
// outline mode, the file name at the chosen corner and the printable frame,
// and the box of a drawing error; and the question of a printer's paper
// format (see PlotWindow.h).
#include "plot/PlotWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/NewStr.h"
#include "base/TextFuncs.h"
#include "diagram/DiagRect.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "diagram/DrawSurface.h"
#include "diagram/TextPlacement.h"

namespace {

constexpr uint32_t kMarginGrey = 0xE0E0E0;
// Colours hold red in the lowest byte.
constexpr uint32_t kErrorRed = 0x0000FF;

std::string Escaped(const char* text)
{
    NewStr out;
    EscapeText(text, out, kEscapeBackslash);
    // A NewStr without text gives null, which a std::string must not be built from.
    return out.Text() ? out.Text() : "";
}

int32_t Floor(double v)
{
    // Rounds down also below zero, -0.5 to -1, where a plain cast gives 0. The clamp comes before
    // the cast because converting a double beyond the int32_t range is undefined.
    return static_cast<int32_t>(std::clamp(std::floor(v), -1e9, 1e9));
}

// The printable frame's colour: each channel of the paper moved by 0x40,
// down when it is light, up when it is dark.
uint32_t FrameColor(uint32_t paper)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = int((paper >> shift) & 0xFF);
        // 0xFF becomes 0xBF and 0x20 becomes 0x60. Neither branch can leave the byte, so no
        // channel spills into the next.
        out |= uint32_t(c >= 0x80 ? c - 0x40 : c + 0x40) << shift;
    }
    return out;
}

// A dotted rectangle outline in device units.
void DottedRect(DrawSurface& dc, int32_t l, int32_t t, int32_t r, int32_t b)
{
    const auto dots = [&dc](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        // The longer side sets the number of steps, and every second one gets a dot: a side of 10
        // has dots at 0, 2, 4, 6, 8 and 10. The product is formed in 64 bits so that long sides do
        // not overflow, and n = 0 is kept out of the division.
        const int32_t n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int32_t i = 0; i <= n; i += 2) {
            const int32_t x = n ? x0 + int32_t(int64_t(x1 - x0) * i / n) : x0;
            const int32_t y = n ? y0 + int32_t(int64_t(y1 - y0) * i / n) : y0;
            dc.MoveTo(x, y);
            dc.LineTo(x + 1, y);
        }
    };
    dots(l, t, r, t);
    dots(r, t, r, b);
    dots(r, b, l, b);
    dots(l, b, l, t);
}

}  // namespace

// Shared by all plot windows: set after a drawing with an error and cleared by one without, so
// that repeated repaints do not bring up the same box again and again.
bool PlotWindow::errorShown = false;

void PlotWindow::DrawPage(DrawSurface& dc, const DevRect& r, const DevRect* part, DrawSurface* measure)
{
    const PageSettings& paper = Page().Settings();
    DeviceMapping& map = Page().Mapping();
    PageCanvas& canvas = Page().Canvas();
    // A device already set means that the page is being drawn, and a nested call must not replace
    // it. A page with neither diagrams nor paper colour has nothing to draw.
    if (canvas.Device() || (diagrams.Count() == 0 && paper.paperColor == PageMapping::kNone))
        return;
    const SurfaceKind kind = dc.Kind();
    const bool metafile = kind == SurfaceKind::Metafile;
    const bool printer = kind == SurfaceKind::Printer;
    const bool screen = !metafile && !printer;
    Page().SetDevice(&dc, metafile ? measure : nullptr);
    DiagError worst;
    std::string caption;
    // A copy for this call, as the member is reset at the end and applies to one drawing only.
    const bool currentOnly = paintCurrentOnly;
    const DevRect& fill = part ? *part : r;
    // When only the current diagram is repainted on the screen, the paper is left alone, since
    // filling it would wipe out the other diagrams.
    if (paper.paperColor != PageMapping::kNone && !(screen && currentOnly)) {
        canvas.SetFillColor(paper.GetColor(0));
        canvas.SetFillColor(paper.paperColor);
        dc.SetBrush(canvas.FillColor());
        dc.FillRect(fill.left, fill.top, fill.right, fill.bottom);
    }
    // Put back at the end for a printer only; on the screen the mapping made here stays in force.
    const DeviceMapping::Mapping saved = map.GetMapping();
    bool aborted = false, zoomRedo = false;
    if (diagrams.Count() > 0 && Page().SetupPage(r, part)) {
        const int current = diagrams.GetCurrentIndex();
        double f = 0;
        if (screen) {
            map.FitAspect();
            Diagram* cd = diagrams.GetDiagram(current);
            DiagRect e;
            if (zoom && cd) {
                const bool drawn = GetExtent(*cd, e);
                const double side = std::max(e.x1 - e.x0, e.y1 - e.y0);
                if (side > 0) {
                    // The diagram's longer side is to fill 95 % of the page's view, or 90 % if
                    // GetExtent returned false. A side of 0.5 gives f = 1.9, so the view spans 1 /
                    // 1.9 = 0.526 of the page.
                    f = (drawn ? 0.95 : 0.9) / side;
                    map.ScalePage(f, f);
                    // Centres the view: an extent from 0.2 to 0.7 has its middle at 0.45, so the
                    // origin is 0.45 - 0.263 = 0.187.
                    map.SetPageOrigin(e.x0 + (e.x1 - e.x0) / 2 - 0.5 / f, e.y0 + (e.y1 - e.y0) / 2 - 0.5 / f);
                }
            }
            // The window outside the page.
            const int32_t ox = map.OriginX(), oy = map.OriginY(), pw = map.PageWidthPx();
            const int32_t sx = Floor(map.ScaleX() + DeviceMapping::kRound), sy = Floor(map.ScaleY() + DeviceMapping::kRound);
            const int32_t height = r.bottom - r.top;
            canvas.SetFillColor(kMarginGrey);
            dc.SetBrush(canvas.FillColor());
            // The four strips right, left, below and above the page are filled only where the
            // window reaches beyond it.
            if (pw - ox > map.ScaleX())
                dc.FillRect(ox + sx, r.top, pw, r.bottom);
            if (ox > 0)
                dc.FillRect(0, r.top, ox, r.bottom);
            if (oy < height)
                dc.FillRect(ox - 1, oy, pw + 1, height);
            if (oy - sy > 0)
                dc.FillRect(ox - 1, 0, pw + 1, oy - sy);
            if (paper.aspectMode == AM_FitAndClip)
                dc.SetClip(ox, oy - sy, ox + sx, oy);
        }
        // Drawn backwards so that the diagram with index 0 ends up on top.
        for (int i = diagrams.Count() - 1; i >= 0; --i) {
            Diagram* d = diagrams.GetDiagram(i);
            if (!d || (screen && currentOnly && i != current))
                continue;
            const int n = i + 1;
            // A positive mode shows all diagrams but the current one as outlines, a negative one
            // includes the current one, and 0 draws everything in full. Printers and metafiles
            // never get outlines.
            const bool outline = outlineMode != 0 && screen && !(i == current && outlineMode >= 0);
            worst.Merge(DrawDiagram(*d, &Page(), outline ? n : 0, screen && indexing));
            // From severity 3 on the remaining diagrams are not drawn; lesser errors are only
            // collected for the box at the end.
            if (worst.Severity() >= 3) {
                char text[80];
                std::snprintf(text, sizeof text, "Abbruch nach Fehler beim Zeichnen von Diagramm %d!", n);
                caption = text;
                if (screen) {
                    DiagramPainter painter(*d, &Page());
                    painter.SetOutputEnabled(true);
                    TextPlacement p;
                    p.InitFor(*d);
                    p.SetRelative(0, 1);
                    p.color = static_cast<int32_t>(kErrorRed);
                    p.flags = 0x30;
                    // On the screen the error text also stands in the place of the failed diagram.
                    painter.DrawRichText(Escaped(worst.Text().c_str()).c_str(), p, false, nullptr);
                }
                aborted = true;
                break;
            }
            if (f > 0 && i == current) {
                // Drawing can change the extent, so the zoom is checked against the new one. With
                // f = 1.9 the page is drawn again when the side has grown beyond 0.526, no longer
                // fitting, or shrunk below 0.351, leaving more than a third free. The slack in
                // between avoids repaints for small changes.
                DiagRect e;
                GetExtent(*d, e);
                const double side = std::max(e.x1 - e.x0, e.y1 - e.y0);
                const double v = side > 0 ? 1 / side : f;
                if (f > v || v > 1.5 * f) {
                    Invalidate(true);
                    zoomRedo = true;
                    break;
                }
            }
        }
    }
    if (!metafile && !aborted && !zoomRedo) {
        // A printer gets the file name only if the plot has one from a file; the screen also comes
        // here for the printable frame alone.
        const bool which = printer ? paper.fnamePrnPos != 0 && namedByFile_ : paper.fnamePrnPos != 0 || showPrintable;
        if (which && map.MappingValid())
            DrawPageMarks(dc, screen);
    }
    if (printer)
        map.SetMapping(saved);
    // This clean-up has to run before the return for a new zoom as well. A device left set would
    // make the next call give up at its first check.
    paintCurrentOnly = false;
    canvas.ReleaseDCObjects();
    Page().SetDevice(nullptr);
    if (zoomRedo)
        return;
    // A drawing that is repeated for the zoom never gets here, so its errors are reported by the
    // repeat.
    if (worst.Severity() != 0 && !errorShown) {
        const bool severe = worst.Severity() >= 3;
        ShowDrawError(worst.GetText(), severe ? caption : "Fehler bei der Datenanzeige:", severe, worst.Value());
    }
    errorShown = worst.Severity() != 0;
}

void PlotWindow::DrawPageMarks(DrawSurface& dc, bool screen)
{
    const PageSettings& paper = Page().Settings();
    const DeviceMapping& map = Page().Mapping();
    double mx = 0, my = 0;
    bool landscape = false;
    if (screen && PrinterMargins(mx, my, landscape)) {
        // The printer's margins belong to its own orientation, so they change places when the
        // paper lies the other way.
        if (landscape != (paper.paperWidth / paper.paperHeight > 1))
            std::swap(mx, my);
    } else {
        mx = Page().GetDeviceMetric(&dc, 3);
        my = Page().GetDeviceMetric(&dc, 11);
    }
    // The page's own texts go through a diagram of their own.
    Diagram context;
    PrepareForDrawing(context, &Page());
    DiagramPainter contextPainter(context, &Page());
    if (paper.fnamePrnPos != 0) {
        TextPlacement p;
        p.Init();
        switch (paper.fnamePrnPos) {
        // The page's y runs upwards: 1 and 2 are the lower corners, left and right, 3 is the upper
        // left, and any other value the upper right.
        case 1: p.SetPage(mx, my), p.flags = 0x10; break;
        case 2: p.SetPage(1 - mx, my), p.flags = 0x12; break;
        case 3: p.SetPage(mx, 1 - my), p.flags = 0x30; break;
        default: p.SetPage(1 - mx, 1 - my), p.flags = 0x32; break;
        }
        const int32_t tenths = Page().GetPageFont(2).height;
        // The size is a factor on the page font, chosen so that the text always comes out at
        // height 70: a font height of 35 gives 2. Height 0 would divide by zero and takes 1.
        p.size = tenths != 0 ? 70.0 / tenths : 1;
        const char* name = namedByFile_ ? plotFile_.GetName() : "(unbenannt)";
        contextPainter.DrawRichText(Escaped(name).c_str(), p, false, nullptr);
    }
    if (screen && showPrintable) {
        // Without a paper colour the frame has to stand out from the background colour instead.
        dc.SetPen(FrameColor(paper.paperColor != PageMapping::kNone ? paper.paperColor : paper.BackColor()), 1, false);
        // The top edge takes 1 - my because page y grows upwards while device y grows downwards.
        DottedRect(dc, map.DevX(mx), map.DevY(1 - my), map.DevX(1 - mx), map.DevY(my));
        Page().Canvas().ReleaseDCObjects();
    }
}

bool PlotWindow::CheckPrintFormat(DevRect& print, double sheetWidth, double sheetHeight)
{
    const PageSettings& paper = Page().Settings();
    // Differences up to and including 12 in width and height pass without a question.
    if (std::fabs(sheetWidth - paper.paperWidth) > 12 || std::fabs(sheetHeight - paper.paperHeight) > 12) {
        switch (Ask("Das gewählte Plotformat stimmt nicht mit dem am Drucker eingestellten Papierformat überein!\n"
                    "Soll der Plot auf die Größe und das Seitenverhältnis des Druckerformats skaliert werden?",
                    paper.Name(), true)) {
        // The print rectangle stays as it is, so the plot is scaled to the printer's format.
        case PlotAnswer::Yes: break;
        case PlotAnswer::No: {
            // The plot keeps its own size, centred on the sheet. Paper of width 200 on a sheet of
            // 400 gives fx = 0.5, so a print width of 1000 becomes 250 to 750. A plot larger than
            // the sheet starts at 0 and runs past the far edge.
            const double fx = paper.paperWidth / sheetWidth, fy = paper.paperHeight / sheetHeight;
            const int32_t w = print.right - print.left, h = print.bottom - print.top;
            const int32_t left = fx >= 1 ? 0 : static_cast<int32_t>(w * (1 - fx) * 0.5);
            const int32_t top = fy >= 1 ? 0 : static_cast<int32_t>(h * (1 - fy) * 0.5);
            print = {left, top, left + static_cast<int32_t>(w * fx), top + static_cast<int32_t>(h * fy)};
            break;
        }
        // Returns before printing is set, so a cancelled print leaves the window's state as it
        // was.
        case PlotAnswer::Cancel: return false;
        }
    }
    printing = true;
    return true;
}
