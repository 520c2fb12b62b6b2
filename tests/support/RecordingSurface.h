// A drawing surface for tests: a log of every call and fixed font metrics
// (a font of height h has ascent h, descent and internal leading h / 4, no
// external leading, and every character is 5h / 8 wide). Coordinates are
// logged in device units, or in page units with %.4f once a page view is
// set (RecordingWindow does).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "diagram/DrawSurface.h"

// Logs drawing calls as text and keeps the last pen, brush and font, so a test can check both the
// sequence and the current state. Most coordinates pass through Point, which picks device or page
// units at the moment of the call, so SetPageView has to come before the drawing it should affect.
// The font set last determines the metrics and the text widths. Clear empties the logs but leaves
// the pen, brush, font and page view as they were.
class RecordingSurface : public DrawSurface {
public:
    SurfaceKind Kind() const override { return kind; }
    SurfaceMetrics Metrics() const override { return metrics; }

    void SetPen(uint32_t color, int32_t width, bool null) override
    {
        // A null pen is logged without colour and width, though the fields below still take both
        // values.
        if (null)
            calls.push_back("pen null");
        else
            Log("pen %06x %d", color, width);
        penNull = null, penColor = color, penWidth = width;
    }
    void SetBrush(uint32_t color) override
    {
        Log("brush %06x", color);
        brushColor = color;
    }
    void SetFont(const SurfaceFont& f) override
    {
        Log("font %d %d %d %d%d%d %d", f.height, f.angle, f.weight, f.italic, f.underline, f.strikeOut, f.charset);
        font = f;
    }
    bool GetFontMetrics(SurfaceFontMetrics& out) override
    {
        // With measures off the call fails and leaves out untouched, which lets a test reach the
        // caller's path for a surface without metrics. Text still returns a width in that case.
        if (!measures)
            return false;
        const int32_t h = font.height;
        out.ascent = h;
        // Integer division rounds the quarter down: height 320 gives descent 80 and total height
        // 400, while height 10 gives descent 2 and total height 12.
        out.descent = out.internalLeading = h / 4;
        out.externalLeading = 0;
        out.height = out.ascent + out.descent;
        return true;
    }
    bool GetTextWidth(const std::string& text, int32_t& width) override
    {
        if (!measures)
            return false;
        width = Width(text);
        return true;
    }

    // The string from Point is a temporary that lives until the end of the whole statement, so its
    // c_str pointer stays valid while Log formats it.
    void MoveTo(int32_t x, int32_t y) override { Log("move %s", Point(x, y).c_str()); }
    void LineTo(int32_t x, int32_t y) override { Log("line %s", Point(x, y).c_str()); }
    void Polyline(const DevPoint* p, int n) override { Points("polyline", p, n); }
    void Polygon(const DevPoint* p, int n, bool winding) override { Points(winding ? "polygonw" : "polygon", p, n); }
    void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override
    {
        Log("ellipse %s %s", Point(l, t).c_str(), Point(r, b).c_str());
    }
    void Arc(int32_t l, int32_t t, int32_t r, int32_t b, DevPoint s, DevPoint e) override
    {
        Log("arc %s %s %s %s", Point(l, t).c_str(), Point(r, b).c_str(), Point(s.x, s.y).c_str(),
            Point(e.x, e.y).c_str());
    }
    void FillRect(int32_t l, int32_t t, int32_t r, int32_t b) override
    {
        Log("fillrect %s %s", Point(l, t).c_str(), Point(r, b).c_str());
    }
    int32_t Text(int32_t x, int32_t y, const std::string& text, uint32_t color) override
    {
        Log("text %s ", Point(x, y).c_str());
        // The text is appended to the line Log has just added, not passed through it, so a long
        // text isn't cut at Log's buffer size and a percent sign in it is harmless.
        calls.back() += text;
        texts.push_back(text);
        // Colours are not part of the logged line; entry i here belongs to entry i of texts.
        textColors.push_back(color);
        return Width(text);
    }
    // Clip and xor rectangles bypass Point and stay in device units even when a page view is set.
    void SetClip(int32_t l, int32_t t, int32_t r, int32_t b) override { Log("clip %d %d %d %d", l, t, r, b); }
    void Save() override { calls.push_back("save"); }
    // Only the call is logged: the pen, brush and font fields keep their latest values and do not
    // go back to those at Save.
    void Restore() override { calls.push_back("restore"); }
    void XorRect(int32_t l, int32_t t, int32_t r, int32_t b) override { Log("xor %d %d %d %d", l, t, r, b); }

    // Logs page coordinates: x = (xDev - originX) / scaleX, y = (originY -
    // yDev) / scaleY.
    void SetPageView(double scaleX, double scaleY, int32_t originX, int32_t originY)
    {
        pageScaleX = scaleX, pageScaleY = scaleY, pageOriginX = originX, pageOriginY = originY;
    }

    // The calls that start with prefix.
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0)
                out.push_back(c);
        return out;
    }
    void Clear()
    {
        calls.clear();
        texts.clear();
        textColors.clear();
    }
    int32_t Width(const std::string& text) const
    {
        int64_t chars = 0;
        for (unsigned char c : text)
            chars += (c & 0xC0) != 0x80;
        // Adding 4 before dividing by 8 rounds to the nearest unit: three characters at height 10
        // give (150 + 4) / 8 = 19. The 64-bit count keeps the product from overflowing for long
        // texts.
        return static_cast<int32_t>((chars * 5 * font.height + 4) / 8);
    }

    SurfaceKind kind = SurfaceKind::Image;
    SurfaceMetrics metrics;
    bool measures = true;
    std::vector<std::string> calls;
    std::vector<std::string> texts;
    std::vector<uint32_t> textColors;
    SurfaceFont font;
    bool penNull = false;
    uint32_t penColor = 0, brushColor = 0;
    int32_t penWidth = 1;
    // An x scale of 0 means that no page view is set and device units are logged.
    double pageScaleX = 0, pageScaleY = 0;
    int32_t pageOriginX = 0, pageOriginY = 0;

private:
    std::string Point(int32_t x, int32_t y) const
    {
        char b[64];
        // Page y grows upwards, hence the reversed difference: with scale 10000 and origin (0,
        // 10000), device point (2500, 2500) becomes 0.2500 0.7500. Only the x scale is tested, so
        // the y scale must be nonzero as well.
        if (pageScaleX > 0)
            std::snprintf(b, sizeof b, "%.4f %.4f", (x - pageOriginX) / pageScaleX, (pageOriginY - y) / pageScaleY);
        else
            std::snprintf(b, sizeof b, "%d %d", x, y);
        return b;
    }
    void Points(const char* what, const DevPoint* p, int n)
    {
        // Built as a string because the number of points has no limit, unlike the fixed buffer in
        // Log. With n of 0 just the name is logged.
        std::string text = what;
        for (int i = 0; i < n; ++i)
            text += " " + Point(p[i].x, p[i].y);
        calls.push_back(text);
    }
    template <class... A>
    void Log(const char* format, A... args)
    {
        char b[160];
        // snprintf cuts a line after 159 characters instead of overrunning the buffer.
        std::snprintf(b, sizeof b, format, args...);
        calls.push_back(b);
    }
};
