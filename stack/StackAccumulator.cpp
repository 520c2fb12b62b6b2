// Sizes and clearing of the stack sums, the switch to 64-bit cells, weight
// scaling, normalisation into mean values and the 16-bit result.
#include "stack/StackAccumulator.h"

#include "base/Arry.h"
#include "base/BlockMemory.h"
#include "base/ParallelChunks.h"

#include <algorithm>
#include <cmath>

namespace {

// fn(y) for every row of a w x h grid, blocks of rows handed to the cores.
template <class Fn>
void ForRowChunks(uint32_t h, uint32_t w, Fn fn)
{
    constexpr int64_t kRows = 16;
    ForChunks((int64_t(h) + kRows - 1) / kRows, uint64_t(w) * h >= 65536, [&](int64_t b) {
        const int64_t end = std::min<int64_t>(int64_t(h), (b + 1) * kRows);
        for (int64_t y = b * kRows; y < end; ++y)
            fn(y);
    });
}

} // namespace

StackAccumulator::StackAccumulator(const StackAccumulator& other)
    : FrameAccumulator(), scale(other.scale), cx(other.cx), cy(other.cy), unitScale(other.unitScale)
{
    if (other.HasBuffer())
        Allocate(other.Width(), other.Height());
    debayer.SetMode(other.debayer.GetMode());
    debayer.redFactor = other.debayer.redFactor;
    debayer.greenFactor = other.debayer.greenFactor;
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
        EnsureColourBuffer(other.colour_->Channels());
        std::copy_n(other.colour_->Cell(0, 0), uint64_t(colour_->Words()) * n, colour_->Cell(0, 0));
        colour_->frameCount = other.colour_->frameCount;
        if (other.colourWide_) {
            colourWide_.reset(new int64_t[6 * n]);
            std::copy_n(other.colourWide_.get(), 6 * n, colourWide_.get());
        }
    }
    colourBound_ = other.colourBound_;
    debayer.SetMode(other.debayer.GetMode());
    debayer.redFactor = other.debayer.redFactor;
    debayer.greenFactor = other.debayer.greenFactor;
    debayer.gain = other.debayer.gain;
    std::copy_n(other.debayer.cellWeight, 3, debayer.cellWeight);
    debayer.coverageCount = other.debayer.coverageCount;
    debayer.cellOrigin = other.debayer.cellOrigin;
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
    colourWide_.reset();
    sumBound_ = colourBound_ = 0;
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
            BlockZeroHeap(wide_.get(), 32 * uint64_t(Width()) * Height());
        sumBound_ = 0;
    }
    if (colour_)
        colour_->Clear();
    colourWide_.reset();
    colourBound_ = 0;
}

void StackAccumulator::EnsureColourBuffer(int channels)
{
    if (!colour_ && HasBuffer()) {
        colour_ = std::make_unique<WideFrameAccumulator>();
        colour_->Allocate(Width(), Height(), channels);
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
    const uint32_t w = Width(), h = Height();
    // Factors of the Bayer cells (kind 1), one uniform triple (-1) or none.
    double f[4][3];
    int kind = debayer.NormFactors(f, level);
    uint32_t* cells = Cell(0, 0);
    auto sum = [&](uint64_t k, int i) -> double {
        if (wide_)
            return double(wide_[4 * k + i]);
        return isSigned && i < 3 ? double(int32_t(cells[4 * k + i])) : double(cells[4 * k + i]);
    };
    auto store = [](double v) { return uint32_t(std::min(std::max(0.0, std::trunc(v)), 4294967295.0)); };
    if (colour_) {
        double g[3];
        debayer.BalanceVector(g, level);
        const double e = isSigned ? offset : 0.0;
        const bool all = colour_->frameCount == frameCount;
        if (!all && kind != 0 && colourMode) {
            f[0][0] = f[0][1] = f[0][2] = level;
            kind = level == 1.0 ? 0 : -1;
        }
        // Each cell on its own: rows go to the cores in any order.
        ForRowChunks(h, w, [&](int64_t y) {
            for (uint32_t x = 0; x < w; ++x) {
                const uint64_t k = uint64_t(y) * w + x;
                const double A = all ? 0.0 : sum(k, 3);
                const double* r = CellFactors(kind, f, x, uint32_t(y));
                double out[3];
                for (int i = 0; i < 3; ++i) {
                    const double wc = double(ColourWord(k, 3 + i)) / 256.0;
                    const double q = double(ColourWord(k, i)) * g[i];
                    if (wc != 0.0)
                        out[i] = A != 0.0 ? (sum(k, i) * r[i] + q) / (wc + A) + e : q / wc + e;
                    else if (A != 0.0)
                        out[i] = sum(k, i) * r[i] / A + e;
                    else
                        out[i] = sum(k, i);
                }
                const int64_t add = (ColourWord(k, 3) + ColourWord(k, 4) + ColourWord(k, 5) + 384) / 768;
                const double n = all ? double(add) : A + double(add);
                uint32_t* c = cells + 4 * k;
                for (int i = 0; i < 3; ++i)
                    c[i] = store(out[i]);
                c[3] = uint32_t(std::min(std::max(n, 0.0), 4294967295.0));
            }
        });
        colour_.reset();
        colourWide_.reset();
        colourBound_ = 0;
        wide_.reset();
    } else if (isSigned || kind != 0) {
        ForRowChunks(h, w, [&](int64_t y) {
            for (uint32_t x = 0; x < w; ++x) {
                const uint64_t k = uint64_t(y) * w + x;
                const double n = sum(k, 3);
                uint32_t* c = cells + 4 * k;
                if (n != 0.0) {
                    const double* r = CellFactors(kind, f, x, uint32_t(y));
                    for (int i = 0; i < 3; ++i) {
                        const double v = sum(k, i);
                        if (isSigned && offset != 0)
                            c[i] = store(v * r[i] / n + offset);
                        else
                            c[i] = v > 0.0 ? store(v * r[i] / n) : 0;
                    }
                }
                if (wide_)
                    c[3] = uint32_t(std::min(std::max(n, 0.0), 4294967295.0));
            }
        });
        wide_.reset();
        isSigned = false;
    } else if (wide_) {
        FoldWide();
    } else if (frameCount > 0) {
        Average();
    }
    if (kind != 0)
        debayer.sizeMode = 1;
    averaged = true;
}

uint32_t StackAccumulator::GetResult(int32_t offset, double level, Arry& out)
{
    Normalize(offset, level);
    WriteSums(out);
    return frameCount;
}
