// The flat factor table takes its scale from the smallest live value of the
// flat: near-dead pixels (below a tenth of the median) set no scale and keep
// the frame's value, as a dead pixel of 0 does.
#include "calib/CorrIter.h"

#include "MasterImages.h"
#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/dRGB16Pixel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

struct DeadCase {
    const char* name;
    uint16_t level; // the flat everywhere else
    uint16_t dead;  // the one pixel at (3, 2)
    bool isDead;    // below a tenth of the median
};

class FlatFactorTable : public ::testing::TestWithParam<DeadCase> {};

// The frame corrected by the flat with that pixel equals the frame corrected
// by the flat without it, apart from that pixel.
TEST_P(FlatFactorTable, NearDeadPixelSetsNoScale)
{
    const DeadCase& c = GetParam();
    Arry flat = GreyImage(8, 6, c.level);
    const Arry clean = GreyImage(8, 6, c.level);
    PutPixel(flat, 3, 2, dRGB16Pixel(c.dead, c.dead, c.dead));
    std::vector<float> table, cleanTable;
    BuildFlatFactorTable(flat, table);
    BuildFlatFactorTable(clean, cleanTable);
    if (!c.isDead) {
        // A live value sets the scale.
        EXPECT_EQ(table[c.level], float(c.dead) / float(c.level));
        return;
    }
    for (uint32_t v = 1000; v < 65536; v += 997)
        ASSERT_EQ(table[v], cleanTable[v]) << v;
    EXPECT_EQ(table[c.dead], 1.0f);

    const Arry frame = MasterImage(8, 6, [](int x, int y) {
        const uint16_t v = uint16_t(12000 + 150 * x + 90 * y);
        return dRGB16Pixel(v, uint16_t(v / 2), uint16_t(v / 3));
    });
    auto corrected = [&](const Arry& f, const std::vector<float>& t) {
        Arry out;
        out.InitCopy(frame, frame.ElemType(), 0);
        CorrIter it;
        it.SetFrame(1, &f, nullptr);
        it.SetFlatTable(t.data());
        it.SetMode(2);
        Arr2DIter wi;
        wi.Init(&out);
        do
            it.Apply(reinterpret_cast<double*>(wi.Ptr()));
        while (wi.Step());
        return out;
    };
    const Arry a = corrected(flat, table), b = corrected(clean, cleanTable);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            if (x == 3 && y == 2)
                continue;
            ASSERT_EQ(PixelAt(a, x, y).Bits(), PixelAt(b, x, y).Bits()) << x << "," << y;
        }
    // The dead pixel keeps the frame's value.
    EXPECT_EQ(PixelAt(a, 3, 2).Bits(), PixelAt(frame, 3, 2).Bits());
}

const DeadCase kDead[] = {
    {"ValueOne", 30000, 1, true},
    {"JustBelowTheFraction", 30000, 2999, true},
    {"AtTheFractionIsLive", 30000, 3000, false},
};

INSTANTIATE_TEST_SUITE_P(Table, FlatFactorTable, ::testing::ValuesIn(kDead),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

}  // namespace ORV_UNITY_ID
