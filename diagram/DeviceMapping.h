// The mapping of page coordinates (0..1, y up) onto the device of the
// current paint or print job: scale and origin in device units, the page's
// size in pixels and its aspect, with the rounding every position and size
// on the device goes through (positions floor(v * s + 0.49999971), sizes
// floor(v + 0.5), both kept well inside the device range).
#pragma once

#include <cstdint>

#include "diagram/DrawSurface.h"

class PageSettings;

struct DevRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class DeviceMapping {
public:
    static constexpr double kRound = 0.49999971;

    // The mapping for the rectangle r of the device (a printed page: the
    // whole sheet, with second the rectangle of a part of it); the aspect
    // follows the page's aspect mode. False when the page is too small to
    // draw on.
    bool Setup(const DevRect& r, const DevRect* second, const DrawSurface* device, const PageSettings& page);
    // Narrows one axis so the page keeps its aspect, origin at the top left.
    void FitAspect();
    void ScalePage(double fx, double fy);
    void SetPageOrigin(double x, double y);
    // Before any paint: a page of 300 units wide at the paper's aspect.
    void AssumeForLayout(double paperAspect);
    void DeviceToPage(int32_t xDev, int32_t yDev, double& x, double& y) const;
    int32_t DevX(double x) const;
    int32_t DevY(double y) const;
    DevPoint Dev(double x, double y) const { return {DevX(x), DevY(y)}; }
    double ScaleX() const { return scaleX_; }
    double ScaleY() const { return scaleY_; }
    int32_t OriginX() const { return originX_; }
    int32_t OriginY() const { return originY_; }
    int32_t PageWidthPx() const { return pageWidthPx_; }
    int32_t PageHeightPx() const { return pageHeightPx_; }
    double Aspect() const { return aspect_; }
    bool MappingValid() const { return mappingValid_; }
    // The height of the page in mm (the sheet's on a printer), which text
    // sizes in points refer to.
    double PageHeightMM() const { return pageHeightMM_; }
    // The six fields of the mapping, to be put back after a printed page.
    struct Mapping {
        double scaleX, scaleY;
        int32_t originX, originY, pageWidthPx, pageHeightPx;
    };
    Mapping GetMapping() const { return {scaleX_, scaleY_, originX_, originY_, pageWidthPx_, pageHeightPx_}; }
    void SetMapping(const Mapping& m)
    {
        scaleX_ = m.scaleX, scaleY_ = m.scaleY, originX_ = m.originX, originY_ = m.originY;
        pageWidthPx_ = m.pageWidthPx, pageHeightPx_ = m.pageHeightPx;
    }

    // A value truncated into the device range (NaN: its low end).
    static int32_t ClampToDevice(double v);
    // floor(v + 0.5) within the device range.
    static int32_t RoundToDevice(double v);

private:
    bool mappingValid_ = false;
    double scaleX_ = 0, scaleY_ = 0;
    int32_t originX_ = 0, originY_ = 0;
    int32_t pageWidthPx_ = 0, pageHeightPx_ = 0;
    double aspect_ = 1;
    double pageHeightMM_ = 210;
};
