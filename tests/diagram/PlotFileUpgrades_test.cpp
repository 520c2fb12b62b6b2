// Plot records of older versions read back as current ones: axis steps and
// intermediate ticks, side flags and indices, diagram settings by version,
// curve fields by version, and pages of versions 0 to 2.
#include "diagram/PlotFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/LeBytes.h"
#include "data/XdfEntryType.h"
#include "data/XtdMemFile.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"
#include "support/DiagramFixtures.h"
#include "support/PlotPageFixtures.h"

namespace ORV_UNITY_ID {

namespace {

using plot_fixture::Finished;

// A stream of one axis block, read back with or without a hint.
Axis ReadBackAxis(const Axis& a, uint16_t key, const AxisHint* hint)
{
    XtdMemFile f;
    f.InitForWriting(0, "");
    uint8_t block[Axis::kSize];
    WriteRecord(a, block);
    EXPECT_EQ(f.WriteBlock(XdfAxis, block, Axis::kSize, key), nullptr);
    const std::vector<uint8_t> bytes = Finished(f);
    XtdMemFile in;
    EXPECT_EQ(in.AttachForeign(bytes.data(), bytes.size()), nullptr);
    Axis back(nullptr);
    EXPECT_EQ(ReadAxis(in, 0, back, hint), nullptr);
    return back;
}

std::unique_ptr<Diagram> ReadBackDiagram(const Diagram& d)
{
    XtdMemFile f;
    f.InitForWriting(0, "");
    EXPECT_EQ(WriteDiagram(f, d, PlotFile::kPageDiagramKey, "Alt"), nullptr);
    const std::vector<uint8_t> bytes = Finished(f);
    XtdMemFile in;
    EXPECT_EQ(in.AttachForeign(bytes.data(), bytes.size()), nullptr);
    auto back = std::make_unique<Diagram>();
    EXPECT_EQ(ReadDiagram(in, 0, *back, PlotFile::kEverything, nullptr, false), nullptr);
    return back;
}

// A page record built from a head whose bytes the case adjusts.
void ReadBackPage(PlotPageHead& h, void (*patch)(uint8_t*), DiagWindow& w)
{
    uint8_t head[PlotPageHead::kSize];
    WriteRecord(h, head);
    if (patch)
        patch(head);
    std::vector<uint32_t> palette(16);
    for (int i = 0; i < 16; ++i)
        palette[size_t(i)] = 0x010101u * uint32_t(i);
    XtdMemFile f;
    f.InitForWriting(0, "");
    EXPECT_EQ(WritePageRaw(f, head, palette.data(), 16, PlotFile::kPageKey), nullptr);
    const std::vector<uint8_t> bytes = Finished(f);
    XtdMemFile in;
    EXPECT_EQ(in.AttachForeign(bytes.data(), bytes.size()), nullptr);
    PlotPageCounts counts;
    EXPECT_EQ(ReadPage(in, 0, w.Page(), counts), nullptr);
}

}  // namespace

TEST(PlotFileUpgrades, VersionOneAxisMultipliesItsStepByTheIntermediateTicks)
{
    Axis a(nullptr);
    a.scale.step = 0.1;
    a.scale.intermediate = 5;
    a.version = 1;
    a.type = AT_Log;
    const Axis back = ReadBackAxis(a, 2 * 4096 + 1, nullptr);
    EXPECT_DOUBLE_EQ(back.scale.step, 0.5);
    EXPECT_EQ(back.scale.intermediate, 4);
    EXPECT_EQ(back.scale.logSubdivision, -2);
    EXPECT_EQ(back.version, 3);
    EXPECT_EQ(back.placement.axisIndex, 1);
    EXPECT_EQ(back.placement.diagType, DT_2D);

    // Current records keep their step; the key gives index and type.
    a.version = 3;
    const Axis now = ReadBackAxis(a, 4 * 4096 + 5, nullptr);
    EXPECT_DOUBLE_EQ(now.scale.step, 0.1);
    EXPECT_EQ(now.scale.intermediate, 5);
    EXPECT_EQ(now.placement.axisIndex, 5);
    EXPECT_EQ(now.placement.diagType, DT_Contour);
}

TEST(PlotFileUpgrades, VersionZeroAxisGuessesItsDiagramFromItsDirection)
{
    struct Case {
        double direction;
        const char* name;
        uint16_t key;
        int32_t index;
        int16_t type;
    };
    const Case cases[] = {
        {0, "X1-Achse", 3, 3, DT_3D},           // horizontal slot 3: 3D
        {0, "X1-Achse", 2, 2 / 2 * 3 + 0, DT_2D},   // other horizontal slots: 2D, old index
        {0, "X1-Achse", 6, 9, DT_2D},            // 0 and 6 without side-2 values: 2D
        {1.570796326794, "Rechte Achse", 3, 4, DT_2D},
        {1.570796326794, "Y1-Achse", 1, 1, DT_2D},
        {1.570796326794, "Z1-Achse", 1, 1, DT_3D},
        {1.5707963267948966, "Y1-Achse", 1, 1, DT_3D},   // not the stored constant
        {0.7, "Y1-Achse", 1, 1, DT_3D},
    };
    for (const Case& k : cases) {
        Axis a(nullptr);
        a.angles[0] = k.direction;
        a.SetName(k.name);
        a.version = 0;
        const Axis back = ReadBackAxis(a, k.key, nullptr);
        EXPECT_EQ(back.placement.axisIndex, k.index) << k.name << " " << k.key;
        EXPECT_EQ(back.placement.diagType, k.type) << k.name << " " << k.key;
    }
    // A hint decides for records before version 3.
    Axis a(nullptr);
    a.version = 2;
    const AxisHint hint{7, DT_Contour};
    const Axis back = ReadBackAxis(a, 2 * 4096, &hint);
    EXPECT_EQ(back.placement.axisIndex, 7);
    EXPECT_EQ(back.placement.diagType, DT_Contour);
}

TEST(PlotFileUpgrades, VersionTwoAxisTakesLabelSidesFromItsTicks)
{
    Axis a(nullptr);
    a.version = 2;
    a.labelStyle.sideFlags = 0x8032;   // ticks on side 2, labels on side 2, upper bits
    a.sidesMark = 0;
    const Axis back = ReadBackAxis(a, 2 * 4096, nullptr);
    EXPECT_EQ(back.labelStyle.sideFlags, 0x22);
    EXPECT_EQ(back.sidesMark, 0);

    // A contour X axis also gets bits 0 and 2 from bits 1 and 3.
    a.labelStyle.sideFlags = 0x000A;
    a.sidesMark = 1;
    const Axis contour = ReadBackAxis(a, 4 * 4096 + 3, nullptr);
    EXPECT_EQ(contour.labelStyle.sideFlags, 0x000F);
}

TEST(PlotFileUpgrades, DiagramSettingsByVersion)
{
    struct Case {
        uint16_t version;
        uint16_t readVersion;
        bool colorsNone;
        uint16_t legendFontSize;
    };
    const Case cases[] = {
        {5, 6, true, 77},
        {6, 6, false, 77},
        {9, 9, false, 77},
        {12, 9, false, 77},
        {4, 6, true, 100},
    };
    for (const Case& k : cases) {
        Diagram d(DT_2D);
        AddPlainAxes(d, 2);
        d.s.version = k.version;
        d.s.legendBackground = d.s.backgroundColor = d.s.dataAreaColor = 0x102030;
        d.s.legendFontSize = 77;
        d.s.arrowSize = 12;
        const auto back = ReadBackDiagram(d);
        EXPECT_EQ(back->s.version, k.readVersion) << k.version;
        const uint32_t color = k.colorsNone ? kDiagNoColor : 0x102030;
        EXPECT_EQ(back->s.legendBackground, color) << k.version;
        EXPECT_EQ(back->s.backgroundColor, color) << k.version;
        EXPECT_EQ(back->s.dataAreaColor, color) << k.version;
        EXPECT_EQ(back->s.legendFontSize, k.legendFontSize) << k.version;
        // Versions 7 and below (but 6) lose everything from the arrow size on.
        EXPECT_EQ(back->s.arrowSize, k.version <= 7 && k.version != 6 ? 0 : 12) << k.version;
    }
}

TEST(PlotFileUpgrades, OldDiagramsConvertAxisIndicesLinksAndFrames)
{
    // A version-3 2D diagram stored its axes as group x 2 + direction and
    // links in that numbering; a margin of 0 or less is negated.
    Diagram d(DT_2D);
    AddPlainAxes(d, 2);
    AxisSpec axisDef;
    axisDef.Init(1, 1);
    d.AddAxis(axisDef);
    d.GetAxisSlot(4)->link = 3;   // old index 2: group 1's X axis
    d.s.version = 3;
    d.s.frameMargin = -40;
    d.s.frameDrawn = 1;
    XtdMemFile f;
    f.InitForWriting(0, "");
    ASSERT_EQ(WriteDiagram(f, d, PlotFile::kPageDiagramKey, "Alt"), nullptr);
    std::vector<uint8_t> bytes = Finished(f);
    // Rewrite the keys into the old numbering: index 4 (group 1, Y) was 3.
    XtdMemFile in;
    ASSERT_EQ(in.AttachForeign(bytes.data(), bytes.size()), nullptr);
    EXPECT_EQ(in.GetEntryKey(2, XdfAxis), 2 * 4096 + 4);
    in.SetCursor(static_cast<uint32_t>(in.FindEntry(2, XdfAxis)));
    // The directory lives in the header: entry bytes {type, key, offset}.
    const uint32_t entry = in.Cursor();
    PutU16LE(&bytes[120 + 8 * entry + 2], 2 * 4096 + 3);
    XtdMemFile old;
    ASSERT_EQ(old.AttachForeign(bytes.data(), bytes.size()), nullptr);
    Diagram back;
    ASSERT_EQ(ReadDiagram(old, 0, back, PlotFile::kEverything, nullptr, false), nullptr);
    ASSERT_NE(back.GetAxisSlot(4), nullptr);
    EXPECT_EQ(back.GetAxisSlot(4)->link, 4);   // 3 x (2 div 2) + (2 mod 2) + 1
    EXPECT_EQ(back.s.frameMargin, 40);
    EXPECT_EQ(back.s.frameDrawn, 0);
    EXPECT_EQ(back.s.maxContourLines, 250);
    // Old blocks keep their palette colours until their first output.
    EXPECT_EQ(back.s.version, 6);
    EXPECT_EQ(back.GetAxisSlot(0)->labelStyle.roundingError, 4);
}

TEST(PlotFileUpgrades, CurveFieldsByVersion)
{
    struct Case {
        uint16_t version;
        uint16_t readVersion;
        int16_t maxSlope;
        int16_t saturation;
        double section;
    };
    const Case cases[] = {
        {0, 5, 9000, 70, 0.5},   {1, 6, 9000, 70, 0.5},  {3, 6, 9000, 70, 0.9},
        {4, 6, 9000, 10, 0.9},   {5, 5, 9000, 10, 0.9},  {6, 6, 9000, 10, 0.9},
        {9, 12, 9000, 10, 0.9},  {11, 12, 9000, 10, 0.9}, {12, 12, 0, 10, 0.9},
    };
    for (const Case& k : cases) {
        Diagram d(DT_2D);
        Curve* c = d.AddCurve(ValuesArry({1, 2}).release(), ValuesArry({3, 4}).release(), nullptr, 1, true, false);
        c->version = k.version;
        c->style.maxSlope = 0;
        c->colors.saturation = 10;
        c->colorRef.steps = 0;
        c->section.position = 0.9;
        DataLabelParams labels;
        labels.angle = -30;
        c->SetDataLabelParams(labels);
        const auto back = ReadBackDiagram(d);
        const Curve* b = back->FirstCurve();
        ASSERT_NE(b, nullptr) << k.version;
        EXPECT_EQ(b->version, k.readVersion) << k.version;
        EXPECT_EQ(b->style.maxSlope, k.maxSlope) << k.version;
        EXPECT_EQ(b->colors.saturation, k.saturation) << k.version;
        EXPECT_EQ(b->section.position, k.section) << k.version;
        EXPECT_EQ(b->colorRef.steps, 64) << k.version;
        // Version 0 knew no data labels; below 8 a negative angle is automatic.
        const DataLabelParams* p = b->GetDataLabelParams();
        ASSERT_EQ(p != nullptr, k.version != 0) << k.version;
        if (p) {
            EXPECT_EQ(p->angle, k.version < 8 ? -360 : -30) << k.version;
        }
    }
}

TEST(PlotFileUpgrades, PagesOfVersionOneAndTwoTakeOrKeepTheLegacyValue)
{
    for (uint16_t version : {1, 2, 3}) {
        PlotPageHead h;
        h.version = version;
        h.legacyValue = 60;
        h.paperWidth = 100;
        h.paperHeight = 50;
        h.paperColor = 0x0003CDEF;   // palette number 3 in its high word
        DiagWindow w;
        w.Page().Settings().pageValue = 90;
        ReadBackPage(h, nullptr, w);
        EXPECT_EQ(w.Page().Settings().pageValue, version < 2 ? 60 : 90) << version;
        // Before version 3 the paper colour is a palette number (1-based).
        EXPECT_EQ(w.Page().Settings().paperColor, version < 3 ? 0x020202u : 0x0003CDEFu) << version;
        EXPECT_EQ(w.Page().Settings().paperWidth, 100) << version;
    }
}

TEST(PlotFileUpgrades, VersionZeroPageSizesItsPaperFromAreaAndScale)
{
    PlotPageHead h;
    h.version = 0;
    h.legacyValue = 0;
    DiagWindow w;
    ReadBackPage(h, [](uint8_t* head) {
        PutI16LE(head + 8, 12);                   // font height, old units
        PutI16LE(head + 10, 2);                   // paper colour: palette number
        PutF64LE(head + 12, 4);                   // aspect
        PutF64LE(head + 20, 2.614720725068 * 100);   // scale
    }, w);
    // sqrt(4) x 261.47... / 2.6147... = 200; 261.47... / sqrt(4) / 2.6147... = 50.
    EXPECT_DOUBLE_EQ(w.Page().Settings().paperWidth, 200);
    EXPECT_DOUBLE_EQ(w.Page().Settings().paperHeight, 50);
    EXPECT_EQ(w.Page().Settings().GetPageFontRaw().height, 90);   // floor(12 x 7.5 + 0.5)
    EXPECT_EQ(w.Page().Settings().pageValue, 100);
    EXPECT_EQ(w.Page().Settings().paperColor, 0x010101u);

    DiagWindow negative;
    ReadBackPage(h, [](uint8_t* head) {
        PutI16LE(head + 8, -3);
        PutF64LE(head + 12, 1);
        PutF64LE(head + 20, 2.614720725068 * 297);
    }, negative);
    EXPECT_EQ(negative.Page().Settings().GetPageFontRaw().height, 30);   // floor(-3 x -10 + 0.5)
    EXPECT_DOUBLE_EQ(negative.Page().Settings().paperWidth, 297);
}

}  // namespace ORV_UNITY_ID
