// The page settings: defaults, the palette and the page font's units
// (screen units convert with the screen's dots per inch, rounding like
// MulDiv).
#include "diagram/PageSettings.h"

#include <algorithm>
#include <cmath>

#include "diagram/DeviceMapping.h"

PageSettings::PageSettings(const char* name)
{
    // A null name leaves the page unnamed. The limit holds only here; SetName stores its text
    // uncut.
    if (name)
        name_.assign(name, std::min<size_t>(std::char_traits<char>::length(name), 79));
}

void PageSettings::Reset()
{
    // aspectMode and backColor_ are deliberately absent from this list: both keep their values.
    name_.clear();
    pageFont_ = PageFont();
    paperColor = kNone;
    paperWidth = 297;
    paperHeight = 210;
    fnamePrnPos = 1;
    decimalChar = 0;
    multiplChar = 0;
    pageValue = 100;
    palette_.SetDefaults();
}

uint32_t PageSettings::OpaqueColor(uint32_t color) const
{
    if (color == kNone)
        return paperColor != kNone ? paperColor : backColor_;
    return color;
}

bool PageSettings::SetPalette(const ColorPalette* palette)
{
    // A null palette counts as no change, like an equal one.
    if (!palette || !palette->Differs(palette_))
        return false;
    palette_ = *palette;
    return true;
}

bool PageSettings::SetPaletteEntry(int index, uint32_t color)
{
    if (index >= 0 && index < ColorPalette::kSize && palette_.GetColor(index) == color)
        return false;
    palette_.SetColor(index, color);
    return true;
}

uint32_t PageSettings::GetColor(int number) const
{
    if (number <= 0)
        return kNone;
    // Numbers start at 1 and wrap: 1 and kSize + 1 both read entry 0.
    return palette_.GetColor((number - 1) % ColorPalette::kSize);
}

PageFont PageSettings::GetPageFont(int unit, int32_t screenDpi) const
{
    // Works on a copy, so the stored height stays in tenths of a point. At 96 dpi a height of 120
    // becomes -16 in screen units, or 12 in points; other units return it unchanged.
    PageFont f = pageFont_;
    if (unit == 0)
        f.height = DeviceMapping::ClampToDevice(std::floor(f.height / -720.0 * screenDpi + 0.5));
    else if (unit == 1)
        f.height = DeviceMapping::ClampToDevice(std::floor(f.height / 10.0 + 0.5));
    return f;
}

void PageSettings::SetPageFont(const PageFont& font, int unit, int32_t screenDpi)
{
    pageFont_ = font;
    // At least 1, as it is the divisor below.
    const int64_t dpi = std::max(1, screenDpi);
    const int64_t h = font.height;
    // MulDiv rounds to the nearest integer.
    const auto mulDiv = [dpi](int64_t v, int64_t m) {
        // The 64-bit product cannot overflow; half the divisor is added away from zero because
        // integer division truncates.
        const int64_t p = v * m;
        return static_cast<int32_t>((p >= 0 ? p + dpi / 2 : p - dpi / 2) / dpi);
    };
    // Negative and positive heights scale differently: at 96 dpi, -16 stores 120 but 16 stores
    // only 90, which GetPageFont returns as -12.
    if (unit == 0)
        pageFont_.height = h < 0 ? mulDiv(h, -720) : mulDiv(h, 540);
    else if (unit == 1)
        pageFont_.height = static_cast<int32_t>(std::clamp<int64_t>(h * 10, INT32_MIN, INT32_MAX));
}
