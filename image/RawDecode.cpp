// Raw frame decoding: a raw dark subtracted, each colour scaled from its
// black to the white level onto 0..65535, bad pixels repaired on the raw
// samples, the crop applied, and then the mosaic kept, blocks of n x n
// samples reduced (superpixel or binning with an optional max filter) or the
// colours interpolated. Rows are read from the window's last file row upward,
// the order of image arrays.
#include "image/ImageFileIter.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/BayerPhase.h"
#include "image/Demosaic.h"
#include "image/ImageDataFormat.h"
#include "image/MaxFilterSum.h"
#include "image/RawDark.h"
#include "image/RawFrameIter.h"
#include "image/dRGB16Pixel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// A scaled level limited to 0..65535.
int32_t Limit(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 65535));
}

int32_t DecodeTruncToInt(double v)
{
    // The one test that NaN passes: it becomes 0. Other values are limited before the cast, since
    // converting a double outside the int32 range is undefined.
    if (v != v)
        return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Writes one grey pixel; v must already lie in 0..65535. An array element gets v in its three
// colour words and the tag in the fourth. A bitmap pixel gets the high byte three times, so 0x1234
// is stored as 0x12.
void PutGrey(uint8_t* p, bool asArray, int32_t v)
{
    if (asArray) {
        const uint64_t w = static_cast<uint16_t>(v);
        SetElementBits(reinterpret_cast<double*>(p),
                       w | (w << 16) | (w << 32) | (uint64_t(dRGB16Pixel::kTag) << 48));
    } else {
        p[0] = p[1] = p[2] = static_cast<uint8_t>(v >> 8);
    }
}

// Takes levels already limited to 0..65535, because the casts would wrap larger ones. The bitmap
// branch stores blue first, the reverse of the word order in the array.
void PutColour(uint8_t* p, bool asArray, int32_t r, int32_t g, int32_t b)
{
    if (asArray) {
        // The bits of dRGB16Pixel(r, g, b), built in place for the decoder's
        // inner loops.
        SetElementBits(reinterpret_cast<double*>(p), uint64_t(uint16_t(r)) | uint64_t(uint16_t(g)) << 16 |
                                                         uint64_t(uint16_t(b)) << 32 |
                                                         uint64_t(dRGB16Pixel::kTag) << 48);
    } else {
        p[0] = static_cast<uint8_t>(b >> 8);
        p[1] = static_cast<uint8_t>(g >> 8);
        p[2] = static_cast<uint8_t>(r >> 8);
    }
}

void AppendText(NewStr& s, const char* text)
{
    s.AppendN(text, static_cast<int>(std::strlen(text)));
}

// Indexed by method, with the last entry for numbers above 3. Each name brings its own separator,
// so "Interpolation" can follow directly.
const char* const kDecodeMethodNames[5] = {"Bilinear ", "VNG-", "PPG-", "AHD-", "?" "?" "?-"};

// Every mosaic sample, less its colour's black and scaled by its colour's
// factor, as a grey level into the target; the bottom row of the window goes
// to target row 0.
void PutMosaicLevels(croppedI& iter, Arr2DIter& cursor, bool asArray, const RawScale& scale)
{
    const int64_t step = cursor.Lane(0).byteStep;
    iter.StartBottom(0);
    // The loop has no bound on j: it ends when the iterator runs out of window rows, so the target
    // must have at least as many rows and columns as the window.
    for (uint32_t j = 0;; ++j) {
        uint8_t* p = cursor.SetPos(0, j);
        do {
            const int c = iter.Colour();
            PutGrey(p, asArray, Limit(scale.Level(*iter.Sample(), c)));
            p += step;
        } while (iter.NextX());
        if (!iter.PrevRow())
            break;
    }
}

} // namespace

bool ImageFileIter::PrepareRawTarget(croppedI& iter, bool asArray, Arr2DIter* cursor, bool clear)
{
    // The crop comes first because the target below takes its size from the cropped window.
    crop.ApplyCrop(iter.window, 1, true);
    cropLeft = crop.cropLeft;
    cropRight = crop.cropRight;
    cropTop = crop.cropTop;
    cropBottom = crop.cropBottom;
    return PrepareTarget(iter.window.Width(), iter.window.Height(), asArray, cursor, clear);
}

bool ImageFileIter::DecodeRaw(croppedI& iter, int32_t black, int32_t white, bool asArray, const float* daylight,
                              int colours)
{
    // Taken before ApplyRawCrop changes the window: the dark is compared with, and subtracted
    // over, these dimensions.
    const int32_t frameWidth = iter.window.width;
    const int32_t frameHeight = iter.window.height;
    int32_t off = DecodeTruncToInt(raw.blackOffset);
    const bool mono = (raw.rawFlags & kRawMonochrome) != 0;
    channels = mono ? 1 : 3;
    width = frameWidth;
    height = frameHeight;
    readerCropped_ = true;

    const Arry* dark = rawDark ? rawDark->RawDarkImage() : nullptr;
    Arr2DIter darkIter;
    if (dark)
        darkIter.Init(dark);
    int32_t g;
    // The dark is used when it is flagged as raw and matches the frame in both dimensions.
    // Otherwise it is ignored and the frame is scaled from its own black level.
    if ((raw.rawFlags & kRawDarkIsRaw) && dark && !darkIter.Done() &&
        static_cast<int64_t>(darkIter.Lane(0).count) == frameWidth &&
        static_cast<int64_t>(darkIter.Lane(1).count) == frameHeight) {
        formatCode = kFormatDecodedRawDark;
        // Mode 2 takes the black level off together with the dark, the other modes just the
        // offset. With black 512 and off 10, a sample loses 522 or 10, plus the dark's value.
        const float b = static_cast<float>(raw.BlackLevelMode() == 2 ? off + black : off);
        std::fill(rawBlack, rawBlack + 4, b);
        rawDark->AdjustToBlack(black);
        // Array row 0 of the dark is the frame's last file row.
        iter.SetRow(frameHeight - 1, 0);
        do {
            // In a frame of 3000 rows, file row 2999 reads dark row 0 and file row 0 reads dark
            // row 2999.
            const uint8_t* d = darkIter.SetPos(0, static_cast<uint32_t>(frameHeight - 1 - iter.y));
            const int64_t step = darkIter.Lane(0).byteStep;
            do {
                uint16_t dv;
                std::memcpy(&dv, d + iter.x * step, 2);
                uint16_t* s = iter.Sample();
                // The result replaces the sample in place, so repair and scaling below see
                // dark-subtracted data. A sample of 1000 with black 522 and dark 20 becomes 458; a
                // negative difference is stored as 0, as the unsigned sample would wrap.
                const int32_t v = int32_t(*s) - static_cast<int32_t>(rawBlack[iter.Colour()]) - dv;
                *s = static_cast<uint16_t>(v > 0 ? v : 0);
            } while (iter.NextXFull());
        } while (iter.PrevRowFull());
        // Black and offset are accounted for in the samples now. Scaling starts at 0, white moves
        // down with them (16383 less 512 is 15871), and off is cleared so that the step below does
        // not apply it twice.
        g = 0;
        white -= black;
        off = 0;
    } else {
        formatCode = kFormatDecodedRaw;
        g = raw.BlackLevelMode() == 1 ? 0 : black;
    }

    // Without automatic saturation the range is 65535 whatever the white level, which makes the
    // plain factor below exactly 1.
    int32_t top = (raw.rawFlags & kRawNoAutoSaturation) ? g + 0xFFFF : white;
    if (off != 0 || raw.whiteScale != 1.0) {
        // The offset shifts black, and whiteScale then divides the range above it: black 500 and
        // top 16500 with a scale of 2 give a top of 8500, so levels come out twice as high.
        // Limiting g to 0xFFFE and top to at least g + 1 keeps the range positive.
        g = static_cast<int32_t>(std::clamp<int64_t>(int64_t(off) + g, 0, 0xFFFE));
        top = std::max(g + 1, DecodeTruncToInt((top - g) / raw.whiteScale + g));
    }
    // Without daylight multipliers the per-colour factors are the scales
    // from black to white. A white level at or below black scales from a
    // range of 1 instead of dividing by zero.
    const int64_t range = std::max<int64_t>(int64_t(top) - g, 1);
    std::fill(rawBlack, rawBlack + 4, static_cast<float>(g));
    if (daylight) {
        rawScale_.SetDaylight(daylight, colours, g, static_cast<int32_t>(std::min<int64_t>(range, INT32_MAX)), wbMul);
    } else {
        // Black 512 and white 16383 leave a range of 15871 and a factor of about 4.13 for all four
        // colours.
        std::fill(wbMul, wbMul + 4, 65535.0f / static_cast<float>(range) * 1.0f);
        rawScale_.SetFloat(rawBlack, wbMul);
    }

    // Has to precede the decoding: a bad sample would otherwise spread into block means and
    // interpolated neighbours.
    crop.RepairRawBadPixels(iter, mono);
    const int method = raw.GetMethod();
    pattern = crop.ApplyRawCrop(iter, method);
    cropLeft = crop.cropLeft;
    cropRight = crop.cropRight;
    cropTop = crop.cropTop;
    cropBottom = crop.cropBottom;

    if (method <= -2) {
        if (!DecodeSuperpixel(iter, asArray))
            return false;
    } else if (method == kDecodeKeepMosaic) {
        if (!KeepMosaic(iter, asArray))
            return false;
    } else {
        Arr2DIter cursor;
        const CropWindow& w = iter.window;
        // The target is an array here even when asArray is false, because Demosaic works on the
        // 16-bit levels in the frame's array.
        if (!PrepareTarget(w.Width(), w.Height(), true, &cursor, false))
            return false;
        PutMosaicLevels(iter, cursor, true, rawScale_);
        if (pattern >= 0) {
            // The array starts with file row y1 - 1, the pattern with row y0. In a window of even
            // height these rows differ in parity, so the row bit is toggled: rows 0 to 2999 give
            // 2999 & 1 = 1 and pattern 0 becomes 2. An odd height leaves the code alone.
            const int code = pattern ^ (((w.y0 + w.y1 - 1) & 1) << 1);
            Arr2DIter frame;
            frame.Init(GetArray());
            try {
                // Replaces the grey levels in the array by interpolated colours. Running out of
                // memory is turned into a frame error and a false result instead of leaving as an
                // exception.
                Demosaic(method, BayerPhase::FromPattern(code), frame);
            } catch (const std::bad_alloc&) {
                SetOutOfMemory();
                return false;
            }
        }
        // Bit 0x100 is set on each successful path except for a colour mosaic that is kept; here
        // the former pattern value goes as well.
        pattern = 0x100;
        ResetCursor();
    }

    if (infoText) {
        infoText->AppendFormatInt("Raw colors: %d", channels);
        if (method != kDecodeKeepMosaic) {
            AppendText(*infoText, "  -  Decoding: ");
            // The kept mosaic is excluded above, so a negative method is a block size: -2 gives
            // "2x2 Superpixel", or "2x2 Binning" for monochrome.
            if (method < 0) {
                const int n = -method;
                infoText->AppendFormatInt("%d", n);
                infoText->AppendFormatInt(mono ? "x%d Binning" : "x%d Superpixel", n);
                if (raw.decodeChoice > 127)
                    AppendText(*infoText, ", Max-Filter 1");
                // A choice of 128 to 255 ends after the 1, while 384 adds " aus 3".
                if (raw.decodeChoice > 255)
                    infoText->AppendFormatInt(" aus %d", raw.decodeChoice >> 7);
            } else {
                AppendText(*infoText, kDecodeMethodNames[std::min(method, 4)]);
                AppendText(*infoText, "Interpolation");
            }
        }
        AppendText(*infoText, "\r\n");
    }
    return true;
}

bool ImageFileIter::KeepMosaic(croppedI& iter, bool asArray)
{
    Arr2DIter cursor;
    if (!PrepareRawTarget(iter, asArray, &cursor, false))
        return false;
    if (raw.rawFlags & kRawMonochrome)
        pattern |= 0x100;
    PutMosaicLevels(iter, cursor, asArray, rawScale_);
    ResetCursor();
    return true;
}

bool ImageFileIter::DecodeSuperpixel(croppedI& iter, bool asArray)
{
    const int32_t n = -raw.GetMethod();
    const int32_t m = raw.MaxFilterDivisor();
    const bool mono = (raw.rawFlags & kRawMonochrome) != 0;
    const CropWindow& w = iter.window;
    // Whole blocks are counted, so 4001 columns with n = 2 give 2000 pixels. The samples left over
    // lie at the right edge and at the top, since blocks start at the left and at the last file
    // row.
    const int32_t outW = w.Width() / n;
    const int32_t outH = w.Height() / n;
    // A block larger than the frame leaves no picture to make.
    if (outW < 1 || outH < 1)
        return false;
    Arr2DIter cursor;
    if (!PrepareTarget(outW, outH, asArray, &cursor, false))
        return false;
    const int64_t step = cursor.Lane(0).byteStep;
    // Green has its own limit because a Bayer block of even side holds twice as many green samples
    // as red or blue.
    MaxFilterSum sums[3] = {MaxFilterSum(MaxKeepRedBlue(n, m)), MaxFilterSum(MaxKeepGreen(n, m)),
                            MaxFilterSum(MaxKeepRedBlue(n, m))};
    MaxFilterSum monoSum(MaxKeepMono(n, m));
    uint32_t j = 0;
    // y is the upper file row of a block: with y1 = 3000 and n = 2, rows 2998 and 2999 make target
    // row 0.
    for (int32_t y = w.y1 - n; y >= w.y0 && j < uint32_t(outH); y -= n, ++j) {
        uint8_t* p = cursor.SetPos(0, j);
        // p advances in the loop header, so the branches that end in continue still move on to the
        // next pixel.
        for (int32_t x = w.x0; x + n - 1 < w.x1; x += n, p += step) {
            if (mono) {
                monoSum.Reset();
                for (int32_t dy = 0; dy < n; ++dy) {
                    iter.SetRow(y + dy, x);
                    for (int32_t dx = 0; dx < n; ++dx, ++iter.x)
                        monoSum.Add(*iter.Sample());
                }
                monoSum.DropMax(m);
                PutGrey(p, asArray, Limit(rawScale_.Mean(monoSum.sum, monoSum.count, 0)));
                continue;
            }
            // Short path for 2 x 2 blocks without max filter. The two greens have separate colour
            // numbers, 1 and 3, so each sample has its own slot and assignment is enough.
            if (n == 2 && raw.decodeChoice < 128) {
                int64_t a[4] = {0, 0, 0, 0};
                for (int32_t dy = 0; dy < 2; ++dy) {
                    iter.SetRow(y + dy, x);
                    for (int32_t dx = 0; dx < 2; ++dx, ++iter.x) {
                        const int c = iter.Colour();
                        a[c] = rawScale_.Level(*iter.Sample(), c);
                    }
                }
                const int64_t green = a[1] + a[3];
                const int32_t r = Limit(a[0]);
                const int32_t b = Limit(a[2]);
                if (asArray) {
                    // The greens are limited after averaging, not singly: 70000 and 50000 give
                    // 60000, where clipping first would give 57767. A sum from 0x20000 up would
                    // halve to more than 0xFFFF.
                    const int32_t gv = green < 0 ? 0 : (green >= 0x20000 ? 0xFFFF : int32_t(green / 2));
                    PutColour(p, true, r, gv, b);
                } else {
                    p[0] = static_cast<uint8_t>(b >> 8);
                    // Shifting by 9 halves the sum and takes the high byte in one step: 120000
                    // gives 234, the same as 60000 >> 8.
                    p[1] = static_cast<uint8_t>(green < 0 ? 0 : (green >= 0x20000 ? 255 : green >> 9));
                    p[2] = static_cast<uint8_t>(r >> 8);
                }
                continue;
            }
            for (MaxFilterSum& s : sums)
                s.Reset();
            // plainColour gives the colours of the current row's even and odd columns, with both
            // greens under one number, so three sums suffice. SetRow must come first for each row
            // of the block.
            for (int32_t dy = 0; dy < n; ++dy) {
                iter.SetRow(y + dy, x);
                for (int32_t dx = 0; dx < n; ++dx, ++iter.x)
                    sums[iter.plainColour[iter.x & 1]].Add(*iter.Sample());
            }
            int32_t v[3];
            for (int c = 0; c < 3; ++c) {
                // The largest samples leave the raw sum before the mean is formed; black and
                // factor are then applied once to that mean instead of to each sample.
                sums[c].DropMax(m);
                v[c] = Limit(rawScale_.Mean(sums[c].sum, sums[c].count, c));
            }
            PutColour(p, asArray, v[0], v[1], v[2]);
        }
    }
    pattern |= 0x100;
    ResetCursor();
    return true;
}
