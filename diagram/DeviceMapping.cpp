// The page-to-device mapping: set up from a device rectangle (a printer's
// sheet includes its unprintable margins), fitted to the page's aspect,
// and the rounding of page coordinates to device units.
#include "diagram/DeviceMapping.h"

#include <cmath>

#include "diagram/PageSettings.h"

namespace {

// Device coordinates stay well inside int32 so sums of two never overflow.
constexpr double kDevLimit = 1 << 28;

int32_t Trunc(double v)
{
    return DeviceMapping::ClampToDevice(std::trunc(v));
}

}  // namespace

int32_t DeviceMapping::ClampToDevice(double v)
{
    // Written as a negation so that NaN, which fails every comparison, ends here; converting it to
    // an integer would be undefined.
    if (!(v > -kDevLimit))
        return -static_cast<int32_t>(kDevLimit);
    if (v > kDevLimit)
        return static_cast<int32_t>(kDevLimit);
    return static_cast<int32_t>(v);
}

int32_t DeviceMapping::RoundToDevice(double v)
{
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
    return ClampToDevice(std::floor(v + 0.5));
}

bool DeviceMapping::Setup(const DevRect& r, const DevRect* second, const DrawSurface* device,
                          const PageSettings& page)
{
    pageHeightPx_ = r.bottom - r.top;
    scaleY_ = pageHeightPx_;
    // Page y grows upwards and device y downwards, so the origin is the bottom edge.
    originY_ = r.bottom;
    pageWidthPx_ = r.right - r.left;
    scaleX_ = pageWidthPx_;
    originX_ = r.left;
    const SurfaceMetrics m = device ? device->Metrics() : SurfaceMetrics();
    if (!device || device->Kind() != SurfaceKind::Printer || m.physicalWidth <= 0 || m.physicalHeight <= 0) {
        pageHeightMM_ = page.paperHeight;
    } else {
        // The page covers the whole sheet, not only its printable part.
        const double mx = static_cast<double>(m.physicalOffsetX) / m.physicalWidth;
        const double my = static_cast<double>(m.physicalOffsetY) / m.physicalHeight;
        pageHeightMM_ = m.vertSizeMM * (1 + 2 * my);
        // Margins of half the sheet or more would make the divisors below zero or negative. For
        // 4800 printable of 5000 units with an offset of 100, mx is 0.02, scaleX_ becomes 4800 /
        // 0.96 = 5000 and the origin moves left by 100.
        if (mx < 0.5 && my < 0.5) {
            scaleX_ /= 1 - 2 * mx;
            scaleY_ /= 1 - 2 * my;
            // Uses the scale already widened to the sheet, so the divisions above have to come
            // first.
            originY_ += Trunc(my * scaleY_);
            originX_ -= Trunc(mx * scaleX_);
            if (second && r.right != r.left && r.bottom != r.top) {
                // Shrinks the sheet in the ratio of the part to r, so half the width halves
                // scaleX_. The offset of the part is widened by the same margin factor as the
                // scale.
                scaleX_ = scaleX_ * (second->right - second->left) / (r.right - r.left);
                scaleY_ = scaleY_ * (second->bottom - second->top) / (r.bottom - r.top);
                originX_ = Trunc((second->left - r.left) / (1 - 2 * mx)) + originX_;
                originY_ = originY_ - Trunc((second->top - r.top) / (1 - 2 * my));
                pageHeightMM_ = pageHeightMM_ * (second->bottom - second->top) / (r.bottom - r.top);
            }
        }
    }
    // Set even when the result below is false, after which AssumeForLayout no longer changes
    // anything.
    mappingValid_ = true;
    aspect_ = page.aspectMode < AM_FitPage ? (scaleY_ != 0 ? scaleX_ / scaleY_ : 1) : page.PaperAspect();
    return pageWidthPx_ > 2 && pageHeightPx_ > 2;
}

void DeviceMapping::FitAspect()
{
    // c tells how many times too tall the page is for its aspect. At 400 by 600 with aspect 1 it
    // is 1.5 and the height drops to 400; at 600 by 400 it is 0.667 and scaleX_ drops to 400.
    // Ratios from 0.999 to 1.0001 are left alone.
    const double c = scaleX_ != 0 ? scaleY_ * aspect_ / scaleX_ : 1;
    if (c > 1.0001) {
        scaleY_ /= c;
        pageHeightPx_ = ClampToDevice(std::floor(pageHeightPx_ / c + 0.5));
    }
    originX_ = 0;
    // Has to follow the change of pageHeightPx_, or the page would hang below its new bottom edge.
    originY_ = pageHeightPx_;
    if (c < 0.999)
        scaleX_ *= c;
}

void DeviceMapping::ScalePage(double fx, double fy)
{
    originX_ = 0;
    originY_ = pageHeightPx_;
    scaleX_ *= fx;
    scaleY_ *= fy;
}

void DeviceMapping::SetPageOrigin(double x, double y)
{
    // Uses the current scales, so ScalePage comes first. With scaleX_ 800 and x 0.5 the origin is
    // -400, which puts page x 0.5 at device 0.
    originX_ = -RoundToDevice(x * scaleX_);
    originY_ = RoundToDevice(y * scaleY_) + pageHeightPx_;
}

void DeviceMapping::AssumeForLayout(double paperAspect)
{
    // A mapping made by Setup is never replaced. The flag stays false here, so a later call can
    // assume another aspect, which must not be 0.
    if (mappingValid_)
        return;
    scaleX_ = 300;
    aspect_ = paperAspect;
    scaleY_ = 300 / aspect_;
}

void DeviceMapping::DeviceToPage(int32_t xDev, int32_t yDev, double& x, double& y) const
{
    // Needs scales other than 0, which they are until Setup or AssumeForLayout has run.
    x = (xDev - originX_) / scaleX_;
    y = (originY_ - yDev) / scaleY_;
}

int32_t DeviceMapping::DevX(double x) const
{
    // kRound is just under 0.5, so an exact half goes down: a scaled 10.5 becomes 10.
    return ClampToDevice(originX_ + std::floor(x * scaleX_ + kRound));
}

int32_t DeviceMapping::DevY(double y) const
{
    // Rounds the height above the origin before subtracting, so an exact half moves towards the
    // bottom of the page.
    return ClampToDevice(originY_ - std::floor(y * scaleY_ + kRound));
}
