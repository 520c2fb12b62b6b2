// A drawing surface for tests: fixed metrics (line height 0.04, digit and
// character width 0.02 at scale 1, aspect 1, palette colour n = n x 0x10
// except palette 2, which is red) and a log of every call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "diagram/DrawSurface.h"

class RecordingSurface : public DrawSurface {
public:
    static constexpr double kLineHeight = 0.04;
    static constexpr double kCharWidth = 0.02;

    void MoveTo(double x, double y) override { Log("move %.4f %.4f", x, y); }
    void LineTo(double x, double y) override { Log("line %.4f %.4f", x, y); }
    void Polygon(const double* xy, int n, bool filled) override
    {
        std::string text = filled ? "fill" : "outline";
        for (int i = 0; i < 2 * n; ++i) {
            char b[32];
            std::snprintf(b, sizeof b, " %.4f", xy[i]);
            text += b;
        }
        calls.push_back(text);
    }
    void SetDrawColor(uint32_t color) override { Log("color %06x", color); }
    void SetFillColor(uint32_t color) override { Log("fillcolor %06x", color); }
    void SetPenWidth(double width) override { Log("pen %.1f", width); }
    uint32_t GetColor(int number) override { return number == 2 ? 0x0000FFu : static_cast<uint32_t>(number) * 0x10; }
    void SetFont(double scale, int style, double angle) override
    {
        if (scale != fontScale || style != fontStyle || angle != fontAngle)
            Log("font %.3f %d %.4f", scale, style, angle);
        fontScale = scale, fontStyle = style, fontAngle = angle;
    }
    void DrawText(double x, double y, const std::string& text) override
    {
        Log("text %.4f %.4f ", x, y);
        calls.back() += text;
        texts.push_back(text);
    }
    double TextWidth(const std::string& text) override
    {
        size_t chars = 0;
        for (unsigned char c : text)
            chars += (c & 0xC0) != 0x80;
        return kCharWidth * static_cast<double>(chars);
    }
    double LineHeight() override { return kLineHeight; }
    double DigitWidth() override { return kCharWidth; }
    double PageAspect() override { return 1; }

    // The calls that start with prefix.
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0)
                out.push_back(c);
        return out;
    }

    std::vector<std::string> calls;
    std::vector<std::string> texts;
    double fontScale = 1, fontAngle = 0;
    int fontStyle = 0;

private:
    template <class... A>
    void Log(const char* format, A... args)
    {
        char b[96];
        std::snprintf(b, sizeof b, format, args...);
        calls.push_back(b);
    }
};
