// Bad pixels of camera RAW files are repaired on the raw samples, from
// neighbours of their own colour, before the colours are interpolated: a
// listed hot pixel in a flat field leaves no trace, whatever the method.
#include "image/DCLibRaw.h"

#include "DngFixture.h"
#include "base/Arry.h"
#include "image/BadPixelMap.h"
#include "image/ImageFileIter.h"
#include "image/dRGB16Pixel.h"

#include <gtest/gtest.h>

#include <string>

namespace ORV_UNITY_ID {

namespace {

using namespace dngtest;

struct RepairCase {
    const char* name;
    uint16_t choice;
    int hotX, hotY; // in file rows, top row 0
};

void PrintTo(const RepairCase& c, std::ostream* os)
{
    *os << c.name;
}

class CameraRawRepair : public ::testing::TestWithParam<RepairCase> {};

TEST_P(CameraRawRepair, ListedPixelLeavesNoHalo)
{
    const RepairCase& c = GetParam();
    OpenedDng f(c.name, kRggb, c.choice);
    std::fill(f.dng.s.begin(), f.dng.s.end(), uint16_t(8000));
    f.dng.At(c.hotX, c.hotY) = 16000;
    ASSERT_TRUE(WriteDng(f.path, f.dng));
    Arry map;
    BadPixelCursor(map).Build({BadPixel{int16_t(c.hotX), int16_t(c.hotY), 7}}, nullptr, map);
    f.it.SetBadPixelMap(&map);
    ASSERT_TRUE(f.Open()) << f.it.ErrorText();
    ASSERT_EQ(f.it.Columns(), 24u);
    ASSERT_EQ(f.it.Rows(), 22u);
    const dRGB16Pixel far = Pixel(f.it, 2, 2);
    ASSERT_GT(far.Red(), 0);
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 24; ++x) {
            const dRGB16Pixel p = Pixel(f.it, x, y);
            ASSERT_EQ(p.Red(), far.Red()) << x << "," << y;
            ASSERT_EQ(p.Green(), far.Green()) << x << "," << y;
            ASSERT_EQ(p.Blue(), far.Blue()) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Table, CameraRawRepair,
                         ::testing::Values(RepairCase{"BilinearRed", 2, 10, 10}, RepairCase{"BilinearGreen", 2, 11, 10},
                                           RepairCase{"VngBlue", 3, 11, 11}, RepairCase{"AhdGreen", 5, 10, 11}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

}  // namespace ORV_UNITY_ID
