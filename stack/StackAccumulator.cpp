// Sizes and clearing of the stack sums, the switch to 64-bit cells, weight
// scaling, normalisation into mean values and the 16-bit result.
#include "stack/StackAccumulator.h"

#include "base/Arry.h"
#include "base/BlockMemory.h"

#include <algorithm>
#include <cmath>

StackAccumulator::StackAccumulator(const StackAccumulator& other)
    : FrameAccumulator(), scale(other.scale), cx(other.cx), cy(other.cy), unitScale(other.unitScale)
{
    if (other.HasBuffer())
        Allocate(other.Width(), other.Height());
}

void StackAccumulator::CopyFrom(const StackAccumulator& other)
{
    Resize(other.Width(), other.Height());
    const uint64_t n = uint64_t(Width()) * Height();
    if (other.HasBuffer())
        std::copy_n(other.Cell(0, 0), 4 * n, Cell(0, 0));
    if (other.wide_) {
        wide_.reset(new int64_t[4 * n]);
        std::copy_n(other.wide_.get(), 4 * n, wide_.get());
    }
    if (other.colour_) {
        EnsureColourBuffer();
        std::copy_n(other.colour_->Cell(0, 0), 6 * n, colour_->Cell(0, 0));
        colour_->frameCount = other.colour_->frameCount;
    }
    sumBound_ = other.sumBound_;
    frameCount = other.frameCount;
    topChannel = other.topChannel;
    std::copy_n(other.channelLimit, 3, channelLimit);
    sumLimit = other.sumLimit;
    dark = other.dark;
    averaged = other.averaged;
    saturated = other.saturated;
    scale = other.scale;
    cx = other.cx;
    cy = other.cy;
    unitScale = other.unitScale;
    isSigned = other.isSigned;
    interpolation = other.interpolation;
    colourMode = other.colourMode;
    edgeFlag = other.edgeFlag;
}

void StackAccumulator::Resize(uint32_t w, uint32_t h)
{
    wide_.reset();
    colour_.reset();
    sumBound_ = 0;
    Allocate(w, h);
}

void StackAccumulator::SetSize(uint32_t w, uint32_t h, double s)
{
    if (s == 1.0) {
        SetSizeUnit(w, h);
        return;
    }
    Resize(uint32_t(std::floor(w * s)), uint32_t(std::floor(h * s)));
    scale = s;
    unitScale = false;
    cx = double(w / 2) * s;
    cy = double(h / 2) * s;
}

void StackAccumulator::SetSizeUnit(uint32_t w, uint32_t h)
{
    Resize(w, h);
    cx = double(w / 2);
    cy = double(h / 2);
    scale = 1.0;
    unitScale = true;
}

void StackAccumulator::SetSizeCentred(uint32_t w, uint32_t h, double x, double y, double s)
{
    if (s == 1.0) {
        Resize(w, h);
        cx = x, cy = y;
    } else {
        Resize(uint32_t(std::floor(w * s)), uint32_t(std::floor(h * s)));
        cx = x * s, cy = y * s;
    }
    scale = s;
    unitScale = s == 1.0;
}

void StackAccumulator::SetSizeSection(uint32_t w, uint32_t h, int32_t x0, int32_t y0, uint32_t sw, uint32_t sh,
                                      double s)
{
    cx = double(int32_t(w / 2) - x0);
    cy = double(int32_t(h / 2) - y0);
    if (s != 1.0) {
        cx *= s, cy *= s;
        const double kx = cx, ky = cy;
        Resize(uint32_t(std::floor(sw * s)), uint32_t(std::floor(sh * s)));
        cx = kx, cy = ky;
    } else {
        const double kx = cx, ky = cy;
        Resize(sw, sh);
        cx = kx, cy = ky;
    }
    scale = s;
    unitScale = s == 1.0;
}

void StackAccumulator::Clear(bool countOnly)
{
    if (countOnly) {
        frameCount = 0;
    } else {
        FrameAccumulator::Clear();
        if (wide_)
            BlockZero(wide_.get(), 32 * uint64_t(Width()) * Height());
        sumBound_ = 0;
    }
    if (colour_)
        colour_->Clear();
}

void StackAccumulator::EnsureColourBuffer()
{
    if (!colour_ && HasBuffer()) {
        colour_ = std::make_unique<WideFrameAccumulator>();
        colour_->Allocate(Width(), Height());
    }
    if (colour_)
        colour_->GetIter(colour_->iter, true);
}

void StackAccumulator::ReserveHeadroom(uint64_t frameMax)
{
    sumBound_ += frameMax;
    const uint64_t limit = isSigned ? 0x7FFFFFFFull : 0xFFFFFFFFull;
    if (wide_ || sumBound_ <= limit || !HasBuffer())
        return;
    const uint64_t n = uint64_t(Width()) * Height();
    wide_.reset(new int64_t[4 * n]);
    const uint32_t* c = Cell(0, 0);
    for (uint64_t k = 0; k < 4 * n; ++k) {
        // Channel words of signed sums are two's-complement 32-bit values.
        const bool channel = (k & 3) != 3;
        wide_[k] = (isSigned && channel) ? int64_t(int32_t(c[k])) : int64_t(c[k]);
    }
}

void StackAccumulator::ScaleWeights(double f)
{
    if (!HasBuffer())
        return;
    const uint64_t n = uint64_t(Width()) * Height();
    const float g = float(f / 256.0);
    auto scaled = [&](uint64_t w) -> uint64_t {
        if (f == 1.0)
            return (w + 128) >> 8;
        const double v = std::floor(double(float(double(w) * g)) + 0.5);
        return v > 0.0 ? uint64_t(std::min(v, 9.0e18)) : 0;
    };
    if (wide_) {
        for (uint64_t k = 0; k < n; ++k)
            wide_[4 * k + 3] = int64_t(scaled(uint64_t(wide_[4 * k + 3])));
        return;
    }
    uint32_t* c = Cell(0, 0);
    for (uint64_t k = 0; k < n; ++k)
        c[4 * k + 3] = uint32_t(std::min<uint64_t>(scaled(c[4 * k + 3]), 0xFFFFFFFFu));
}

// Mean values of 64-bit sums into the 32-bit cells (counts held at 2^32 - 1).
void StackAccumulator::FoldWide()
{
    const uint64_t n = uint64_t(Width()) * Height();
    uint32_t* c = Cell(0, 0);
    for (uint64_t k = 0; k < n; ++k) {
        const int64_t* s = wide_.get() + 4 * k;
        const int64_t cnt = s[3];
        for (int i = 0; i < 3; ++i) {
            int64_t v = cnt > 1 ? s[i] / cnt : s[i];
            if (isSigned)
                v = std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
            else
                v = std::clamp<int64_t>(v, 0, 0xFFFFFFFF);
            c[4 * k + i] = uint32_t(v);
        }
        c[4 * k + 3] = uint32_t(std::clamp<int64_t>(cnt, 0, 0xFFFFFFFF));
    }
    wide_.reset();
}

void StackAccumulator::Normalize(int32_t offset, double level)
{
    if (averaged || !HasBuffer())
        return;
    const uint64_t n = uint64_t(Width()) * Height();
    const bool uniform = level != 1.0;
    if (colour_) {
        if (wide_)
            FoldWide();
        const double e = isSigned ? offset : 0.0;
        const bool all = colour_->frameCount == frameCount;
        uint32_t* const cells = Cell(0, 0);
        const uint32_t* const colours = colour_->Cell(0, 0);
        const bool sgn = isSigned;
        auto sum = [sgn](uint32_t v) { return sgn ? double(int32_t(v)) : double(v); };
        // Each cell on its own: the cores share the cells in any order.
#pragma omp parallel for schedule(static) if (n >= 65536)
        for (int64_t k = 0; k < int64_t(n); ++k) {
            uint32_t* const c = cells + 4 * k;
            const uint32_t* const q = colours + 6 * k;
            const double cnt = all ? 0.0 : double(c[3]);
            for (int i = 0; i < 3; ++i) {
                const double w = q[3 + i] / 256.0;
                double v;
                if (w != 0.0)
                    v = (cnt != 0.0 ? sum(c[i]) * level + sum(q[i]) * level : sum(q[i]) * level) / (w + cnt) + e;
                else if (cnt != 0.0)
                    v = sum(c[i]) * level / cnt + e;
                else
                    continue;
                c[i] = uint32_t(std::min(std::max(0.0, std::trunc(v)), 4294967295.0));
            }
            const uint32_t add = uint32_t((uint64_t(q[3]) + q[4] + q[5] + 384) / 768);
            c[3] = all ? add : c[3] + add;
        }
        colour_.reset();
    } else if (wide_ || isSigned || uniform) {
        if (wide_) {
            // Means of the wide sums first, then the level and offset below.
            const bool wasSigned = isSigned;
            FoldWide();
            isSigned = wasSigned;
            if (!uniform && !isSigned) {
                averaged = true;
                return;
            }
            uint32_t* c = Cell(0, 0);
            for (uint64_t k = 0; k < n; ++k, c += 4)
                for (int i = 0; i < 3 && c[3] != 0; ++i) {
                    const double v = (isSigned ? double(int32_t(c[i])) : double(c[i])) * level + offset * isSigned;
                    c[i] = uint32_t(std::min(std::max(0.0, std::trunc(v)), 4294967295.0));
                }
        } else {
            uint32_t* c = Cell(0, 0);
            for (uint64_t k = 0; k < n; ++k, c += 4) {
                if (c[3] == 0)
                    continue;
                for (int i = 0; i < 3; ++i) {
                    const double s = isSigned ? double(int32_t(c[i])) : double(c[i]);
                    double v = std::trunc(s * level / c[3]);
                    if (isSigned && offset != 0)
                        v = std::trunc(s * level / c[3] + offset);
                    c[i] = uint32_t(std::min(std::max(0.0, v), 4294967295.0));
                }
            }
        }
        isSigned = false;
    } else if (frameCount > 0) {
        Average();
    }
    averaged = true;
}

uint32_t StackAccumulator::GetResult(int32_t offset, double level, Arry& out)
{
    Normalize(offset, level);
    WriteSums(out);
    return frameCount;
}
