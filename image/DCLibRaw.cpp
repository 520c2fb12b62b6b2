// Camera RAW decoding: the library opens and unpacks the file, the program
// settles the black levels; a kept mosaic, superpixel and binning go through
// the program's raw decoding straight on the library's raw buffer, while
// colour interpolation runs the library's single steps in the program's
// order with the camera matrix left out.
#include "image/DCLibRaw.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileIter.h"
#include "image/ImageReader.h"
#include "image/ImageTexts.h"
#include "image/RawDark.h"
#include "image/RawFrameIter.h"
#include "image/RawOddCompatibility.h"
#include "image/dRGB16Pixel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Files up to this size are read through a buffered stream.
constexpr INT64 kMaxBuffered = 0xFA00000;

// NaN is caught first because clamp would pass it through; the clamp then keeps the cast defined:
// 3e9 gives 2147483647, -2.7 gives -2.
int32_t TruncToInt(double v)
{
    if (v != v)
        return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// The compatibility with odd RAW sizes, one value for the whole program.
int32_t g_rawOddCompatibility = 0;

// Runs right after the library has identified the file, before it adjusts
// the margins.
void RecordFileMargins(void* context)
{
    // The void pointer stands for a LibRaw object, so it goes back to that type before the checked
    // step down to DCLibRaw.
    auto* raw = static_cast<LibRaw*>(context);
    if (auto* decoder = dynamic_cast<DCLibRaw*>(raw))
        decoder->RememberFileMargins();
}

} // namespace

int32_t GetRawOddCompatibility()
{
    return g_rawOddCompatibility;
}

void SetRawOddCompatibility(int32_t on)
{
    g_rawOddCompatibility = on ? 1 : 0;
}

// The program-wide setting is read once, at construction, so changing it later does not touch an
// existing decoder. The callback has to be in place before open_file, which is when the library
// identifies the file.
DCLibRaw::DCLibRaw(ImageFileIter* fileIter)
    : LibRaw(0), iter_(fileIter), keepOddMargins_(GetRawOddCompatibility() != 0)
{
    if (keepOddMargins_)
        callbacks.post_identify_cb = RecordFileMargins;
}

void DCLibRaw::RememberFileMargins()
{
    fileMargins_.known = true;
    fileMargins_.top = imgdata.sizes.top_margin;
    fileMargins_.left = imgdata.sizes.left_margin;
}

void DCLibRaw::KeepOddMargins()
{
    libraw_image_sizes_t& S = imgdata.sizes;
    const auto& out = libraw_internal_data.internal_output_params;
    if (!fileMargins_.known || imgdata.idata.filters < 1000 || out.fuji_width != 0)
        return;
    // The library moved an odd margin one further in and took that row or
    // column off the frame.
    const int rowBack = (fileMargins_.top & 1) && S.top_margin == fileMargins_.top + 1 && S.height > 0 ? 1 : 0;
    // With a left margin of 5 in the file, 6 from the library and a width of 4000, colBack is 1
    // and the frame becomes left 5, width 4001.
    const int colBack = (fileMargins_.left & 1) && S.left_margin == fileMargins_.left + 1 && S.width > 0 ? 1 : 0;
    if (!rowBack && !colBack)
        return;
    S.top_margin = static_cast<ushort>(S.top_margin - rowBack);
    S.height = static_cast<ushort>(S.height + rowBack);
    S.left_margin = static_cast<ushort>(S.left_margin - colBack);
    S.width = static_cast<ushort>(S.width + colBack);
    // The pattern of the old origin: cell (r, c) is the library's cell
    // (r - rowBack, c - colBack), the pattern repeating every 8 rows and 2
    // columns.
    unsigned filters = 0;
    // Seven rows further on is one row back modulo 8, and one column further on is one back modulo
    // 2, so no index goes negative. One row back turns 0x94949494 (RG/GB) into 0x49494949 (GB/RG).
    // FC reads idata.filters, so the new word is stored only after all 16 cells are taken from the
    // old one.
    for (int c = 0; c < 16; ++c)
        filters |= unsigned(FC((c >> 1) + 7 * rowBack, (c & 1) + colBack)) << (c * 2);
    imgdata.idata.filters = filters;
    // With shrink 1 the image array has half the frame's rows and columns, rounded up: 3001 rows
    // give (3001 + 1) >> 1 = 1501.
    const int shrink = out.shrink;
    S.iheight = static_cast<ushort>((S.height + shrink) >> shrink);
    S.iwidth = static_cast<ushort>((S.width + shrink) >> shrink);
    // Unpacking and the image copy start again from these saved values.
    imgdata.rawdata.sizes = S;
    imgdata.rawdata.iparams.filters = filters;
}

DCLibRaw::~DCLibRaw() = default;

int DCLibRaw::PatternOf(unsigned filters)
{
    // Colour 3 (second green) becomes 1 in every 2-bit cell.
    const unsigned threes = filters & (filters >> 1) & 0x55555555u;
    // threes marks the low bit of each cell holding 3, and clearing the bit above it leaves 1. In
    // 0xB4 (cells 0, 1, 3, 2) threes is 0x10, so 0x20 is cleared and 0x94 remains, which is
    // pattern 2.
    const unsigned folded = filters & ~(threes << 1);
    // The numbering lets callers turn a pattern by XOR: bit 1 swaps the two rows of the cell, bit
    // 0 its two columns, so 2 ^ 2 = 0 takes RG/GB to GB/RG. The whole word must match, so a
    // pattern that does not repeat every two rows gives -1.
    switch (folded) {
    case 0x49494949u: return 0;
    case 0x16161616u: return 1;
    case 0x94949494u: return 2;
    case 0x61616161u: return 3;
    default: return -1;
    }
}

bool DCLibRaw::Open(const char* name, int32_t frameIndex)
{
    const int method = iter_ ? iter_->raw.GetMethod() : 0;
    // The parameters go in before open_file because shot_select decides which raw image of the
    // file is identified and later unpacked.
    imgdata.params.shot_select = frameIndex;
    imgdata.params.use_camera_wb = 0;
    imgdata.params.use_camera_matrix = 0;
    imgdata.params.highlight = 1;
    imgdata.params.user_qual = method;
    if (open_file(name, kMaxBuffered) != 0)
        return false;
    // Has to sit between open_file and the caller's unpack, which works from the corrected sizes.
    if (keepOddMargins_)
        KeepOddMargins();
    // The sensor's own reading wins over the camera body's.
    const float camera = imgdata.makernotes.common.CameraTemperature;
    const float sensor = imgdata.makernotes.common.SensorTemperature;
    // A reading not above -273 counts as absent. With neither reading temperature_ stays
    // kNoTemperature and the description leaves the line out. The cast drops the fraction: 31.8
    // becomes 31.
    if (camera > -273.0f)
        temperature_ = static_cast<int32_t>(camera);
    if (sensor > -273.0f)
        temperature_ = static_cast<int32_t>(sensor);
    return true;
}

void DCLibRaw::AdjustBlack()
{
    unsigned* cb = imgdata.color.cblack;
    const unsigned filters = imgdata.idata.filters;
    // cblack holds four per-colour levels, then the rows and columns of a repeating pattern, then
    // its cells. A pattern of at most 2 x 2 on a Bayer frame says no more than one level per
    // colour, so it is folded into the first four. With filters 0xB4B4B4B4 and cells 10, 12, 13,
    // 11, colours 0 to 3 gain 10, 12, 11, 13.
    if (filters > 1000 && (cb[4] == 1 || cb[4] == 2) && (cb[5] == 1 || cb[5] == 2)) {
        unsigned add[4] = {};
        for (int c = 0; c < 4; ++c) {
            const unsigned colour = (filters >> (2 * c)) & 3;
            add[colour] += cb[6 + ((c / 2) % cb[4]) * cb[5] + ((c % 2) % cb[5])];
        }
        for (int c = 0; c < 4; ++c)
            cb[c] += add[c];
        // The cells now sit in the per-colour levels; a size left here would have them subtracted
        // twice.
        cb[4] = cb[5] = 0;
    }
    // The part common to all four colours moves into black, so black + cblack[c] stays the same
    // for each colour: 10, 12, 11, 13 become 0, 2, 1, 3 with black up by 10.
    const unsigned low = *std::min_element(cb, cb + 4);
    for (int c = 0; c < 4; ++c)
        cb[c] -= low;
    imgdata.color.black += low;
    const unsigned cells = cb[4] * cb[5];
    // A larger pattern stays a pattern and gives only its minimum to black. The size test keeps
    // the loop inside the cblack array.
    if (cells != 0 && cells <= LIBRAW_CBLACK_SIZE - 6) {
        const unsigned lowCell = *std::min_element(cb + 6, cb + 6 + cells);
        bool allZero = true;
        for (unsigned i = 0; i < cells; ++i) {
            cb[6 + i] -= lowCell;
            allZero = allZero && cb[6 + i] == 0;
        }
        imgdata.color.black += lowCell;
        // When all cells were equal nothing is left of the pattern, and dropping its size spares
        // later steps the per-cell work.
        if (allZero)
            cb[4] = cb[5] = 0;
    }
    // In monochrome mode the pixels share one black level, so the excess of single colours is
    // dropped.
    if (iter_ && (iter_->raw.rawFlags & kRawMonochrome))
        std::fill(cb, cb + 4, 0u);
}

void DCLibRaw::RemoveZeroes()
{
    // Has to run before any black is subtracted, since clamping there makes zeros that are not bad
    // pixels.
    if (!libraw_internal_data.internal_output_params.zero_is_bad)
        return;
    const int w = imgdata.sizes.width, h = imgdata.sizes.height;
    const int shrink = libraw_internal_data.internal_output_params.shrink;
    // One accessor for both buffers: the library image with four samples per pixel once it exists,
    // else the raw buffer with its margins and its own row length. It returns a reference, so the
    // repair writes through it.
    auto at = [&](int row, int col) -> ushort& {
        if (imgdata.image)
            return imgdata.image[(row >> shrink) * imgdata.sizes.iwidth + (col >> shrink)][fcol(row, col)];
        return imgdata.rawdata.raw_image[(row + imgdata.sizes.top_margin) * imgdata.sizes.raw_width +
                                         col + imgdata.sizes.left_margin];
    };
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            // The repair works in place over a 5 x 5 window cut at the frame's edges. A pixel
            // filled earlier therefore counts as a non-zero neighbour for later ones, and a zero
            // without such neighbours stays zero.
            if (at(row, col) != 0)
                continue;
            const int colour = fcol(row, col);
            int64_t sum = 0;
            int n = 0;
            for (int r = std::max(0, row - 2); r <= std::min(h - 1, row + 2); ++r)
                for (int c = std::max(0, col - 2); c <= std::min(w - 1, col + 2); ++c)
                    if (fcol(r, c) == colour && at(r, c) != 0) {
                        sum += at(r, c);
                        ++n;
                    }
            if (n > 0)
                at(row, col) = static_cast<ushort>(sum / n);
        }
}

void DCLibRaw::SubtractColourBlack()
{
    const unsigned* cb = imgdata.color.cblack;
    const unsigned cells = cb[4] * cb[5];
    // A pattern size of zero also keeps the modulo below from dividing by zero.
    const bool pattern = cells != 0 && cells <= LIBRAW_CBLACK_SIZE - 6;
    if (!pattern && cb[0] == 0 && cb[1] == 0 && cb[2] == 0 && cb[3] == 0)
        return;
    const int w = imgdata.sizes.width, h = imgdata.sizes.height;
    for (int row = 0; row < h; ++row) {
        ushort* s = imgdata.rawdata.raw_image + static_cast<size_t>(row + imgdata.sizes.top_margin) *
                                                    imgdata.sizes.raw_width + imgdata.sizes.left_margin;
        for (int col = 0; col < w; ++col) {
            unsigned b = cb[fcol(row, col)];
            if (pattern)
                b += cb[6 + (row % cb[4]) * cb[5] + col % cb[5]];
            // Levels above the common black come off here, while that black stays in the sample
            // for DecodeRaw. Clamping at 0 keeps a dark sample from wrapping round to a bright
            // one. The buffer is changed in place, so this may run only once per unpacked frame.
            s[col] = static_cast<ushort>(s[col] > b ? s[col] - b : 0);
        }
    }
}

// Keeps the values the description prints, because later steps overwrite the library's own: the
// dark subtraction clears the black, Process replaces the matrix and scales with the multipliers.
// It also resets state_, so bit 0x80 may be set only afterwards.
void DCLibRaw::SaveLevels()
{
    savedFilters_ = imgdata.idata.filters;
    savedBlack_ = static_cast<int32_t>(imgdata.color.black);
    savedMaximum_ = static_cast<int32_t>(imgdata.color.maximum);
    std::memcpy(savedMatrix_, imgdata.color.rgb_cam, sizeof savedMatrix_);
    std::copy(imgdata.color.pre_mul, imgdata.color.pre_mul + 4, savedDaylight_);
    state_ = 0x11;
}

int32_t DCLibRaw::SubtractRawDark()
{
    ImageFileIter& it = *iter_;
    const int32_t t0 = TruncToInt(it.raw.blackOffset);
    const Arry* dark = it.rawDark ? it.rawDark->RawDarkImage() : nullptr;
    Arr2DIter d;
    if (dark)
        d.Init(dark);
    const int w = imgdata.sizes.width, h = imgdata.sizes.height;
    // The dark is used only if it matches the frame pixel for pixel and the library image is not
    // shrunk; otherwise the samples stay untouched and the caller gets the offset to apply.
    if (!(it.raw.rawFlags & kRawDarkIsRaw) || !dark || d.Done() || d.Lane(0).count != uint32_t(w) ||
        d.Lane(1).count != uint32_t(h) || imgdata.sizes.iwidth != w || imgdata.sizes.iheight != h)
        return t0;
    // Decode and AppendLevels read this bit as the sign that the raw dark has been taken off.
    state_ |= 0x80;
    libraw_colordata_t& C = imgdata.color;
    // The dark carries no black level of its own here: every mode but 2
    // subtracts only the offset besides the dark.
    int32_t extra[4];
    for (int c = 0; c < 4; ++c)
        extra[c] = it.raw.BlackLevelMode() == 2 ? t0 + int32_t(C.black + C.cblack[c]) : t0;
    // Needs the frame's black level, so it comes before C.black is cleared below.
    it.rawDark->AdjustToBlack(static_cast<int32_t>(C.black));
    const int64_t step = d.Lane(0).byteStep;
    // Array row 0 of the dark is the frame's last row.
    for (int row = 0; row < h; ++row) {
        const uint8_t* dp = d.SetPos(0, static_cast<uint32_t>(h - 1 - row));
        ushort(*px)[4] = imgdata.image + static_cast<size_t>(row) * w;
        for (int col = 0; col < w; ++col, dp += step) {
            uint16_t dv;
            std::memcpy(&dv, dp, 2);
            const int c = fcol(row, col);
            // Only the sample of the pixel's own colour is touched. A sample of 1200, a dark of
            // 700 and an extra of 20 leave 480; a negative result becomes 0.
            const int32_t v = int32_t(px[col][c]) - dv - extra[c];
            px[col][c] = static_cast<ushort>(v > 0 ? v : 0);
        }
    }
    // The white level moves down with the black, so the range between them stays: 16383 over 512
    // becomes 15871 over 0.
    C.maximum -= C.black;
    C.black = 0;
    // Seven entries cover the four colours, the pattern's rows and columns and its first cell;
    // with the size at zero the remaining cells have no effect.
    std::fill(C.cblack, C.cblack + 7, 0u);
    return 0;
}

namespace {

// The library image (four samples per pixel) in file row order, each pixel
// read at its own colour's sample.
class LibRawImageIter : public croppedI {
public:
    explicit LibRawImageIter(unsigned filters) : filters_(filters) {}
    uint16_t* Sample() const override
    {
        // The same cell arithmetic as the library's FC: for y = 1, x = 0 the index is 2 and the
        // shift 4, so filters 0xB4B4B4B4 give colour 3 and the fourth sample of the pixel.
        return rowStart + 4 * x + ((filters_ >> ((((y << 1) & 14) | (x & 1)) << 1)) & 3);
    }

private:
    unsigned filters_;
};

} // namespace

void DCLibRaw::RepairRawBadPixels(bool mono)
{
    ImageFileIter& it = *iter_;
    const unsigned filters = imgdata.idata.filters;
    if (!it.crop.badPixelMap || BadPixelCount(*it.crop.badPixelMap) == 0 || !imgdata.image ||
        (filters <= 1000 && !mono))
        return;
    // The neighbours of a listed pixel are chosen on the Bayer grid of the
    // pattern; the samples are each pixel's own.
    const int p = PatternOf(filters);
    LibRawImageIter raw(filters);
    // The row length counts 16-bit samples, four per pixel. p ^ 2 is the pattern with its two rows
    // swapped, as Decode also passes it for the raw buffer; an unknown pattern goes in as 0.
    raw.Init(&imgdata.image[0][0], imgdata.sizes.width, imgdata.sizes.height, 4 * imgdata.sizes.width,
             p < 0 ? 0 : p ^ 2);
    it.crop.RepairRawBadPixels(raw, mono);
    it.SetRawRepaired();
}

int DCLibRaw::Process(int method)
{
    int result = 0;
    if (!imgdata.idata.is_foveon) {
        subtract_black_internal();
        scale_colors();
    }
    // This step may fold the second green into the first or make it a fourth colour, so filters
    // and colors are read only afterwards.
    pre_interpolate();
    const unsigned filters = imgdata.idata.filters;
    const int colors = imgdata.idata.colors;
    // A negative method leaves a mosaic of up to three colours alone. Four colours are always
    // interpolated, with VNG unless method 0 asks for bilinear. PPG needs a Bayer pattern; with
    // filters 9 (X-Trans) methods 2 and up go to the library's own X-Trans step.
    if (filters != 0 && (method >= 0 || colors > 3)) {
        imgdata.params.output_color = 1;
        if (method == 0)
            lin_interpolate();
        else if (method == 1 || colors > 3)
            vng_interpolate();
        else if (method == 2 && filters > 1000)
            ppg_interpolate();
        else if (filters == 9)
            xtrans_interpolate(1);
        else
            ahd_interpolate();
        result = 256;
    }
    if (imgdata.params.use_fuji_rotate)
        fuji_rotate();
    // convert_to_rgb counts its output into this table, so it has to exist by then; merror throws
    // when the allocation failed.
    if (!libraw_internal_data.output_data.histogram) {
        libraw_internal_data.output_data.histogram =
            static_cast<int(*)[LIBRAW_HISTOGRAM_SIZE]>(malloc(sizeof(int) * LIBRAW_HISTOGRAM_SIZE * 4));
        merror(libraw_internal_data.output_data.histogram, "LibRaw::dcraw_process()");
    }
    // The identity in place of the camera matrix: colours stay the
    // sensor's.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            imgdata.color.rgb_cam[i][j] = i == j ? 1.0f : 0.0f;
    convert_to_rgb();
    if (imgdata.params.use_fuji_rotate)
        stretch();
    return result;
}

bool DCLibRaw::CopyOut(bool sixteenBit, bool colour)
{
    const int32_t w = imgdata.sizes.iwidth, h = imgdata.sizes.iheight;
    Arr2DIter cursor;
    if (!iter_->PrepareTarget(w, h, sixteenBit, &cursor, false))
        return false;
    const int64_t step = cursor.Lane(0).byteStep;
    for (int32_t j = 0; j < h; ++j) {
        uint8_t* p = cursor.SetPos(0, static_cast<uint32_t>(j));
        // Output rows run bottom-up: with h = 3000, row 0 takes image row 2999. The colour lookup
        // below has to use the same flipped row.
        const ushort(*row)[4] = imgdata.image + static_cast<size_t>(h - 1 - j) * w;
        for (int32_t x = 0; x < w; ++x, p += step) {
            const ushort* s = row[x];
            if (!colour) {
                // A mosaic: each pixel's own sample as grey.
                const ushort v = s[imgdata.idata.filters ? fcol(h - 1 - j, x) : 0];
                if (sixteenBit)
                    dRGB16Pixel(v, v, v).StoreTo(reinterpret_cast<double*>(p));
                else
                    p[0] = p[1] = p[2] = static_cast<uint8_t>(v >> 8);
            } else if (sixteenBit) {
                dRGB16Pixel(s[0], s[1], s[2]).StoreTo(reinterpret_cast<double*>(p));
            } else {
                // Eight-bit pixels are stored blue, green, red and keep the high byte of each
                // sample: 0xABCD gives 0xAB.
                p[0] = static_cast<uint8_t>(s[2] >> 8);
                p[1] = static_cast<uint8_t>(s[1] >> 8);
                p[2] = static_cast<uint8_t>(s[0] >> 8);
            }
        }
    }
    iter_->ResetCursor();
    return true;
}

bool DCLibRaw::Decode(bool sixteenBit)
{
    ImageFileIter& it = *iter_;
    const int method = it.raw.GetMethod();
    const bool mono = (it.raw.rawFlags & kRawMonochrome) != 0;
    const auto& out = libraw_internal_data.internal_output_params;
    // The direct route needs one sample per pixel in a plain, unrotated grid of square pixels;
    // other frames go through the library image below.
    const bool bayer = imgdata.idata.filters > 1000 && imgdata.idata.colors <= 3 && !imgdata.idata.is_foveon &&
                       out.fuji_width == 0 && out.shrink == 0 && imgdata.sizes.pixel_aspect == 1.0 &&
                       imgdata.rawdata.raw_image != nullptr;
    if (method < 0 && bayer) {
        // Mosaic, superpixel and binning straight on the raw buffer.
        RemoveZeroes();
        AdjustBlack();
        // Saved after the normalisation and before the subtraction, so the description shows the
        // file's levels.
        SaveLevels();
        if (it.raw.rawFlags & (kRawNoCameraWhiteBalance | kRawMonochrome))
            whiteBalanceOff_ = true;
        if (it.raw.BlackLevelMode() != 1)
            SubtractColourBlack();
        const int p = PatternOf(imgdata.idata.filters);
        RAWRawIter raw;
        raw.Init(imgdata.rawdata.raw_image + static_cast<size_t>(imgdata.sizes.top_margin) * imgdata.sizes.raw_width +
                     imgdata.sizes.left_margin,
                 imgdata.sizes.width, imgdata.sizes.height, imgdata.sizes.raw_width, p < 0 ? 0 : p ^ 2);
        CropWindow window;
        window.SetWhole(imgdata.sizes.width, imgdata.sizes.height);
        it.crop.ApplyCrop(window, FrameCrop::BlockSize(method), true);
        // AppendHead prints the output size from this window, so the crop has to be settled first.
        it.crop.window = window;
        AppendHead();
        if (it.infoText)
            it.infoText->AppendN("\r\n", 2);
        // Each colour scales by its daylight multiplier unless white
        // balance is off.
        const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const float* daylight = whiteBalanceOff_ ? ones : imgdata.color.pre_mul;
        if (!it.DecodeRaw(raw, static_cast<int32_t>(imgdata.color.black),
                          static_cast<int32_t>(imgdata.color.maximum), sixteenBit, daylight, imgdata.idata.colors))
            return false;
        if (p < 0)
            it.pattern = -1;
        // DecodeRaw reports a subtracted raw dark through formatCode. It is carried into state_
        // before formatCode is overwritten and before AppendLevels looks at the bit.
        if (it.formatCode == kFormatDecodedRawDark)
            state_ |= 0x80;
        it.formatCode = state_;
        AppendLevels();
        return true;
    }

    // The copy is made without black subtraction, so samples the sensor marked with 0 are still 0
    // for RemoveZeroes.
    if (raw2image_ex(0) != 0)
        return false;
    RemoveZeroes();
    AdjustBlack();
    SaveLevels();
    libraw_colordata_t& C = imgdata.color;
    if (it.raw.rawFlags & (kRawNoCameraWhiteBalance | kRawMonochrome)) {
        whiteBalanceOff_ = true;
        // The multipliers are replaced only after SaveLevels, so the description can still list
        // the real ones as not applied.
        std::fill(C.pre_mul, C.pre_mul + 4, 1.0f);
    }
    // A range of 65535 above black leaves the library's scaling to 16 bits nothing to stretch.
    if (it.raw.rawFlags & kRawNoAutoSaturation)
        C.maximum = C.black + 0xFFFF;
    int32_t t = SubtractRawDark();
    // Mode 1 keeps the black in the picture. Six entries clear the colours and the pattern size;
    // after a dark subtraction they are zero already.
    if (it.raw.BlackLevelMode() == 1 && !(state_ & 0x80)) {
        std::fill(C.cblack, C.cblack + 6, 0u);
        C.black = 0;
    }
    if (t != 0 || it.raw.whiteScale != 1.0) {
        const int32_t black = std::clamp<int32_t>(t + static_cast<int32_t>(C.black), 0, 0xFFFE);
        // The gain narrows the range above black: black 512, maximum 16512 and whiteScale 2 give
        // 16000 / 2 + 512 = 8512. The limits on black and maximum keep the range at 1 or more.
        const double top = (double(C.maximum) - black) / it.raw.whiteScale + black;
        C.black = static_cast<unsigned>(black);
        C.maximum = static_cast<unsigned>(std::max(black + 1, TruncToInt(top)));
    }
    // The library's subtraction works from the per-colour levels, so the common level is added to
    // each.
    for (int c = 0; c < 4; ++c)
        C.cblack[c] += C.black;
    // Taken before Process, which may change filters. A frame without exactly three colours gets
    // no pattern number.
    const int p = PatternOf(imgdata.idata.colors == 3 ? imgdata.idata.filters : 0);
    RepairRawBadPixels(mono);
    it.formatCode = state_;
    it.width = imgdata.sizes.width;
    it.height = imgdata.sizes.height;
    // Superpixel and binning take the samples as they are, before any
    // library processing.
    const int interpolated = method <= -2 ? 256 : Process(method);
    if (method <= -2 ? !Superpixel(-method, sixteenBit) : !CopyOut(sixteenBit, interpolated != 0))
        return false;
    // 0x100 is the same bit as the 256 from Process, so it stands for interpolated colours as well
    // as for monochrome output.
    it.pattern = p < 0 ? -1 : (p | interpolated | (mono ? 0x100 : 0));
    it.channels = mono ? 1 : 3;
    AppendInfo(method);
    return true;
}

// Works on an opened file without unpacking it. AdjustBlack is not run, so the black level printed
// is the library's value as it stands after opening.
void DCLibRaw::Describe()
{
    ImageFileIter& it = *iter_;
    const int p = PatternOf(imgdata.idata.filters);
    CropWindow window;
    window.SetWhole(imgdata.sizes.width, imgdata.sizes.height);
    const int method = it.raw.GetMethod();
    const int parity = it.crop.ApplyCrop(window, method < 0 ? -method : 1, true);
    it.crop.window = window;
    it.cropLeft = it.crop.cropLeft;
    it.cropRight = it.crop.cropRight;
    it.cropTop = it.crop.cropTop;
    it.cropBottom = it.crop.cropBottom;
    it.pattern = p < 0 ? -1 : p ^ parity;
    SaveLevels();
    it.formatCode = state_;
    AppendInfo(method);
}

bool LoadCameraRaw(const char* name, int fd, int32_t frameIndex, bool sixteenBit, ImageFileIter* fileIter)
{
    // The library opens the file by name, so the handle is given up first and not used here again.
    CloseReaderHandle(fd);
    fileIter->SetError(nullptr);
    // A file the library does not take at all is no image file the program
    // knows; one it takes but cannot decode is a damaged or refused RAW file.
    bool opened = false;
    // Declared outside the try block so that the choice of message below still works after a
    // throw.
    try {
        DCLibRaw lr(fileIter);
        opened = lr.Open(name, frameIndex);
        if (opened && lr.unpack() == 0 && lr.Decode(sixteenBit))
            return true;
    } catch (...) {
        // The library's steps report their failures by throwing.
    }
    fileIter->SetError(opened ? kCannotReadRaw : kImageDecodeFailed);
    return false;
}

int ReadCameraRawInfo(const char* name, int fd, ImageFileIter* fileIter)
{
    // Comes before the handle is closed, because CountCameraRawImages closes it itself.
    if (!fileIter)
        return CountCameraRawImages(name, fd);
    CloseReaderHandle(fd);
    try {
        DCLibRaw lr(fileIter);
        if (!lr.Open(name, 0))
            return 0;
        lr.Describe();
        return static_cast<int>(lr.imgdata.idata.raw_count);
    } catch (...) {
        return 0;
    }
}

int CountCameraRawImages(const char* name, int fd)
{
    CloseReaderHandle(fd);
    try {
        LibRaw lr(0);
        if (lr.open_file(name, kMaxBuffered) != 0)
            return 0;
        return static_cast<int>(lr.imgdata.idata.raw_count);
    } catch (...) {
        return 0;
    }
}
