// The description text of a camera RAW file: camera, exposure, sizes,
// decoding, pattern, levels, multipliers, matrix, gains, bad pixels and
// crop, then the decoder's own metadata text; also the format fields.
#include "image/DCLibRaw.h"

#include "base/NewStr.h"
#include "image/BadPixelMap.h"
#include "image/ImageFileIter.h"
#include "image/RawDark.h"

#include <cstring>
#include <ctime>
#include <string>

namespace {

void Append(NewStr& s, const char* text)
{
    s.AppendN(text, static_cast<int>(std::strlen(text)));
}

// Counts shifts until nothing is left: 16383 gives 14 and 0 gives 0. The unsigned copy makes the
// loop end for negative values too, with 32.
int SignificantBits(int32_t v)
{
    int bits = 0;
    for (uint32_t u = static_cast<uint32_t>(v); u != 0; u >>= 1)
        ++bits;
    return bits;
}

// Indexed by method 0 to 3, with the last entry for higher ones. That entry is written in pieces
// because two question marks followed by a minus form a trigraph, which older C++ rules turn into
// a tilde.
const char* const kMethodNames[5] = {"Bilinear ", "VNG-", "PPG-", "AHD-", "?" "?" "?-"};

} // namespace

void DCLibRaw::AppendHead()
{
    ImageFileIter& it = *iter_;
    it.channels = (it.raw.rawFlags & kRawMonochrome) ? 1 : imgdata.idata.colors;
    // SaveLevels has to run first, since the bit depth comes from the saved white level: 16383
    // gives 14 bits. The format fields are set even when no text is wanted.
    it.bits = SignificantBits(savedMaximum_);
    it.width = imgdata.sizes.width;
    it.height = imgdata.sizes.height;
    if (!it.infoText)
        return;
    NewStr& s = *it.infoText;
    const libraw_imgother_t& O = imgdata.other;
    if (O.timestamp != 0) {
        char when[64];
        const time_t stamp = O.timestamp;
        struct tm local;
        if (localtime_r(&stamp, &local) && asctime_r(&local, when)) {
            std::string line = std::string("Timestamp: ") + when + "\n";
            // asctime_r already ends its text with a newline, so the line now ends in two; the
            // first of them becomes the carriage return.
            line[line.size() - 2] = '\r';
            Append(s, line.c_str());
        }
    }
    s.AppendFormatStr("Camera: %s", imgdata.idata.make);
    s.AppendFormatStr(" %s\r\n", imgdata.idata.model);
    if (O.artist[0])
        s.AppendFormatStr("Owner: %s\r\n", O.artist);
    if (const unsigned dng = imgdata.idata.dng_version) {
        Append(s, "DNG Version: ");
        // The version is packed one number to a byte, highest first: 0x01040000 prints as 1.4.0.0.
        for (int byte = 3; byte >= 1; --byte)
            s.AppendFormatInt("%d.", (dng >> (8 * byte)) & 0xFF);
        s.AppendFormatInt("%d\r\n", dng & 0xFF);
    }
    if (temperature_ != kNoTemperature)
        s.AppendFormatInt("Camera Temperature: %d \xC2\xB0" "C\r\n", temperature_);
    if (O.iso_speed != 0)
        s.AppendFormatInt("ISO speed: %d\r\n", static_cast<int>(O.iso_speed));
    // Times below one second print as a fraction: 0.004 gives 1/250.0.
    if (O.shutter > 0 && O.shutter < 1)
        s.AppendFormatDbl("Shutter: 1/%0.1f sec\r\n", 1.0 / O.shutter);
    else if (O.shutter != 0)
        s.AppendFormatDbl("Shutter: %0.1f sec\r\n", O.shutter);
    if (O.aperture != 0)
        s.AppendFormatDbl("Aperture: f/%0.1f\r\n", O.aperture);
    if (O.focal_len > 0)
        s.AppendFormatDbl("Focal length: %0.1f mm\r\n", O.focal_len);
    s.AppendFormatStr("Embedded ICC profile: %s\r\n", imgdata.color.profile ? "yes" : "no");
    s.AppendFormatInt("Number of raw images: %d\r\n", static_cast<int>(imgdata.idata.raw_count));
    if (imgdata.sizes.pixel_aspect != 1.0)
        s.AppendFormatDbl("Pixel Aspect Ratio: %0.6f\r\n", imgdata.sizes.pixel_aspect);
    if (imgdata.thumbnail.twidth != 0 && imgdata.thumbnail.theight != 0) {
        s.AppendFormatInt("Thumb size:  %d", imgdata.thumbnail.twidth);
        s.AppendFormatInt(" x %d\r\n", imgdata.thumbnail.theight);
    }
    s.AppendFormatInt("Image size:  %d", imgdata.sizes.width);
    s.AppendFormatInt(" x %d", imgdata.sizes.height);
    const CropWindow& w = it.crop.window;
    // The output size is printed only when a window has been set and differs from the frame.
    if (w.Width() != 0 && (w.Width() != imgdata.sizes.width || w.Height() != imgdata.sizes.height)) {
        s.AppendFormatInt(",   Output size:  %4d", w.Width());
        s.AppendFormatInt(" x %d", w.Height());
    }
}

void DCLibRaw::AppendDecoding(int method)
{
    NewStr& s = *iter_->infoText;
    s.AppendFormatInt("\r\nRaw colors: %d", imgdata.idata.colors);
    // Method -1 keeps the mosaic, so there is no decoding to name.
    if (method == -1)
        return;
    Append(s, "  -  Decoding: ");
    const uint16_t choice = iter_->raw.decodeChoice;
    if (method < 0) {
        s.AppendFormatInt("%d", -method);
        // The size is printed twice to form the name: method -4 gives 4x4 Superpixel.
        s.AppendFormatInt((iter_->raw.rawFlags & kRawMonochrome) ? "x%d Binning" : "x%d Superpixel", -method);
        if (choice >= 128)
            Append(s, ", Max-Filter 1");
        // The bits from 7 up hold the count: a choice of 384 gives 384 >> 7 = 3, and 128 alone
        // gives 1, which is not printed.
        if (choice >= 256)
            s.AppendFormatInt(" aus %d", choice >> 7);
    } else {
        Append(s, kMethodNames[method < 4 ? method : 4]);
        Append(s, "Interpolation");
    }
}

void DCLibRaw::AppendLevels()
{
    ImageFileIter& it = *iter_;
    if (!it.infoText)
        return;
    NewStr& s = *it.infoText;
    const bool mono = (it.raw.rawFlags & kRawMonochrome) != 0;
    // The new text starts with a line break in either case. When the existing text already ends
    // with one, the first two characters are skipped at the end, which avoids an empty line.
    const bool afterLineEnd = s.Length() >= 2 && std::strcmp(s.Text() + s.Length() - 2, "\r\n") == 0;
    NewStr t;
    if (savedFilters_ != 0) {
        Append(t, "\r\nFilter pattern: ");
        if (mono) {
            Append(t, "\r\nNone");
        } else {
            // fcol works from idata.filters, which the interpolation may have changed, so the
            // saved pattern is put back before the letters are looked up.
            imgdata.idata.filters = savedFilters_;
            // Finds the smallest repeat to print. Each row takes four bits, so differing halves of
            // the word mean 8 rows and differing bytes 4. 0xB4B4B4B4 repeats every 2 rows and
            // prints as RG/GB when cdesc is RGBG.
            int rows = 2, cols = 2;
            if (savedFilters_ == 1)
                rows = cols = 16;
            else if (savedFilters_ == 9)
                rows = cols = 6;
            else if ((savedFilters_ >> 16) != (savedFilters_ & 0xFFFF))
                rows = 8;
            else if ((savedFilters_ & 0xFF) != ((savedFilters_ >> 8) & 0xFF))
                rows = 4;
            for (int r = 0; r < rows; ++r) {
                if (r > 0)
                    Append(t, "/");
                for (int c = 0; c < cols; ++c) {
                    const char letter[2] = {imgdata.idata.cdesc[fcol(r, c) & 3], 0};
                    Append(t, letter);
                }
            }
        }
    }
    t.AppendFormatInt("\r\nRaw Black level: %d", savedBlack_);
    // The applied level is the dark's own after a raw dark, 0 in mode 1 and the saved level
    // otherwise; the note appears only when it differs from the saved one.
    int32_t applied = savedBlack_;
    if (state_ & 0x80)
        applied = it.rawDark ? it.rawDark->AppliedBlack() : 0;
    else if (it.raw.BlackLevelMode() == 1)
        applied = 0;
    if (applied != 0 && applied != savedBlack_)
        t.AppendFormatInt(" (%d applied)", applied);
    else if (applied == 0 && savedBlack_ != 0)
        Append(t, " (not applied)");
    t.AppendFormatInt(", Raw White level: %d", savedMaximum_);
    if (it.raw.rawFlags & kRawNoAutoSaturation)
        Append(t, " (not applied)");
    // The gain starts a line of its own unless a zero offset was printed, which it then follows
    // after a comma.
    const char* sep = "\r\n";
    if (it.raw.blackOffset != 0) {
        Append(t, "\r\n");
        t.AppendFormatInt("Zero Offset: %d", static_cast<int>(it.raw.blackOffset));
        sep = ", ";
    }
    if (it.raw.whiteScale != 1.0) {
        Append(t, sep);
        t.AppendFormatDbl("Raw Gain: %.3g", it.raw.whiteScale);
    }
    if (mono) {
        Append(t, "\r\nMonochromatic Decoding");
    } else {
        Append(t, "\r\nDaylight multipliers:");
        const int n = imgdata.params.four_color_rgb ? 4 : 3;
        for (int c = 0; c < n; ++c)
            t.AppendFormatDbl(" %f", savedDaylight_[c]);
        if (whiteBalanceOff_)
            Append(t, " (not applied)");
        if (imgdata.color.cam_mul[0] > 0) {
            Append(t, "\r\nCamera multipliers:");
            for (int c = 0; c < 4; ++c)
                t.AppendFormatDbl(" %.4g", imgdata.color.cam_mul[c]);
            Append(t, " (not applied)");
        }
        Append(t, matrixApplied_ ? "\r\nRGB-Matrix:" : "\r\nRGB-Matrix (not applied):");
        for (int j = 0; j < 3; ++j) {
            // The matrix is printed transposed: each line holds one camera colour's share in the
            // three output colours. The fourth camera colour is left out.
            t.AppendFormatDbl("\r\n  % 1.4f", savedMatrix_[0][j]);
            t.AppendFormatDbl(", % 1.4f", savedMatrix_[1][j]);
            t.AppendFormatDbl(", % 1.4f", savedMatrix_[2][j]);
        }
    }
    Append(t, "\r\nTotal Color Gain:");
    for (int c = 0; c < 3; ++c)
        t.AppendFormatDbl("  %.4g", it.wbMul[c]);
    if (it.crop.badPixelMap) {
        BadPixelCursor cursor(*it.crop.badPixelMap);
        if (cursor.Count() != 0)
            t.AppendFormatInt("\r\nBad pixels interpolated: %d", static_cast<int>(cursor.Count()));
        const CropMargins m = cursor.GetCrop();
        // The margins asked for decide whether the line appears, but the numbers come from the
        // window, which may be wider after the minimum size was enforced. With width 4000 and x1 =
        // 3990 the right value is 10.
        if (m.left || m.right || m.top || m.bottom) {
            const CropWindow& w = it.crop.window;
            t.AppendFormatInt("\r\nCrop (Lft, Rgt, Top, Btm): %d, ", w.x0);
            t.AppendFormatInt("%d, ", imgdata.sizes.width - w.x1);
            t.AppendFormatInt("%d, ", w.y0);
            t.AppendFormatInt("%d", imgdata.sizes.height - w.y1);
        }
    }
    Append(t, "\r\n");
    if (const char* meta = libraw_internal_data.internal_data.meta_data)
        Append(t, meta);
    if (t.Text())
        Append(s, t.Text() + (afterLineEnd ? 2 : 0));
}

// AppendHead runs without a text too because it sets the format fields, while AppendDecoding uses
// infoText unchecked and needs the test. Decode's direct route calls the head and the levels
// itself, one on each side of DecodeRaw.
void DCLibRaw::AppendInfo(int method)
{
    AppendHead();
    if (iter_->infoText)
        AppendDecoding(method);
    AppendLevels();
}
