// The tracker's XOR frames kept as a toggle set: drawing a frame adds it,
// drawing the same frame again removes it. A window paints the set over a
// cached image of its page, so mouse moves never redraw a diagram.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "diagram/DrawSurface.h"

class TrackerOverlay : public DrawSurface {
public:
    struct Frame {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        auto Key() const { return std::tie(left, top, right, bottom); }
        bool operator<(const Frame& o) const { return Key() < o.Key(); }
        bool operator==(const Frame& o) const { return Key() == o.Key(); }
    };

    SurfaceKind Kind() const override { return SurfaceKind::Screen; }
    SurfaceMetrics Metrics() const override { return {}; }
    void SetPen(uint32_t, int32_t, bool) override {}
    void SetBrush(uint32_t) override {}
    void SetFont(const SurfaceFont&) override {}
    bool GetFontMetrics(SurfaceFontMetrics&) override { return false; }
    bool GetTextWidth(const std::string&, int32_t&) override { return false; }
    void MoveTo(int32_t, int32_t) override {}
    void LineTo(int32_t, int32_t) override {}
    void Polyline(const DevPoint*, int) override {}
    void Polygon(const DevPoint*, int, bool) override {}
    void Ellipse(int32_t, int32_t, int32_t, int32_t) override {}
    void Arc(int32_t, int32_t, int32_t, int32_t, DevPoint, DevPoint) override {}
    void FillRect(int32_t, int32_t, int32_t, int32_t) override {}
    int32_t Text(int32_t, int32_t, const std::string&, uint32_t) override { return 0; }
    void SetClip(int32_t, int32_t, int32_t, int32_t) override {}
    void Save() override {}
    void Restore() override {}
    void XorRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override
    {
        const Frame f{left, top, right, bottom};
        auto it = frames_.find(f);
        if (it == frames_.end())
            frames_.emplace(f, 1);
        else
            frames_.erase(it);
        ++changes_;
    }

    bool Empty() const { return frames_.empty(); }
    size_t Count() const { return frames_.size(); }
    std::vector<Frame> Frames() const
    {
        std::vector<Frame> out;
        out.reserve(frames_.size());
        for (const auto& e : frames_)
            out.push_back(e.first);
        return out;
    }
    void Clear() { frames_.clear(); }
    // Grows with every toggle: a window repaints when it changed.
    uint64_t Changes() const { return changes_; }

private:
    std::map<Frame, int> frames_;
    uint64_t changes_ = 0;
};
