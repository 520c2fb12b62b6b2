// The settings of the page a diagram is drawn on: the paper (size, colour,
// aspect mode), the palette, the page font, the number characters and the
// page name, as a plot file's page record and the profile store them. It
// knows no device; the page font's screen units take the screen's dots per
// inch from the caller.
#pragma once

#include <cstdint>
#include <string>

#include "data/ColorPalette.h"

// The page font; height in tenths of a point (other units on the way in
// and out, see GetPageFont).
struct PageFont {
    int32_t height = 120;
    int32_t width = 0;
    int32_t escapement = 0, orientation = 0;
    int32_t weight = 400;
    uint8_t italic = 0, underline = 0, strikeOut = 0, charset = 0;
    uint8_t outPrecision = 0, clipPrecision = 0, quality = 2, pitchAndFamily = 34;
    std::string face = "Arial";
    bool operator==(const PageFont&) const = default;
};

enum AspectMode : int16_t {
    AM_AdjustFrame = 0,
    AM_Ignore = 1,
    AM_FitPage = 2,
    AM_FitAndClip = 3,
};

class PageSettings {
public:
    // The colour "none" (-5): the paper or the window's background shows.
    static constexpr uint32_t kNone = 0xFFFFFFFBu;

    // The name is cut to 79 characters.
    explicit PageSettings(const char* name = nullptr);

    // Back to the defaults of a new page (name, font, paper, characters,
    // palette); the window's background stays.
    void Reset();
    const std::string& Name() const { return name_; }
    // The page name (a plot file's page record gives it).
    void SetName(const std::string& name) { name_ = name; }
    // The window's own background, which the paper colour -5 lets show.
    void SetBackColor(uint32_t color) { backColor_ = color; }
    uint32_t BackColor() const { return backColor_; }
    // A fill colour with "none" replaced by the paper's or the background.
    uint32_t OpaqueColor(uint32_t color) const;
    // False when nothing changed.
    bool SetPalette(const ColorPalette* palette);
    bool SetPaletteEntry(int index, uint32_t color);
    const ColorPalette& Palette() const { return palette_; }
    // A palette number's colour (1-based, repeating); none for 0 and less.
    uint32_t GetColor(int number) const;
    char GetDecimalChar() const { return decimalChar != 0 ? ',' : '.'; }
    signed char GetMultiplyChar() const { return multiplChar != 0 ? -73 : -41; }
    // unit 0: screen logical units at screenDpi, 1: points, 2: tenths of a
    // point.
    PageFont GetPageFont(int unit, int32_t screenDpi) const;
    void SetPageFont(const PageFont& font, int unit, int32_t screenDpi);
    const PageFont& GetPageFontRaw() const { return pageFont_; }
    void SetPageFontHeight(int32_t tenths) { pageFont_.height = tenths; }
    void SetStretchMode(bool stretch) { aspectMode = stretch ? AM_Ignore : AM_FitPage; }
    // The paper's width over its height.
    double PaperAspect() const { return paperWidth / paperHeight; }

    // Stored by the plot record and the profile.
    double paperWidth = 297, paperHeight = 210;
    int16_t fnamePrnPos = 1;
    int16_t decimalChar = 0;
    int16_t multiplChar = 0;
    int16_t aspectMode = AM_FitPage;
    uint32_t paperColor = kNone;
    int16_t pageValue = 100;

private:
    std::string name_;
    ColorPalette palette_;
    PageFont pageFont_;
    uint32_t backColor_ = 0xFFFFFF;
};
