// Previews and comparison kernels of the manual alignment. All sums are
// taken in integers, so a value does not depend on the order of the pixels.
#include "imagedoc/AlignPreview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/Dib.h"
#include "image/FrameQuality.h"
#include "image/dRGB16Pixel.h"

// Cuts sections out of images as four-byte pixels (red, green, blue, valid flag) and measures how
// well a frame section, shifted by fractions of a pixel, fits the master's. BuildPreview fills a
// preview through a PreviewMapping, and FrameSampler then delivers the shifted frame row by row on
// the master's pixel grid. CompareSections, DisplayValue and SectionCentroid each build their own
// sampler and read its rows beside the master's. The valid flag links these steps: Resize clears
// it, BuildPreview sets it for pixels inside the image, and the comparisons leave out pixels
// without it.
void AlignPreview::Resize(int32_t w, int32_t h)
{
    width = std::max(0, w);
    height = std::max(0, h);
    px.assign(static_cast<size_t>(width) * height * 4, 0);
}

// The levels 0 and 0xFFFF do not take part. When no other level is left the result stays 65535, so
// the divisor in the constructor is never 0.
uint32_t PreviewMapping::SmallestLevel(const uint16_t levels[3])
{
    uint32_t d = 65535;
    for (int c = 0; c < 3; ++c)
        if (levels[c] != 0 && levels[c] != 0xFFFF)
            d = std::min<uint32_t>(d, levels[c]);
    return d;
}

// The smallest level goes into the common scale, and each channel keeps only its ratio to that
// level as a 16.16 factor. Levels 256, 512, 0xFFFF with gain 1 give scale 1.0 and factors 65536,
// 131072 and 0: without backgrounds, value 100 maps to 100, 200 and 0.
PreviewMapping::PreviewMapping(const uint16_t levels[3], const int16_t backgrounds[3], double gain)
{
    const uint32_t d = SmallestLevel(levels);
    scale_ = gain * d / 256.0;
    for (int c = 0; c < 3; ++c) {
        offset_[c] = static_cast<int64_t>(d) * backgrounds[c];
        // Level 0xFFFF is treated like level 0: the factor is 0 and the channel comes out black.
        factor_[c] = (static_cast<int64_t>(levels[c] == 0xFFFF ? 0 : levels[c]) << 16) / d;
    }
}

uint8_t PreviewMapping::Map(int channel, uint32_t value) const
{
    // The cap at 255 comes before the channel factor, so very bright values enter all three
    // channels with the same base.
    const double e = std::min(255.0, std::floor(value * scale_));
    const int64_t v = ((static_cast<int64_t>(e) + offset_[channel]) * factor_[channel]) >> 16;
    // A negative background can push the value below 0 and a factor above 65536 can push it past
    // 255, hence the clamp before narrowing.
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
}

// Section pixel (x, y) comes from image pixel (x0 + x, y0 + y). Positions outside the image, and
// the whole section when the array has fewer than two dimensions, stay zero and not valid.
void BuildPreview(const Arry& image, int32_t x0, int32_t y0, int32_t w, int32_t h, const PreviewMapping& mapping,
                  BayerPhase phase, AlignPreview& out)
{
    out.Resize(w, h);
    int32_t ext[8] = {0};
    const int rank = image.GetExtents(ext);
    if (rank < 2)
        return;
    const int32_t iw = ext[rank - 2], ih = ext[rank - 1];
    Arr2DIter it;
    it.Init(&image);
    if (it.Done())
        return;
    const bool mosaic = phase.HasPattern();
    for (int32_t x = 0; x < w; ++x) {
        const int32_t sx = x0 + x;
        if (sx < 0 || sx >= iw)
            continue;
        for (int32_t y = 0; y < h; ++y) {
            const int32_t sy = y0 + y;
            if (sy < 0 || sy >= ih)
                continue;
            const double* e = reinterpret_cast<const double*>(it.SetPos(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy)));
            const dRGB16Pixel p = dRGB16Pixel::FromElement(e);
            uint32_t v[3];
            // The mask drops the three negative marks (0x70), so colour pixels with negative
            // channels are recognised too; those channels then count as 0.
            if ((p.Fourth() & 0xFF8F) == dRGB16Pixel::kTag) {
                for (int c = 0; c < 3; ++c)
                    v[c] = static_cast<uint32_t>(std::max(0, p.SignedChannel(c)));
            } else {
                const double g = *e;
                // NaN fails the comparison and becomes 0, and the cap at 65535 comes before the
                // conversion to an integer.
                const uint32_t grey = g > 0.0 ? static_cast<uint32_t>(std::min(65535.0, g)) : 0u;
                v[0] = v[1] = v[2] = grey;
            }
            uint8_t* o = out.At(x, y);
            // The site is taken from image coordinates, not section coordinates, so the mosaic
            // pattern stays in place wherever the section starts.
            const int site = mosaic ? phase.ColourAt(sx, sy) : -1;
            for (int c = 0; c < 3; ++c)
                o[c] = (!mosaic || site == c) ? mapping.Map(c, v[c]) : 0;
            o[3] = AlignPreview::kValid;
        }
    }
}

// Positions are in 1/256 pixel. The shift rounds down and the mask keeps the fraction positive,
// also left of zero: -100 gives pixel -1 and fraction 156, and -1 + 156/256 is -100/256.
FrameSampler::FrameSampler(const AlignPreview& frame, int32_t posX, int32_t posY)
    : frame_(frame), ix_(posX >> 8), iy_(posY >> 8), fx_(static_cast<uint32_t>(posX) & 255u),
      fy_(static_cast<uint32_t>(posY) & 255u)
{
}

// Writes w pixels of four bytes. Pixels that lack a valid neighbour become four zero bytes, which
// AddRowAllChannels relies on.
void FrameSampler::Row(int32_t row, int32_t w, uint8_t* out) const
{
    const int32_t y = iy_ + row;
    // The second row or column is needed only with a fraction; without one, the frame's last row
    // and column remain usable.
    const int32_t y2 = y + (fy_ ? 1 : 0);
    const int32_t dx = fx_ ? 1 : 0;
    if (y < 0 || y2 >= frame_.height) {
        std::fill(out, out + static_cast<size_t>(w) * 4, 0);
        return;
    }
    // Pixels i0 .. i1 - 1 have all their neighbours inside the frame.
    const int32_t i0 = std::clamp(-ix_, 0, w);
    // With frame width 100, ix_ 60 and w 50, pixels up to 39 are filled without a fraction, but
    // only up to 38 with one, as the last needs a right neighbour.
    const int32_t i1 = std::clamp(frame_.width - dx - ix_, i0, w);
    std::fill(out, out + static_cast<size_t>(i0) * 4, 0);
    std::fill(out + static_cast<size_t>(i1) * 4, out + static_cast<size_t>(w) * 4, 0);
    const uint8_t* a = &frame_.px[(static_cast<size_t>(y) * frame_.width + (ix_ + i0)) * 4];
    uint8_t* o = out + static_cast<size_t>(i0) * 4;
    const int32_t n = i1 - i0;
    if (!fx_ && !fy_) {
        std::copy(a, a + static_cast<size_t>(n) * 4, o);
        for (int32_t i = 0; i < n; ++i)
            if (!(o[4 * i + 3] & AlignPreview::kValid))
                o[4 * i] = o[4 * i + 1] = o[4 * i + 2] = o[4 * i + 3] = 0;
        return;
    }
    // Bilinear in two passes, first between the rows, then along the row:
    // (a(256 - fy) + c fy)(256 - fx) + (b(256 - fy) + d fy) fx is the same
    // sum as with the four products of the weights.
    const uint8_t* c = &frame_.px[(static_cast<size_t>(y2) * frame_.width + (ix_ + i0)) * 4];
    const int32_t bytes = (n + dx) * 4;
    // Row writes this buffer although it is const, so one sampler must not serve two threads at
    // once.
    blend_.resize(static_cast<size_t>(bytes));
    uint32_t* t = blend_.data();
    const uint32_t gy = 256 - fy_, gx = 256 - fx_;
#pragma omp simd
    for (int32_t j = 0; j < bytes; ++j)
        t[j] = a[j] * gy + c[j] * fy_;
    // The weights of both passes multiply to a total of 65536, so adding 32768 and shifting by 16
    // rounds to nearest, and the sums fit 32 bits. With fx_ 128 and fy_ 0, neighbours 100 and 200
    // give t values 25600 and 51200 and the result 150.
    const int32_t d = dx * 4;
#pragma omp simd
    for (int32_t j = 0; j < n * 4; ++j)
        o[j] = static_cast<uint8_t>((t[j] * gx + t[j + d] * fx_ + 32768u) >> 16);
    // The blend also mixed the flag bytes, so the flag is set anew: one contributing pixel without
    // it voids the result. Without a fraction the neighbours coincide and are merely tested twice.
    for (int32_t i = 0; i < n; ++i, a += 4, c += 4, o += 4)
        if (!(a[3] & a[d + 3] & c[3] & c[d + 3] & AlignPreview::kValid))
            o[0] = o[1] = o[2] = o[3] = 0;
        else
            o[3] = AlignPreview::kValid;
}

namespace {

// The sums of one row over all three channels.
void AddRowAllChannels(const uint8_t* m, const uint8_t* s, int32_t w, CompareSums& sums)
{
    uint64_t ms = 0, mm = 0, ss = 0, ad = 0, sq = 0;
    int64_t valid = 0;
    // Without branches: an invalid pixel's sampled bytes are all 0 and its
    // master bytes are weighted by v = 0. Integer sums: the order of the
    // vector lanes does not change them.
#pragma omp simd reduction(+ : ms, mm, ss, ad, sq, valid)
    for (int32_t x = 0; x < w; ++x) {
        const uint8_t* mp = m + 4 * x;
        const uint8_t* sp = s + 4 * x;
        const int32_t v = sp[3] >> 7;
        const int32_t m0 = mp[0] * v, m1 = mp[1] * v, m2 = mp[2] * v, s0 = sp[0], s1 = sp[1], s2 = sp[2];
        const int32_t d0 = s0 - m0, d1 = s1 - m1, d2 = s2 - m2;
        valid += v;
        // Three products of bytes are at most 195075, so each pixel's share fits 32 bits before it
        // is widened.
        ms += static_cast<uint32_t>(m0 * s0 + m1 * s1 + m2 * s2);
        mm += static_cast<uint32_t>(m0 * m0 + m1 * m1 + m2 * m2);
        ss += static_cast<uint32_t>(s0 * s0 + s1 * s1 + s2 * s2);
        ad += static_cast<uint32_t>(std::abs(d0) + std::abs(d1) + std::abs(d2));
        sq += static_cast<uint32_t>(d0 * d0 + d1 * d1 + d2 * d2);
    }
    sums.valid += valid;
    sums.ms += ms;
    sums.mm += mm;
    sums.ss += ss;
    sums.absDiff += ad;
    sums.sqDiff += sq;
}

} // namespace

// Master pixel (x, y) is compared with the frame at (x + posX/256, y + posY/256), over the
// channels whose bits are set in channelMask. The valid count is in pixels, not in channel values.
CompareSums CompareSections(const AlignPreview& master, const AlignPreview& frame, int32_t posX, int32_t posY,
                            unsigned channelMask, bool product)
{
    CompareSums sums;
    const FrameSampler sampler(frame, posX, posY);
    std::vector<uint8_t> row(static_cast<size_t>(master.width) * 4);
    int channels[3], n = 0;
    for (int c = 0; c < 3; ++c)
        if (channelMask & (1u << c))
            channels[n++] = c;
    uint64_t productSum = 0;
    for (int32_t y = 0; y < master.height; ++y) {
        sampler.Row(y, master.width, row.data());
        const uint8_t* m = master.At(0, y);
        const uint8_t* s = row.data();
        // The fast path leaves the product at 0, so a caller that evaluates method 3 over all
        // channels must pass product as true.
        if (n == 3 && !product) {
            AddRowAllChannels(m, s, master.width, sums);
            continue;
        }
        for (int32_t x = 0; x < master.width; ++x, m += 4, s += 4) {
            if (!(s[3] & AlignPreview::kValid))
                continue;
            ++sums.valid;
            uint64_t p = 1;
            for (int k = 0; k < n; ++k) {
                const uint32_t mv = m[channels[k]], sv = s[channels[k]];
                const uint32_t diff = mv > sv ? mv - sv : sv - mv;
                sums.ms += mv * sv;
                sums.mm += mv * mv;
                sums.ss += sv * sv;
                sums.absDiff += diff;
                sums.sqDiff += diff * diff;
                p *= diff;
            }
            // The product is 0 as soon as one channel agrees: differences 10, 20, 3 add 600, but
            // 10, 0, 3 add nothing. Without a channel, p would still be 1 and is not counted.
            productSum += n ? p : 0;
        }
    }
    sums.product = static_cast<double>(productSum);
    return sums;
}

// Smaller means a better fit. Methods 1 to 3 are means per pixel, summed or multiplied over the
// channels, not means per channel.
double SearchValue(int method, const CompareSums& sums)
{
    if (sums.valid == 0)
        return 0.0;
    const double n = static_cast<double>(sums.valid);
    switch (method) {
    case 1:
        return static_cast<double>(sums.absDiff) / n;
    case 2:
        return static_cast<double>(sums.sqDiff) / n;
    case 3:
        return sums.product / n;
    default:
        // One minus the normalised correlation, which hardly reacts to a pure brightness factor:
        // ms 2000, mm 1000, ss 4000 gives about 0.0006. The added ones keep the root above 0 for
        // black sections, which give 1.
        return 1.0 - static_cast<double>(sums.ms) /
                         std::sqrt((1.0 + static_cast<double>(sums.mm)) * (1.0 + static_cast<double>(sums.ss)));
    }
}

// Uses all three channels and fills both pictures in the same pass; either may be null. Methods 1
// and 2 both give the mean absolute difference per channel, and method 3 the mean product of
// master and frame.
double DisplayValue(int method, const AlignPreview& master, const AlignPreview& frame, int32_t posX, int32_t posY,
                    double masterQuality, Dib* picture1, Dib* picture2)
{
    const FrameSampler sampler(frame, posX, posY);
    std::vector<uint8_t> row(static_cast<size_t>(master.width) * 4);
    CompareSums sums;
    for (int32_t y = 0; y < master.height; ++y) {
        sampler.Row(y, master.width, row.data());
        const uint8_t* m = master.At(0, y);
        const uint8_t* s = row.data();
        // The preview's top line goes to the picture's highest row number, and columns are written
        // blue first.
        uint8_t* p1 = picture1 && y < picture1->Height() ? picture1->Row(picture1->Height() - 1 - y) : nullptr;
        uint8_t* p2 = picture2 && y < picture2->Height() ? picture2->Row(picture2->Height() - 1 - y) : nullptr;
        const int32_t w1 = picture1 ? std::min(master.width, picture1->Width()) : 0;
        const int32_t w2 = picture2 ? std::min(master.width, picture2->Width()) : 0;
        for (int32_t x = 0; x < master.width; ++x, m += 4, s += 4) {
            const bool valid = (s[3] & AlignPreview::kValid) != 0;
            for (int c = 0; c < 3; ++c) {
                const uint32_t mv = m[c], sv = s[c];
                const uint32_t diff = mv > sv ? mv - sv : sv - mv;
                if (p1 && x < w1)
                    p1[3 * x + 2 - c] = valid ? s[c] : 0;
                // Where the frame has no valid pixel, the second picture shows the master itself
                // instead of a difference.
                if (p2 && x < w2)
                    p2[3 * x + 2 - c] = static_cast<uint8_t>(valid ? diff : mv);
                if (!valid)
                    continue;
                sums.ms += mv * sv;
                sums.mm += mv * mv;
                sums.ss += sv * sv;
                sums.absDiff += diff;
            }
            sums.valid += valid ? 1 : 0;
        }
    }
    if (sums.valid == 0)
        return 0.0;
    const double k = 3.0 * static_cast<double>(sums.valid);
    switch (method) {
    case 0:
        return 100.0 * SearchValue(0, sums);
    case 1:
    case 2:
        return static_cast<double>(sums.absDiff) / k;
    case 3:
        return static_cast<double>(sums.ms) / k;
    default: {
        // Reads the first picture, so it must come after the loop that fills it. Without a picture
        // the 0.01 floor applies and the result is 100 times masterQuality.
        const double q = picture1 ? FrameQuality(*picture1) : -1.0;
        return masterQuality / std::max(0.01, q);
    }
    }
}

// Gives the brightness centroid as an offset from the section's centre, for the master itself when
// frame is null. Methods 2 and 3 square or cube the weights so that bright pixels dominate:
// weights 10, 0, 30 in a row give 0.5, squared 0.8. An all-black section gives 0, 0.
void SectionCentroid(int method, const AlignPreview& master, const AlignPreview* frame, int32_t posX, int32_t posY,
                     double out[2])
{
    std::vector<uint8_t> row(static_cast<size_t>(master.width) * 4);
    const FrameSampler sampler(frame ? *frame : master, posX, posY);
    const double cx = (master.width - 1) / 2.0, cy = (master.height - 1) / 2.0;
    double sw = 0.0, sx = 0.0, sy = 0.0;
    for (int32_t y = 0; y < master.height; ++y) {
        const uint8_t* p = master.At(0, y);
        if (frame) {
            sampler.Row(y, master.width, row.data());
            p = row.data();
        }
        for (int32_t x = 0; x < master.width; ++x, p += 4) {
            double w = static_cast<double>(p[0]) + p[1] + p[2];
            if (method == 2)
                w *= w;
            else if (method == 3)
                w = w * w * w;
            sw += w;
            sx += w * (x - cx);
            sy += w * (y - cy);
        }
    }
    out[0] = sw > 0.0 ? sx / sw : 0.0;
    out[1] = sw > 0.0 ? sy / sw : 0.0;
}

// Copies only the area both have in common; the rest of the picture keeps its content. The valid
// flag is dropped.
void PreviewToDib(const AlignPreview& preview, Dib& dib)
{
    const int32_t w = std::min(preview.width, dib.Width()), h = std::min(preview.height, dib.Height());
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* d = dib.Row(dib.Height() - 1 - y);
        const uint8_t* s = preview.At(0, y);
        for (int32_t x = 0; x < w; ++x, s += 4) {
            d[3 * x] = s[2];
            d[3 * x + 1] = s[1];
            d[3 * x + 2] = s[0];
        }
    }
}
