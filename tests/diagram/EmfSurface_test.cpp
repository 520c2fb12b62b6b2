// The enhanced metafile writer, read back by a walk over its records written
// here from the format's description (a header record of type 1 with the
// frame in 0.01 mm, the signature " EMF", the file's byte and record counts
// and the description in UTF-16; records whose sizes are multiples of four;
// the end record, type 14, last), the picture sizes of both resolutions and
// a file write that fails on the way.
#include "diagram/EmfSurface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/FileIo.h"
#include "plot/PlotWindow.h"
#include "support/PlotPageFixtures.h"
#include "support/RecordingSurface.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

// The write fault is the process's: a test that arms it and stops before
// it disarms it (a failed assertion, an exception) leaves no later test of
// the program writing into it.
const EachTestReset noWriteFault([] { SetWriteFault(0); });

namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
int32_t I32(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<int32_t>(U32(b, at));
}

struct Walk {
    bool ok = true;
    std::string fault;
    std::vector<uint32_t> types;
    std::vector<size_t> offsets;
    int32_t frame[4] = {};
    std::u16string description;
    uint16_t handles = 0;
};

Walk WalkRecords(const std::vector<uint8_t>& b)
{
    Walk w;
    const auto fail = [&w](const std::string& why) {
        w.ok = false;
        w.fault = why;
        return w;
    };
    if (b.size() < 108 || U32(b, 0) != 1)
        return fail("no header record");
    if (U32(b, 40) != 0x464D4520)
        return fail("no signature");
    if (U32(b, 48) != b.size())
        return fail("byte count");
    for (int i = 0; i < 4; ++i)
        w.frame[i] = I32(b, 24 + 4 * i);
    w.handles = uint16_t(b[56] | b[57] << 8);
    const uint32_t n = U32(b, 60), off = U32(b, 64);
    if (off + 2 * n > U32(b, 4))
        return fail("description outside the header");
    for (uint32_t i = 0; i < n; ++i)
        w.description.push_back(char16_t(b[off + 2 * i] | b[off + 2 * i + 1] << 8));
    size_t at = 0;
    while (at < b.size()) {
        if (at + 8 > b.size())
            return fail("record head cut");
        const uint32_t type = U32(b, at), size = U32(b, at + 4);
        if (size < 8 || size % 4 != 0 || at + size > b.size())
            return fail("record size " + std::to_string(size) + " of type " + std::to_string(type));
        if (type == 14 && at + size != b.size())
            return fail("end record before the end");
        w.types.push_back(type);
        w.offsets.push_back(at);
        at += size;
    }
    if (w.types.back() != 14)
        return fail("no end record");
    if (U32(b, 52) != w.types.size())
        return fail("record count");
    return w;
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(EmfSurface, RecordsWalkFromHeaderToEnd)
{
    RecordingSurface measure;
    EmfSurface emf(MetafileSizeFor(297, 210, true, 0, 0), 297, 210, &measure);
    emf.SetPen(0x0000FF, 3, false);
    emf.MoveTo(10, 20);
    emf.LineTo(300, 400);
    const DevPoint line[] = {{0, 0}, {100, 50}, {29000, 20000}};
    emf.Polyline(line, 3);
    const DevPoint wide[] = {{0, 0}, {70000, 50}};
    emf.Polyline(wide, 2);
    emf.SetBrush(0x00FF00);
    emf.Polygon(line, 3, true);
    emf.FillRect(5, 5, 50, 60);
    emf.Ellipse(10, 10, 90, 70);
    emf.Arc(10, 10, 90, 70, {90, 40}, {10, 40});
    SurfaceFont font;
    font.height = 300;
    font.angle = 900;
    emf.SetFont(font);
    emf.Save();
    emf.SetClip(0, 0, 1000, 1000);
    // The advance comes from the measuring surface: 5h/8 per character.
    const int32_t advance = emf.Text(100, 200, "Grüße \xF0\x9F\x98\x80", 0x123456);
    EXPECT_EQ(advance, measure.Width("Grüße \xF0\x9F\x98\x80"));
    emf.Restore();
    const std::vector<uint8_t> bytes = emf.Finish();
    const Walk w = WalkRecords(bytes);
    ASSERT_TRUE(w.ok) << w.fault;
    EXPECT_EQ(w.frame[0], 0);
    EXPECT_EQ(w.frame[1], 0);
    EXPECT_EQ(w.frame[2], 29700);
    EXPECT_EQ(w.frame[3], 21000);
    EXPECT_EQ(w.description.substr(0, 7), std::u16string(u"Quelmo\0", 7));
    // The line and its neighbour become polylines (87), the wide one a
    // polyline of 32-bit points (4).
    const std::vector<uint32_t> expected = {1,  18, 22, 38, 37, 87, 27, 87, 4,  19, 39, 37, 86, 37,
                                            43, 37, 42, 45, 33, 75, 30, 24, 82, 37, 84, 34, 14};
    EXPECT_EQ(w.types, expected);
    // The run's points and the text's characters (a surrogate pair for
    // the last one) with their advances.
    const size_t run = w.offsets[5];
    EXPECT_EQ(U32(bytes, run + 24), 2u);
    EXPECT_EQ(bytes[run + 28] | bytes[run + 29] << 8, 10);
    EXPECT_EQ(bytes[run + 32] | bytes[run + 33] << 8, 300);
    EXPECT_EQ(bytes[run + 34] | bytes[run + 35] << 8, 400);
    const size_t text = w.offsets[24];
    EXPECT_EQ(I32(bytes, text + 36), 100);
    EXPECT_EQ(I32(bytes, text + 40), 200);
    EXPECT_EQ(U32(bytes, text + 44), 8u);
    const size_t chars = text + U32(bytes, text + 48);
    EXPECT_EQ(bytes[chars + 4], 0xFC);  // ü
    EXPECT_EQ(bytes[chars + 12] | bytes[chars + 13] << 8, 0xD83D);
    const size_t dx = text + U32(bytes, text + 72);
    EXPECT_EQ(I32(bytes, dx), (300 * 5 + 4) / 8);
    EXPECT_GE(w.handles, 4);
}

TEST(EmfSurface, PlotPageInAMetafileCarriesNoFileName)
{
    PlotWindow w("Seite");
    w.AddDiagram(plot_fixture::TwoD().release(), true, nullptr, -1);
    RecordingSurface measure;
    const MetafileSize size = MetafileSizeFor(w.Page().Settings().paperWidth, w.Page().Settings().paperHeight, false, 96 / 25.4, 96 / 25.4);
    EmfSurface emf(size, w.Page().Settings().paperWidth, w.Page().Settings().paperHeight, &measure);
    w.DrawPage(emf, {0, 0, size.width, size.height}, nullptr, &measure);
    const std::vector<uint8_t> bytes = emf.Finish();
    const Walk walk = WalkRecords(bytes);
    ASSERT_TRUE(walk.ok) << walk.fault;
    EXPECT_GT(std::count(walk.types.begin(), walk.types.end(), 84u), 3);
    const std::string raw(bytes.begin(), bytes.end());
    const std::u16string unnamed = u"(unbenannt)";
    EXPECT_EQ(raw.find(std::string(reinterpret_cast<const char*>(unnamed.data()), unnamed.size() * 2)),
              std::string::npos);
}

TEST(EmfSurface, PictureSizesOfBothResolutions)
{
    struct Case {
        double w, h;
        bool high;
        int32_t width, height;
        double perMm;
    };
    const Case cases[] = {
        {297, 210, true, 29700, 21000, 100},
        // 32767 / 400: 81 units per mm.
        {400, 210, true, 32400, 17010, 81},
        {210, 500, true, 13650, 32500, 65},
        {297, 210, false, 1122, 793, 96 / 25.4},
    };
    for (const Case& c : cases) {
        const MetafileSize s = MetafileSizeFor(c.w, c.h, c.high, 96 / 25.4, 96 / 25.4);
        EXPECT_EQ(s.width, c.width) << c.w;
        EXPECT_EQ(s.height, c.height) << c.w;
        EXPECT_DOUBLE_EQ(s.unitsPerMmX, c.perMm) << c.w;
    }
}

TEST(EmfSurface, FailedWriteKeepsTheOldFile)
{
    const std::string path = TestTempPath("seite.emf");
    {
        std::ofstream(path, std::ios::binary) << "alt";
    }
    // Four pieces of 64 KB and a rest.
    std::vector<uint8_t> bytes(300000, 0x5A);
    for (int n = 1; n <= 5; ++n) {
        SetWriteFault(n);
        EXPECT_STREQ(WriteMetafileFile(path, bytes), "Kann Metafile nicht erstellen") << n;
        SetWriteFault(0);
        const std::vector<uint8_t> kept = ReadAll(path);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "alt") << n;
    }
    EXPECT_EQ(WriteMetafileFile(path, bytes), nullptr);
    EXPECT_EQ(ReadAll(path), bytes);
    std::filesystem::remove(path);
}

}  // namespace ORV_UNITY_ID
