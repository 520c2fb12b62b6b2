// The combiner's passes: the sample callbacks of each pass, the pass ends
// (means, spreads, limits), the start reference, the description and the
// exports of the mean and spread images.
#include "stack/StackCombineSettings.h"

#include "base/Arry.h"
#include "base/BlockMemory.h"
#include "base/ParallelChunks.h"
#include "calib/PackedBits.h"
#include "image/PixelFixList.h"
#include "stack/StackAccumulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Settings = StackCombineSettings;

// Cells below this are finished on one core.
constexpr int64_t kParallelCells = 65536;
// Cells of one chunk of a pass end (2 MB of squares a channel): the cores
// take the next chunk when done with their last.
constexpr int64_t kChunkCells = int64_t(1) << 18;

// fn(k0, k1) over the cells [0, n) in chunks over the cores; the sum of
// what fn returns for each chunk.
template <class Fn>
uint64_t ForCellChunks(int64_t n, Fn fn)
{
    return ForChunks((n + kChunkCells - 1) / kChunkCells, n >= kParallelCells, [&](int64_t c) -> uint64_t {
        const int64_t k0 = c * kChunkCells;
        return fn(k0, std::min(n, k0 + kChunkCells));
    });
}

// A packed grey word (see PackedGreyAdd) added into its cell's colour sum
// and weight, and its sum of squares left in its place as the double the
// plain pass adds up (exact: below 2^37).
inline void UnpackCell(double* word, uint32_t* col)
{
    uint64_t bits;
    std::memcpy(&bits, word, 8);
    col[0] += uint32_t(bits >> kPackedSumShift) & ((1u << (kPackedSquareShift - kPackedSumShift)) - 1);
    col[1] += (uint32_t(bits) & ((1u << kPackedSumShift) - 1)) * 256;
    *word = double(bits >> kPackedSquareShift);
}

inline void Add(uint32_t* colour, int c, int32_t v, uint32_t w)
{
    colour[c] += uint32_t(v);
    colour[3 + c] += w;
}

inline int32_t Limit(const uint32_t* ref, int c)
{
    return int32_t(ref[c]);
}

inline bool BayerBelow(int32_t v, int32_t w, int32_t l)
{
    return w != 0 && int64_t(v) * 256 < int64_t(w) * l;
}

inline bool BayerBetween(const Settings& s, int32_t v, int32_t w, int32_t l)
{
    return BayerBelow(v, w, l) && double(v) * 256.0 > double(w) * l * double(s.B);
}

void AddRGB(const Settings&, uint32_t* colour, const uint32_t*, double*, const int32_t v[3])
{
    for (int c = 0; c < 3; ++c)
        Add(colour, c, v[c], 256);
}

void AddOne(const Settings&, uint32_t* colour, const uint32_t*, double*, int c, int32_t v)
{
    Add(colour, c, v, 256);
}

void AddBayer(const Settings&, uint32_t* colour, const uint32_t*, double*, const int32_t s[6])
{
    for (int c = 0; c < 3; ++c)
        Add(colour, c, s[c], uint32_t(s[3 + c]));
}

void AddRGBSq(const Settings&, uint32_t* colour, const uint32_t*, double* sq, const int32_t v[3])
{
    for (int c = 0; c < 3; ++c) {
        Add(colour, c, v[c], 256);
        sq[c] += double(v[c]) * v[c];
    }
}

void AddOneSq(const Settings&, uint32_t* colour, const uint32_t*, double* sq, int c, int32_t v)
{
    Add(colour, c, v, 256);
    sq[c] += double(v) * v;
}

void AddBayerSq(const Settings&, uint32_t* colour, const uint32_t*, double* sq, const int32_t s[6])
{
    for (int c = 0; c < 3; ++c) {
        Add(colour, c, s[c], uint32_t(s[3 + c]));
        if (s[3 + c] != 0)
            sq[c] += double(s[c]) * s[c] / s[3 + c] * 256.0;
    }
}

void AddRGBBelow(const Settings&, uint32_t* colour, const uint32_t* ref, double*, const int32_t v[3])
{
    for (int c = 0; c < 3; ++c)
        if (v[c] < Limit(ref, c))
            Add(colour, c, v[c], 256);
}

void AddOneBelow(const Settings&, uint32_t* colour, const uint32_t* ref, double*, int c, int32_t v)
{
    if (v < Limit(ref, c))
        Add(colour, c, v, 256);
}

void AddBayerBelow(const Settings&, uint32_t* colour, const uint32_t* ref, double*, const int32_t s[6])
{
    for (int c = 0; c < 3; ++c)
        if (BayerBelow(s[c], s[3 + c], Limit(ref, c)))
            Add(colour, c, s[c], uint32_t(s[3 + c]));
}

void AddRGBBetween(const Settings& st, uint32_t* colour, const uint32_t* ref, double*, const int32_t v[3])
{
    for (int c = 0; c < 3; ++c)
        if (InDeviationBand(st, v[c], Limit(ref, c)))
            Add(colour, c, v[c], 256);
}

void AddOneBetween(const Settings& st, uint32_t* colour, const uint32_t* ref, double*, int c, int32_t v)
{
    if (InDeviationBand(st, v, Limit(ref, c)))
        Add(colour, c, v, 256);
}

void AddBayerBetween(const Settings& st, uint32_t* colour, const uint32_t* ref, double*, const int32_t s[6])
{
    for (int c = 0; c < 3; ++c)
        if (BayerBetween(st, s[c], s[3 + c], Limit(ref, c)))
            Add(colour, c, s[c], uint32_t(s[3 + c]));
}

inline float AsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

inline uint32_t FloatBits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

void Shape(Arry& out, uint32_t w, uint32_t h)
{
    const int32_t ext[2] = {int32_t(w), int32_t(h)};
    out.InitN(ArryElemType::Double, 2, ext);
}

} // namespace

StackCombineSettings::StackCombineSettings()
    : addRGB(AddRGB), addOne(AddOne), addBayer(AddBayer), addGrey(AddGreySample)
{
}

StackCombineSettings::~StackCombineSettings()
{
    // The accumulator keeps the colour sums, as it does after the plain pass.
    Unpack();
}

uint64_t StackCombineSettings::CellCount() const
{
    return accumulator && accumulator->HasBuffer() ? uint64_t(accumulator->Width()) * accumulator->Height() : 0;
}

void StackCombineSettings::Begin(int combineType, StackAccumulator& acc)
{
    Unpack();
    accumulator = &acc;
    passIndex = 0;
    // A new colour buffer starts grey: the first colour frame widens it.
    acc.EnsureColourBuffer(1);
    acc.colourMode = true;
    type = combineType;
    squares_.reset();
    kept_.reset();
    if (type == 0 || type == 1) {
        addRGB = AddRGB, addOne = AddOne, addBayer = AddBayer, addGrey = AddGreySample;
    } else if (type == 2) {
        addRGB = AddRGBSq, addOne = AddOneSq, addBayer = AddBayerSq, addGrey = AddGreySquares;
        squareChannels_ = acc.Colour() ? uint64_t(acc.Colour()->Channels()) : 3;
        const uint64_t n = squareChannels_ * CellCount();
        squares_ = NewHugeArray<double>(n);
        // Zero words are both an empty packed cell and empty sums.
        if (squareChannels_ == 1 && n != 0) {
            packedFrames_ = 0;
            acc.SetPacker(this);
        }
    }
}

double* StackCombineSettings::PackGreyFrame()
{
    // Packing starts with the first sigma pass (Begin) and ends before the
    // next (NextPass), so the pass need not be asked here.
    if (packedFrames_ < 0)
        return nullptr;
    if (packedFrames_ >= kPackedFrames) {
        Unpack();
        return nullptr;
    }
    ++packedFrames_;
    return squares_.get();
}

void StackCombineSettings::Unpack()
{
    if (packedFrames_ < 0)
        return;
    const bool any = packedFrames_ > 0;
    packedFrames_ = -1;
    accumulator->SetPacker(nullptr);
    WideFrameAccumulator* const colour = accumulator->Colour();
    if (!any || !colour)
        return;
    uint32_t* const cols = colour->Cell(0, 0);
    double* const words = squares_.get();
    ForCellChunks(int64_t(CellCount()), [&](int64_t k0, int64_t k1) {
        for (int64_t k = k0; k < k1; ++k)
            UnpackCell(words + k, cols + 2 * k);
        return uint64_t(0);
    });
}

void StackCombineSettings::WidenSquares()
{
    Unpack();
    if (!squares_ || squareChannels_ == 3)
        return;
    const int64_t n = int64_t(CellCount());
    const HugeArray<double> grey = std::move(squares_);
    squares_ = NewHugeArray<double>(3 * size_t(n));
    double* const out = squares_.get();
    const double* const in = grey.get();
    ForCellChunks(n, [&](int64_t k0, int64_t k1) {
        for (int64_t k = k0; k < k1; ++k)
            out[3 * k] = out[3 * k + 1] = out[3 * k + 2] = in[k];
        return uint64_t(0);
    });
    squareChannels_ = 3;
}

void StackCombineSettings::SetDeviationLimits(double upper, double lower)
{
    A = float(1.0 + upper);
    B = float((1.0 + lower) / (1.0 + upper));
}

const char* StackCombineSettings::SetReference(const Arry& image)
{
    if (!accumulator || !accumulator->MatchesSize(image))
        return kCombineReferenceSize;
    Arr2DIter it;
    it.Init(&image);
    // The image shows the colour balance of the Bayer iterator; the means
    // it replaces do not.
    double f[3];
    accumulator->debayer.BalanceVector(f, 1.0);
    // The image's means are also what a channel that the first limited pass
    // leaves empty falls back to, as the mean of an earlier pass would be.
    const uint32_t w = accumulator->Width();
    kept_.reset(new uint32_t[3 * CellCount()]);
    bool grey = true;
    for (uint32_t y = 0; y < accumulator->Height(); ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint64_t bits = LoadBits(it.SetPos(x, y));
            uint32_t* ref = accumulator->Cell(x, y);
            uint32_t* kept = kept_.get() + 3 * (uint64_t(y) * w + x);
            for (int c = 0; c < 3; ++c) {
                const double g = f[c] != 0.0 ? 1.0 / f[c] : 1.0;
                ref[c] = kept[c] = uint32_t(std::min(std::trunc(Field(bits, c) * g), 4294967295.0));
            }
            ref[3] = Field(bits, 3);
            grey = grey && ref[0] == ref[1] && ref[1] == ref[2];
        }
    // Grey samples are tested against one limit for all three colours.
    if (!grey)
        accumulator->WidenColour(this);
    return nullptr;
}

uint32_t StackCombineSettings::Finish()
{
    // Asked without settling: a sigma pass unpacks its words as it ends.
    if (!accumulator || !accumulator->HasColour())
        return 0;
    if (type == 0 || type == 1)
        return FinishMean(passIndex == 0);
    if (type == 2 && passIndex == 0)
        return FinishSigma();
    return 0;
}

uint32_t StackCombineSettings::FinishSigma()
{
    const int64_t n = int64_t(CellCount());
    // Sums still packed are grey sums (packing ends before a widening): each
    // cell is unpacked as it is finished, in one walk over the cells.
    if (packedFrames_ > 0)
        return FinishGreySigma(n, true);
    Unpack();
    if (squares_ && squareChannels_ == 1 && accumulator->Colour()->Channels() == 1)
        return FinishGreySigma(n, false);
    uint32_t* const refs = accumulator->Cell(0, 0);
    uint32_t* const cols = accumulator->Colour()->Cell(0, 0);
    const double* const squares = squares_.get();
    // A grey cell stands for three equal colours.
    const int nc = accumulator->Colour()->Channels(), times = 3 / nc;
    const uint64_t sq = squareChannels_;
    // Each cell on its own: the cores share the cells in any order. The
    // cells go in chunks, and the squares of a finished chunk go back to the
    // system while the limits fill the main cells.
    double* const release = squares_.get();
    const uint64_t empty = ForCellChunks(n, [&](int64_t k0, int64_t k1) {
        uint64_t none = 0;
        for (int64_t k = k0; k < k1; ++k) {
            uint32_t* const ref = refs + 4 * k;
            uint32_t* const col = cols + 2 * nc * k;
            uint64_t total = 0;
            for (int c = 0; c < nc; ++c)
                total += col[nc + c];
            total *= uint64_t(times);
            for (int c = 0; c < nc; ++c) {
                if (col[nc + c] == 0) {
                    none += uint64_t(times);
                    continue;
                }
                // Mean and spread from the sums in double; rounding can leave a
                // tiny negative variance, which is a spread of 0.
                const double cnt = col[nc + c] / 256.0;
                const double m = double(col[c]) / cnt;
                const double var = (squares ? squares[sq * uint64_t(k) + uint64_t(c)] : 0.0) / cnt - m * m;
                const uint32_t spread = FloatBits(var > 0.0 ? float(std::sqrt(var)) : 0.0f);
                for (int r = c; r < c + times; ++r)
                    ref[r] = spread;
                col[c] = uint32_t(m);
                col[nc + c] = 256;
            }
            ref[3] = uint32_t((total + 384) / 768);
        }
        if (release)
            BlockDiscard(release + sq * uint64_t(k0), sizeof(double) * sq * uint64_t(k1 - k0));
        return none;
    });
    squares_.reset();
    return uint32_t(empty);
}

// A grey buffer: each cell's spread (its three equal limits) and count go
// into one word in the place of its sum of squares, and the words become
// the accumulator's reference cells, so the pass end writes no fresh page
// and the main cells are not touched. The spread and count are those the
// main cells would get (a cell without samples keeps its main limit).
uint32_t StackCombineSettings::FinishGreySigma(int64_t n, bool packed)
{
    if (packed) {
        // The cells are unpacked below, each as Unpack would.
        packedFrames_ = -1;
        accumulator->SetPacker(nullptr);
    }
    const uint32_t* const refs = accumulator->Cell(0, 0);
    uint32_t* const cols = accumulator->Colour()->Cell(0, 0);
    double* const words = squares_.get();
    const uint64_t empty = ForCellChunks(n, [&](int64_t k0, int64_t k1) {
        uint64_t none = 0;
        for (int64_t k = k0; k < k1; ++k) {
            uint32_t* const col = cols + 2 * k;
            if (packed)
                UnpackCell(words + k, col);
            const uint64_t total = uint64_t(col[1]) * 3;
            const uint32_t count = uint32_t((total + 384) / 768);
            if (col[1] == 0) {
                none += 3;
                words[k] = StackAccumulator::GreyRef(refs[4 * k], count);
                continue;
            }
            const double cnt = col[1] / 256.0;
            const double m = double(col[0]) / cnt;
            const double var = words[k] / cnt - m * m;
            words[k] = StackAccumulator::GreyRef(FloatBits(var > 0.0 ? float(std::sqrt(var)) : 0.0f), count);
            col[0] = uint32_t(m);
            col[1] = 256;
        }
        return none;
    });
    accumulator->AdoptGreyRefs(std::move(squares_));
    return uint32_t(empty);
}

uint32_t StackCombineSettings::FinishMean(bool firstPass)
{
    const int64_t n = int64_t(CellCount());
    if (!kept_)
        kept_.reset(new uint32_t[3 * n]());
    uint32_t* const refs = accumulator->Cell(0, 0);
    uint32_t* const cols = accumulator->Colour()->Cell(0, 0);
    uint32_t* const kept = kept_.get();
    // A grey cell stands for three equal colours (the kept means stay three).
    const int nc = accumulator->Colour()->Channels(), times = 3 / nc;
    const uint64_t empty = ForCellChunks(n, [&](int64_t k0, int64_t k1) {
      uint64_t none = 0;
      for (int64_t k = k0; k < k1; ++k) {
        uint32_t* const ref = refs + 4 * k;
        uint32_t* const col = cols + 2 * nc * k;
        for (int c = 0; c < nc; ++c) {
            if (col[nc + c] != 0) {
                const uint32_t m = uint32_t(double(col[c]) / (col[nc + c] / 256.0));
                col[c] = m;
                for (int r = c; r < c + times; ++r)
                    ref[r] = kept[3 * k + r] = m;
            } else if (firstPass) {
                none += uint64_t(times);
            } else {
                // Equal colours keep equal means.
                col[c] = kept[3 * k + c];
                for (int r = c; r < c + times; ++r)
                    ref[r] = kept[3 * k + r];
                col[nc + c] = 256;
            }
        }
        uint64_t total = 0;
        for (int c = 0; c < nc; ++c)
            total += col[nc + c];
        ref[3] = uint32_t((total * uint64_t(times) + 384) / 768);
      }
      return none;
    });
    return uint32_t(empty);
}

void StackCombineSettings::ScaleLimits()
{
    const int64_t n = int64_t(CellCount());
    uint32_t* const refs = accumulator->Cell(0, 0);
    const float a = A;
    ForCellChunks(n, [&](int64_t k0, int64_t k1) {
        for (int64_t k = k0; k < k1; ++k)
            for (int c = 0; c < 3; ++c)
                refs[4 * k + c] = uint32_t(std::min(std::trunc(double(refs[4 * k + c]) * a), 4294967295.0));
        return uint64_t(0);
    });
}

void StackCombineSettings::NextPass()
{
    if (passIndex < 0 || !accumulator)
        return;
    Unpack();
    ++passIndex;
    const bool between = type == 0 && B > 0.0f;
    if (type == 0 || type == 1) {
        ScaleLimits();
    } else if (type == 2 && accumulator->Colour() && accumulator->GreyRefs()) {
        // The grey words: one limit (the three equal ones) in each.
        const int64_t n = int64_t(CellCount());
        double* const words = accumulator->GreyRefs();
        const uint32_t* const cols = accumulator->Colour()->Cell(0, 0);
        const int words2 = accumulator->Colour()->Words();
        const float a = A;
        ForCellChunks(n, [&](int64_t k0, int64_t k1) {
            for (int64_t k = k0; k < k1; ++k) {
                const double l =
                    std::trunc(double(AsFloat(StackAccumulator::GreyRefLimit(words[k]))) * a) + cols[words2 * k];
                words[k] = StackAccumulator::GreyRef(uint32_t(std::clamp(l, 0.0, 2147483647.0)),
                                                     StackAccumulator::GreyRefCount(words[k]));
            }
            return uint64_t(0);
        });
    } else if (type == 2 && accumulator->Colour()) {
        const int64_t n = int64_t(CellCount());
        uint32_t* const refs = accumulator->Cell(0, 0);
        const uint32_t* const cols = accumulator->Colour()->Cell(0, 0);
        const int words = accumulator->Colour()->Words();
        const float a = A;
        ForCellChunks(n, [&](int64_t k0, int64_t k1) {
            for (int64_t k = k0; k < k1; ++k)
                for (int c = 0; c < 3; ++c) {
                    uint32_t& ref = refs[4 * k + c];
                    const double l = std::trunc(double(AsFloat(ref)) * a) + cols[words * k + (words == 6 ? c : 0)];
                    ref = uint32_t(std::clamp(l, 0.0, 2147483647.0));
                }
            return uint64_t(0);
        });
    }
    if (between)
        addRGB = AddRGBBetween, addOne = AddOneBetween, addBayer = AddBayerBetween, addGrey = AddGreyBetween;
    else
        addRGB = AddRGBBelow, addOne = AddOneBelow, addBayer = AddBayerBelow, addGrey = AddGreyBelow;
    accumulator->Clear(true);
}

void StackCombineSettings::Describe()
{
    if (type == 2) {
        description.AppendPrintf(64, "Sigma-Clipping < %.2g Sigma\r\n", double(A));
        return;
    }
    auto percent = [](float p) { return int(std::floor(double(p) + 0.499 - 100.0 + 0.5)); };
    const int upper = percent(A * 100.0f);
    const int lower = B > 0.0f ? percent(B * A * 100.0f) : -100;
    description.AppendPrintf(32, "Mittel-Abweichung [%+d%%", lower);
    description.AppendPrintf(32, " ... %+d%%]\r\n", upper);
}

void StackCombineSettings::ExportMean(Arry& out, int32_t offset, double level) const
{
    if (!accumulator || !accumulator->Colour())
        return;
    const uint32_t w = accumulator->Width(), h = accumulator->Height();
    Shape(out, w, h);
    Arr2DIter it;
    it.Init(&out);
    const bool sgn = accumulator->isSigned;
    const double b = sgn ? offset : 0.0;
    double f[3];
    accumulator->debayer.BalanceVector(f, level);
    WideFrameAccumulator& colour = *accumulator->Colour();
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint64_t bits = 0;
            for (int c = 0; c < 3; ++c) {
                const uint32_t sum = colour.Sum(x, y, c);
                const double s = sgn ? double(int32_t(sum)) : double(sum);
                bits |= uint64_t(std::clamp(s * f[c] + b, 0.0, 65535.0)) << (16 * c);
            }
            bits |= uint64_t(std::min<uint32_t>(accumulator->Ref(uint64_t(y) * w + x, 3), 65535)) << 48;
            StoreBits(it.SetPos(x, y), bits);
        }
}

void StackCombineSettings::ExportSpread(Arry& out, bool relative, double factor) const
{
    if (!accumulator || !accumulator->Colour())
        return;
    const uint32_t w = accumulator->Width(), h = accumulator->Height();
    Shape(out, w, h);
    Arr2DIter it;
    it.Init(&out);
    WideFrameAccumulator& colour = *accumulator->Colour();
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint64_t k = uint64_t(y) * w + x;
            uint64_t bits = 0;
            for (int c = 0; c < 3; ++c) {
                double v = double(AsFloat(accumulator->Ref(k, c))) * factor;
                const uint32_t mean = colour.Sum(x, y, c);
                if (relative)
                    v = mean != 0 ? v / mean : 0.0;
                bits |= uint64_t(std::clamp(v, 0.0, 65535.0)) << (16 * c);
            }
            bits |= uint64_t(std::min<uint32_t>(accumulator->Ref(k, 3), 65535)) << 48;
            StoreBits(it.SetPos(x, y), bits);
        }
}

uint32_t StackCombineSettings::FindSpreadPixels(PixelFixList& list, double threshold, bool relative, double limit,
                                                bool mark)
{
    if (!accumulator || !accumulator->Colour())
        return 0;
    uint32_t hits = 0;
    WideFrameAccumulator& colour = *accumulator->Colour();
    const uint32_t w = accumulator->Width();
    for (uint32_t y = 0; y < accumulator->Height(); ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint64_t k = uint64_t(y) * w + x;
            uint16_t bits = 0;
            for (int c = 0; c < 3; ++c) {
                const double s = AsFloat(accumulator->Ref(k, c)), m = colour.Sum(x, y, c);
                if ((relative ? s > threshold * m : s > threshold) && m < limit) {
                    bits |= uint16_t(1u << c);
                    ++hits;
                    if (mark)
                        colour.Weight(x, y, c) |= 0x80000000u;
                }
            }
            if (bits)
                list.Add(uint16_t(x), uint16_t(y), bits);
        }
    return hits;
}
