// The diagram window base: the window's side of a page (its name as title,
// the modified marks, the capture settings of the mouse, fitting the frame to
// the paper); the page settings, the mapping and the drawing primitives are
// the PageMapping it holds. The windows of the plot library derive from it.
#include "plot/DiagWindow.h"

#include <cmath>

DiagWindow::DiagWindow(const char* name) : page_(name, this) {}

DiagWindow::~DiagWindow() = default;

void DiagWindow::LoadSettings()
{
    page_.ResetPageSettings();
    EnsureCaptureSettings();
}

void DiagWindow::EnsureCaptureSettings()
{
    if (PageMapping::CaptureRange() >= 0 && PageMapping::HitTolerance() >= 0)
        return;
    int32_t range = 10, tolerance = 10;
    if (!ReadCaptureSettings(range, tolerance))
        range = tolerance = 10;
    PageMapping::SetCaptureSettings(range, tolerance);
}

void DiagWindow::DiagramChanged(DiagChange* /*change*/)
{
    SendFrameState(0, 1);
    modified_ = true;
    changedSincePaint_ = true;
    Invalidate(true);
}

std::string DiagWindow::GetTitle() const
{
    std::string caption = ParentCaption();
    return caption.empty() ? page_.Settings().Name() : caption;
}

void DiagWindow::SetModified(bool on)
{
    if (on)
        SendFrameState(0, 1);
    modified_ = on;
}

void DiagWindow::AdjustFrameToPaper(int32_t cx, int32_t cy)
{
    int32_t w = 0, h = 0;
    const PageSettings& paper = page_.Settings();
    if (paper.aspectMode != AM_AdjustFrame || cx <= 5 || cy <= 5 || !FrameSize(w, h))
        return;
    const double ratio = paper.PaperAspect();
    const double window = static_cast<double>(cx) / cy;
    if (!(std::fabs(ratio / window - 1) > 0.05))
        return;
    if (ratio > window)
        h += DeviceMapping::RoundToDevice(cx / ratio) - cy;
    else
        w += DeviceMapping::RoundToDevice(cy * ratio) - cx;
    ResizeFrame(w, h);
}

void DiagWindow::PageChanged()
{
    DiagramChanged(nullptr);
}

void DiagWindow::DiagramModified()
{
    SetModified(true);
    SetChangedSincePaint(true);
}
