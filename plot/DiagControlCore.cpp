// The diagram control's list and its paint.
#include "plot/DiagControlCore.h"

#include <cstdio>
#include <memory>
#include <string>

#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "plot/DiagramAt.h"
#include "diagram/PlotFile.h"

namespace {

// The owned diagram of a removed node is deleted; a borrowed one stays
// with its owner.
void RemoveAt(DiagList& list, int i)
{
    // The ownership flag is read before Detach, which takes the node out of the list.
    const DiagListNode* node = list.Node(i);
    const bool owned = node && node->owned;
    Diagram* d = list.Detach(i);
    if (owned)
        delete d;
}

}  // namespace

DiagControlCore::~DiagControlCore()
{
    while (diagrams.Count() > 0)
        RemoveAt(diagrams, diagrams.Count() - 1);
    // Clears the window's pointer last, so the window does not go on holding a diagram that was
    // just deleted.
    window_.SetCurrentDiagram(nullptr);
}

int DiagControlCore::AddDiagram(Diagram* d, bool owned, const char* name, int position)
{
    if (!d)
        return -1;
    // Diagrams in the control keep no undo copy and take the control's current point limit, so one
    // added after SetMaxPoints draws like the rest.
    d->KeepUndoCopy(false);
    d->s.maxPoints = static_cast<uint32_t>(maxPoints_);
    const int index = diagrams.Insert(d, owned, name ? name : "", position);
    // Only the first diagram changes the current one and asks for a repaint; later ones are
    // inserted without either.
    if (diagrams.Count() == 1) {
        currentOnly_ = false;
        if (diagrams.SetCurrent(0) >= 0)
            window_.Invalidate(true);
        window_.SetCurrentDiagram(GetCurrentDiagram());
        diagrams.target = -1;
    }
    return index;
}

const char* DiagControlCore::LoadDiagrams(xdfile& file, int32_t first, int32_t count)
{
    if (first < 0 || count <= 0)
        return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        // The unique_ptr frees a diagram whose record cannot be read. After release the list owns
        // it, as owned is true.
        auto d = std::make_unique<Diagram>();
        std::string name;
        if (const char* error = ReadDiagram(file, first + i, *d, PlotFile::kEverything, &name, false))
            return error;
        AddDiagram(d.release(), true, name.c_str(), -1);
    }
    return nullptr;
}

void DiagControlCore::DeleteDiagrams()
{
    while (diagrams.Count() > 0) {
        RemoveAt(diagrams, 0);
        // Repeated after each removal so that the window follows the list's new current diagram
        // instead of keeping the deleted one.
        window_.SetCurrentDiagram(GetCurrentDiagram());
        window_.Invalidate(true);
    }
}

int DiagControlCore::DiagramAt(int32_t x, int32_t y, int mode) const
{
    return DiagramAtPoint(diagrams, window_, x, y, mode);
}

bool DiagControlCore::SetCurrent(int index, bool force)
{
    // Reset first, so a bad index also drops a pending paint of the current diagram alone.
    currentOnly_ = false;
    const bool ok = diagrams.SetCurrent(index) >= 0;
    if (ok) {
        if (force) {
            window_.Invalidate(true);
        } else {
            currentOnly_ = true;
            window_.Invalidate(false);
        }
    }
    window_.SetCurrentDiagram(GetCurrentDiagram());
    return ok;
}

void DiagControlCore::SetAspectMode(int mode)
{
    if (mode == window_.Page().Settings().aspectMode)
        return;
    if (mode == AM_AdjustFrame) {
        // Set before the frame is adjusted and written again below, so the mode holds whatever
        // AdjustFrameToPaper leaves there.
        window_.Page().Settings().aspectMode = AM_AdjustFrame;
        int32_t cx = 0, cy = 0;
        ControlSize(cx, cy);
        window_.AdjustFrameToPaper(cx, cy);
    }
    window_.Page().Settings().aspectMode = static_cast<int16_t>(mode);
    window_.Invalidate(true);
}

void DiagControlCore::SetMaxPoints(int32_t n)
{
    // Compares with the old limit, so it must precede the assignment. Going from 500 to 1000
    // repaints because points are missing on the screen; going from 1000 to 500 takes effect at
    // the next paint.
    if (maxPoints_ != 0 && maxPoints_ < n)
        window_.Invalidate(true);
    maxPoints_ = n;
    for (int i = 0; i < diagrams.Count(); ++i)
        if (Diagram* d = diagrams.GetDiagram(i))
            d->s.maxPoints = static_cast<uint32_t>(n);
}

DiagError DiagControlCore::DrawDiagram(Diagram& d, int /*index*/)
{
    // The :: is needed because the member of the same name hides the free function.
    return ::DrawDiagram(d, &window_.Page(), 0, false);
}

void DiagControlCore::FillDevice(DrawSurface& dc, uint32_t color, int32_t l, int32_t t, int32_t r, int32_t b)
{
    // The device gets the brush even when the window thinks it made it in
    // an earlier paint.
    window_.Page().Canvas().SetFillColor(color);
    dc.SetBrush(window_.Page().Canvas().FillColor());
    dc.FillRect(l, t, r, b);
}

DiagControlCore::PaintReport DiagControlCore::DrawAll(DrawSurface& dc, const DevRect& r, DrawSurface* measure)
{
    PaintReport report;
    // A device already set means another paint is running; the report then comes back empty and
    // that paint's device is not touched.
    if (window_.Page().Canvas().Device())
        return report;
    const SurfaceKind kind = dc.Kind();
    const bool screen = kind != SurfaceKind::Printer && kind != SurfaceKind::Metafile;
    window_.Page().SetDevice(&dc, kind == SurfaceKind::Metafile ? measure : nullptr);
    // When only the current diagram is redrawn on the screen, the others must stay visible, so the
    // background is not filled.
    if (!screen || !currentOnly_)
        FillDevice(dc, window_.Page().Settings().paperColor, r.left, r.top, r.right, r.bottom);
    if (diagrams.Count() > 0 && window_.Page().SetupPage(r, nullptr)) {
        if (screen) {
            // Has to come before the page's edges are read, as they follow from the fitted
            // mapping.
            window_.Page().Mapping().FitAspect();
            const int32_t left = window_.Page().Mapping().DevX(0), right = window_.Page().Mapping().DevX(1);
            const int32_t top = window_.Page().Mapping().DevY(1), bottom = window_.Page().Mapping().OriginY();
            const int32_t width = window_.Page().Mapping().PageWidthPx();
            // True when there is room to the right of the page: width 800, origin 0 and scale 600
            // leave a strip from right to 800.
            if (width - window_.Page().Mapping().OriginX() > window_.Page().Mapping().ScaleX())
                FillDevice(dc, kStripColor, right, top, width, window_.Page().Mapping().PageHeightPx());
            const int32_t height = r.bottom - r.top;
            if (bottom < height)
                FillDevice(dc, kStripColor, left, bottom, width, height);
            // Set after the strips are filled, since they lie outside the page and would be
            // clipped away.
            if (window_.Page().Settings().aspectMode == AM_FitAndClip)
                dc.SetClip(left, top, right, bottom);
        }
        const int current = diagrams.GetCurrentIndex();
        // Runs from the end so that diagram 0 is drawn last and lies on top.
        for (int i = diagrams.Count() - 1; i >= 0; --i) {
            if (screen && currentOnly_ && i != current)
                continue;
            Diagram* d = diagrams.GetDiagram(i);
            if (!d)
                continue;
            const DiagError e = DrawDiagram(*d, i);
            if (e.Severity() > 0)
                report.error.Merge(e);
            // Severity 3 or more stops the paint; lesser errors are merged and drawing goes on.
            // The caption counts diagrams from 1.
            if (report.error.Severity() >= 3) {
                char caption[80];
                std::snprintf(caption, sizeof caption, "Abbruch nach Fehler beim Zeichnen von Diagramm %d!", i + 1);
                report.caption = caption;
                break;
            }
        }
    }
    // Reached after a stopped paint too, which matters: a device left set would make each later
    // DrawAll return at once. The canvas releases its objects while the device is still attached.
    currentOnly_ = false;
    window_.Page().Canvas().ReleaseDCObjects();
    window_.Page().SetDevice(nullptr);
    return report;
}
