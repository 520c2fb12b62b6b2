// The fit window's curve styles in section "Fit": defaults on a fresh store
// and a changed style, labels included, read back as written.
#include "fit/win/FitSettings.h"

#include <gtest/gtest.h>

#include "data/CurveLayout.h"
#include "diagram/Curve.h"
#include "settings/ProfileSection.h"
#include "settings/RegistryStore.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Gives each slot its own Curve, since the reader and the tests work through these pointers.
FitStyleCurves FreshCurves()
{
    FitStyleCurves c;
    for (auto& p : c)
        p = std::make_unique<Curve>(2);
    return c;
}

}  // namespace

// Nothing is written to the store before the read, so the values checked are the ones the reader
// falls back to.
TEST(FitSettings, FreshStoreGivesTheDefaultStyles)
{
    RegistryStore store(TestTempPath("FitDefaults.reg"), RegistryStore::Root::CurrentUser);
    ProfileSection section(store, "Software\\Morwent\\Orvanex", kFitSection);
    FitStyleCurves curves = FreshCurves();
    ReadFitCurveStyles(section, curves);
    struct Expected {
        int color, symbol, style, density;
    };
    // Colours run 1, 2, 3 with the index. Only curve 0 has symbol 4 and a negative density, and
    // only curve 2 a positive pattern; what all three share is checked as constants in the loop.
    const Expected expected[3] = {{1, 4, -4444, -33}, {2, 0, -4444, 33}, {3, 0, 4444, 33}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Curve& c = *curves[static_cast<size_t>(i)];
        EXPECT_EQ(c.style.colorNumber, expected[i].color);
        EXPECT_EQ(c.style.symbol, expected[i].symbol);
        EXPECT_EQ(c.style.symbolSize, 70);
        EXPECT_EQ(c.line.pattern, expected[i].style);
        EXPECT_EQ(c.line.density, expected[i].density);
        EXPECT_EQ(c.line.connection, 0);
        EXPECT_EQ(c.GetDataLabelParams(), nullptr);
    }
}

// The values set on curve 1 differ from its defaults, for example colour 7 instead of 2 and
// density 50 instead of 33, so a reader that merely returned defaults would fail.
TEST(FitSettings, AChangedStyleWithLabelsRoundTrips)
{
    const std::string path = TestTempPath("FitRoundTrip.reg");
    {
        RegistryStore store(path, RegistryStore::Root::CurrentUser);
        ProfileSection section(store, "Software\\Morwent\\Orvanex", kFitSection);
        FitStyleCurves curves = FreshCurves();
        // Fills all three curves with their defaults first, because the whole array is written
        // back below, including the two left unchanged.
        ReadFitCurveStyles(section, curves);
        Curve& model = *curves[1];
        model.style.colorNumber = 7;
        model.line.pattern = 1111;
        model.line.density = 50;
        model.line.connection = 2;
        DataLabelParams p = GetDefaultDataLabelParams();
        p.interval = 5;
        p.size = 120;
        p.alignment = 0x21;
        p.angle = 90;
        p.SetFormat(" %.3g");
        model.SetDataLabelParams(p);
        WriteFitCurveStyles(section, curves);
        // The second store reads from the same path, so the values must be flushed before this
        // block ends and its store goes away.
        ASSERT_TRUE(section.Flush());
    }
    RegistryStore store(path, RegistryStore::Root::CurrentUser);
    ASSERT_TRUE(store.Load());
    ProfileSection section(store, "Software\\Morwent\\Orvanex", kFitSection);
    FitStyleCurves back = FreshCurves();
    ReadFitCurveStyles(section, back);
    const Curve& model = *back[1];
    EXPECT_EQ(model.style.colorNumber, 7);
    EXPECT_EQ(model.line.pattern, 1111);
    EXPECT_EQ(model.line.density, 50);
    EXPECT_EQ(model.line.connection, 2);
    const DataLabelParams* p = model.GetDataLabelParams();
    // Stops the test here if the labels were lost, since the checks below dereference p.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->interval, 5);
    EXPECT_EQ(p->size, 120);
    EXPECT_EQ(p->alignment, 0x21);
    EXPECT_EQ(p->angle, 90);
    EXPECT_EQ(p->format, " %.3g");
    // The curves without labels keep none.
    EXPECT_EQ(back[0]->GetDataLabelParams(), nullptr);
    // Colour 3 is this curve's default, so the change to curve 1 did not spill over.
    EXPECT_EQ(back[2]->style.colorNumber, 3);
}

}  // namespace ORV_UNITY_ID
