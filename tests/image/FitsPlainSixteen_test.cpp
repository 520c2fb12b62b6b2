// Plain unsigned 16-bit FITS data (BITPIX 16, BZERO 32768), which cameras
// write and the stack reads most: the reader's own sign flip on all cores
// gives what CFITSIO's conversion gives, for every sample value, every plane
// and frame of a cube, with a BLANK key, from a gzipped file (not read from
// the disk directly), and where a scale leaves the conversion to CFITSIO.
#include "image/FitsFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "image/ImageFileTestUtil.h"
#include "image/ImageFrame.h"

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;

struct PlainCase {
    const char* name;
    int planes;      // 1 grey, 3 RGB
    int frames;      // cube depth in frames
    double bzero;    // 32768 takes the flip; else CFITSIO converts
    double bscale;
    bool blank;      // a BLANK key (null pixels are not checked)
    bool gzip = false; // the whole file gzipped: CFITSIO unpacks it into memory
};

void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }

constexpr long kWidth = 517, kHeight = 263; // more samples than one core takes

// Raw signed samples: every 16-bit pattern appears, in an order that does
// not follow the rows.
std::vector<int16_t> RawSamples(size_t n)
{
    std::vector<int16_t> raw(n);
    for (size_t i = 0; i < n; ++i)
        raw[i] = static_cast<int16_t>(static_cast<uint16_t>(i * 40503u + (i >> 16)));
    return raw;
}

// Writes the raw samples unscaled under the case's keys.
void WritePlain(const std::string& path, const PlainCase& c, const std::vector<int16_t>& raw)
{
    ::unlink(path.c_str());
    fitsfile* f = nullptr;
    int status = 0;
    // A name ending in .gz makes CFITSIO gzip the file as it closes it.
    ASSERT_EQ(c.gzip ? fits_create_file(&f, path.c_str(), &status) : fits_create_diskfile(&f, path.c_str(), &status),
              0);
    long axes[3] = {kWidth, kHeight, long(c.planes) * c.frames};
    fits_create_img(f, SHORT_IMG, axes[2] > 1 ? 3 : 2, axes, &status);
    double zero = c.bzero, scale = c.bscale;
    fits_update_key(f, TDOUBLE, "BZERO", &zero, nullptr, &status);
    fits_update_key(f, TDOUBLE, "BSCALE", &scale, nullptr, &status);
    if (c.blank) {
        long blank = raw[5];
        fits_update_key(f, TLONG, "BLANK", &blank, nullptr, &status);
    }
    fits_set_bscale(f, 1.0, 0.0, &status);
    fits_write_img(f, TSHORT, 1, LONGLONG(raw.size()), const_cast<int16_t*>(raw.data()), &status);
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);
}

// What CFITSIO itself gives for the samples of the file, read as unsigned.
std::vector<uint16_t> CfitsioSamples(const std::string& path, size_t n)
{
    std::vector<uint16_t> out(n);
    fitsfile* f = nullptr;
    int status = 0, anyNull = 0;
    uint16_t nullValue = 0;
    fits_open_diskfile(&f, path.c_str(), READONLY, &status);
    fits_read_img(f, TUSHORT, 1, LONGLONG(n), &nullValue, out.data(), &anyNull, &status);
    fits_close_file(f, &status);
    EXPECT_EQ(status, 0);
    return out;
}

class FitsPlainSixteen : public ::testing::TestWithParam<PlainCase> {};

TEST_P(FitsPlainSixteen, SamplesAsCfitsioConvertsThem)
{
    const PlainCase& c = GetParam();
    const size_t plane = size_t(kWidth) * kHeight;
    const size_t n = plane * size_t(c.planes) * size_t(c.frames);
    const std::vector<int16_t> raw = RawSamples(n);
    const std::string path = TestTempPath(std::string("plain_") + c.name + (c.gzip ? ".fits.gz" : ".fits"));
    WritePlain(path, c, raw);
    const std::vector<uint16_t> expected = CfitsioSamples(path, n);

    FitsFile file;
    ASSERT_EQ(file.Open(path.c_str()), c.frames);
    for (int k = 0; k < c.frames; ++k) {
        ImageFrame frame;
        ASSERT_TRUE(file.ReadFrame(k, true, frame)) << frame.errorText;
        int mismatches = 0;
        for (long y = 0; y < kHeight; ++y)
            for (long x = 0; x < kWidth; ++x) {
                const dRGB16Pixel p = PixelAt(frame.array, int32_t(x), int32_t(y));
                const uint16_t got[3] = {uint16_t(p.Red()), uint16_t(p.Green()), uint16_t(p.Blue())};
                for (int ch = 0; ch < 3; ++ch) {
                    const size_t at = (size_t(k) * size_t(c.planes) + size_t(c.planes == 3 ? ch : 0)) * plane +
                                      size_t(y) * size_t(kWidth) + size_t(x);
                    mismatches += got[ch] != expected[at];
                }
                mismatches += p.Fourth() != dRGB16Pixel::kTag;
            }
        EXPECT_EQ(mismatches, 0) << "frame " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, FitsPlainSixteen,
                         ::testing::Values(PlainCase{"grey", 1, 1, 32768.0, 1.0, false},
                                           PlainCase{"rgb", 3, 1, 32768.0, 1.0, false},
                                           PlainCase{"rgbcube", 3, 3, 32768.0, 1.0, false},
                                           PlainCase{"blank", 1, 1, 32768.0, 1.0, true},
                                           PlainCase{"scaled", 1, 1, 32768.0, 0.5, false},
                                           PlainCase{"gzipped", 3, 1, 32768.0, 1.0, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

}  // namespace ORV_UNITY_ID
