// The page a diagram is drawn on: what joins its settings, its device
// mapping and its canvas (the page font in screen units, the paper with the
// printer's margins, the device metrics the hit tests read, a new mapping
// and the automatic layout of a diagram on the page).
#include "diagram/PageMapping.h"

#include <algorithm>
#include <cmath>

#include "diagram/Diagram.h"

// Static, so every page shares the two values. While either is negative, GetMetric works with 10
// device units in its place.
int32_t PageMapping::captureRange_ = -1;
int32_t PageMapping::hitTolerance_ = -1;

namespace {

// The host of a page of no window.
class NoPageHost : public PageHost {};

// One shared host answers for all pages constructed without their own, so host_ is never null and
// the methods call it unchecked.
PageHost& NoHost()
{
    static NoPageHost host;
    return host;
}

}  // namespace

// The canvas keeps references to settings_ and mapping_ of this same object. Both are declared
// before it, so they are constructed first and outlive it; a member-wise copy would still draw
// with the first page's settings.
PageMapping::PageMapping(const char* name, PageHost* host)
    : host_(host ? host : &NoHost()), settings_(name), canvas_(settings_, mapping_)
{
}

void PageMapping::ResetPageSettings()
{
    // The aspect mode and the window's background survive this reset. Unlike SetPageFont, it does
    // not notify the host.
    settings_.Reset();
    canvas_.ResetText();
}

PageFont PageMapping::GetPageFont(int unit) const
{
    return settings_.GetPageFont(unit, host_->ScreenLogPixelsY());
}

void PageMapping::SetPageFont(const PageFont& font, int unit)
{
    // The font is stored before the canvas and the host hear of it, so a redraw started by
    // PageChanged already finds the new one.
    settings_.SetPageFont(font, unit, host_->ScreenLogPixelsY());
    canvas_.PageFontChanged();
    host_->PageChanged();
}

void PageMapping::GetPaperSize(double out[4], bool withPrinter) const
{
    const double paperWidth = settings_.paperWidth, paperHeight = settings_.paperHeight;
    out[0] = paperWidth;
    out[1] = paperHeight;
    out[2] = out[3] = 0;
    double mx = 0, my = 0;
    bool landscape = false;
    if (!withPrinter || !host_->PrinterMargins(mx, my, landscape))
        return;
    // The fractions belong to the printer's orientation and change places when the paper lies the
    // other way; square paper counts as upright. Fractions 0.02 and 0.03 of an upright sheet
    // become 0.03 * 297 = 8.91 mm and 0.02 * 210 = 4.2 mm on 297 x 210 paper.
    if (landscape != (paperWidth / paperHeight > 1))
        std::swap(mx, my);
    out[2] = mx * paperWidth;
    out[3] = my * paperHeight;
}

double PageMapping::GetDeviceMetric(DrawSurface* surface, int code) const
{
    DrawSurface* s = surface ? surface : canvas_.Device();
    if (!s)
        return 0;
    const SurfaceMetrics m = s->Metrics();
    // Bit 3 of the code picks the axis, the low three bits the quantity: code 10 is the vertical
    // offset in mm. With 200 mm printable and an offset of 100 in 5000 units, quantities 1 to 3
    // give 208, 4 and 0.02.
    const bool vertical = (code & 8) != 0;
    const double printable = vertical ? m.vertSizeMM : m.horzSizeMM;
    const double offset = vertical ? m.physicalOffsetY : m.physicalOffsetX;
    const double physical = vertical ? m.physicalHeight : m.physicalWidth;
    const bool printer = s->Kind() == SurfaceKind::Printer && physical > 0;
    switch (code & 7) {
    case 0: return printable;
    case 1: return printer ? printable * (1 + 2 * offset / physical) : printable;
    case 2: return printer ? printable * offset / physical : 0;
    case 3: return printer ? offset / physical : 0;
    default: return printable;
    }
}

int32_t PageMapping::GetMetric(int code) const
{
    const int32_t range = captureRange_ >= 0 ? captureRange_ : 10;
    const int32_t tolerance = hitTolerance_ >= 0 ? hitTolerance_ : 10;
    // The device mapping is the identity: page pixels are device units.
    const int32_t w = std::max(1, DeviceMapping::ClampToDevice(std::trunc(mapping_.ScaleX())));
    const int32_t h = std::max(1, DeviceMapping::ClampToDevice(std::trunc(mapping_.ScaleY())));
    const DrawSurface* dc = canvas_.Device();
    switch (code) {
    case 0: return dc && dc->Kind() == SurfaceKind::Metafile ? 1 : 0;
    case 1: return tolerance;
    case 2: return w;
    case 3: return h;
    // Device units become thousandths of the page scale, truncated: 10 units at a scale of 500
    // give 20. The lower bound of 1 on w and h keeps these divisions defined.
    case 4: return range * 1000 / w;
    case 5: return range * 1000 / h;
    case 6: return tolerance * 1000 / w;
    case 7: return tolerance * 1000 / h;
    case 8: case 9: return 3;
    default: return 0;
    }
}

bool PageMapping::SetupPage(const DevRect& r, const DevRect* second)
{
    const bool drawable = mapping_.Setup(r, second, canvas_.Device(), settings_);
    canvas_.MappingChanged();
    return drawable;
}

void PageMapping::AutoLayout(Diagram& d, int points, int flags)
{
    // Must precede the reading of the scales, which the font height and all margins below depend
    // on.
    mapping_.AssumeForLayout(settings_.PaperAspect());
    const double scaleX = mapping_.ScaleX(), scaleY = mapping_.ScaleY();
    // Heights are tenths of a point: 12 points store 120, while without a size a vertical scale of
    // 1000 gives 50 + 50 = 100.
    settings_.SetPageFontHeight(points > 0 ? points * 10
                                           : std::abs(DeviceMapping::RoundToDevice(50000 / scaleY)) + 50);
    canvas_.PageFontChanged();
    // Each clear flag bit reserves extra room on one side. At a horizontal scale of 500 with no
    // flags, left is 0.04 + 0.04 + 0.03 = 0.11 and the 2D width 0.95 - 0.11 - 0.04 = 0.80.
    double left = 20 / scaleX + 0.04, bottom = 20 / scaleY + 0.02;
    if (!(flags & 2))
        left += 0.03;
    if (!(flags & 1))
        bottom += 0.03;
    d.SetPosition(left, bottom);
    double width, height, depth = 0;
    if (d.Type() == DT_2D) {
        width = 0.95 - left;
        height = 0.95 - bottom;
    } else {
        width = 0.7 - left;
        height = 0.75 - bottom;
        depth = d.Type() == DT_Contour ? 0.39 : 0.3;
    }
    if (!(flags & 8))
        width -= 0.04;
    if (!(flags & 4))
        height -= 0.03;
    d.SetSize(width, height, depth);
}

uint32_t ColorOnPage(const PageMapping* page, int number)
{
    return page ? page->Settings().GetColor(number) : PageMapping::kNone;
}

double AspectOnPage(const PageMapping* page, double lastAspect)
{
    if (page && page->Mapping().Aspect() > 0)
        return page->Mapping().Aspect();
    return lastAspect > 0 ? lastAspect : 1;
}
