// The stored records of the diagram model: exact sizes, golden bytes at the
// offsets the plot files rely on, and write-read-write round trips that keep
// reserved bytes and texts outside ASCII.
#include "diagram/DiagSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/CurveLayout.h"
#include "diagram/Axis.h"
#include "diagram/ContourParams.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"

namespace ORV_UNITY_ID {

namespace {

// The number of bytes a record's field list covers (written into a larger
// buffer so that an overlong list shows).
template <class R>
size_t FieldBytes(R& r)
{
    std::vector<uint8_t> big(R::kSize + 64);
    RecordIO io(big.data(), big.size(), true);
    r.Fields(io);
    EXPECT_FALSE(io.Overran());
    return io.Pos();
}

template <class R>
std::vector<uint8_t> Bytes(const R& r)
{
    // The filler 0xEE makes a byte that the writer skips stand out, where a zeroed buffer would
    // hide it among the expected zeros.
    std::vector<uint8_t> b(R::kSize, 0xEE);
    WriteRecord(r, b.data());
    return b;
}

// The bytes expected from one offset onwards. Offsets that no entry covers are not compared.
struct Golden {
    size_t offset;
    std::vector<uint8_t> bytes;
};

void ExpectGolden(const std::vector<uint8_t>& b, const std::vector<Golden>& table)
{
    for (const Golden& g : table) {
        // Stops the check before the loop could index past the record's end.
        ASSERT_LE(g.offset + g.bytes.size(), b.size());
        for (size_t i = 0; i < g.bytes.size(); ++i)
            EXPECT_EQ(b[g.offset + i], g.bytes[i]) << "offset " << g.offset + i;
    }
}

// The eight bytes of a double, lowest first. Shifting the bit pattern gives this order on any
// host: 0.5 is 0x3FE0000000000000 and becomes six zero bytes, 0xE0, 0x3F.
std::vector<uint8_t> F64(double v)
{
    std::vector<uint8_t> b(8);
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        b[static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
    return b;
}

// Write, read into a fresh record, write again: the same bytes.
template <class R>
void ExpectRoundTrip(const R& r, R&& back)
{
    // Comparing the stored bytes finds a field that is written but not read back: the fresh record
    // would write its default there instead of the value set by the test.
    const std::vector<uint8_t> first = Bytes(r);
    ReadRecord(back, first.data());
    EXPECT_EQ(Bytes(back), first);
}

}  // namespace

TEST(DiagRecords, FieldListsCoverTheExactSizes)
{
    DiagSettings s;
    Axis a(nullptr);
    Curve c(2);
    CurveLayout l;
    DiagLegend g;
    ContourParams cp;
    DataLabelParams dl;
    LineStyle ls;
    Bars bars;
    CurveColorRef ref;
    // Sizes in bytes, fixed by the file format. A field added, dropped or changed in width shifts
    // everything stored behind it.
    EXPECT_EQ(FieldBytes(s), 1910u);
    EXPECT_EQ(FieldBytes(a), 548u);
    EXPECT_EQ(FieldBytes(c), 1718u);
    EXPECT_EQ(FieldBytes(l), 178u);
    EXPECT_EQ(FieldBytes(g), 290u);
    EXPECT_EQ(FieldBytes(cp), 454u);
    EXPECT_EQ(FieldBytes(dl), 108u);
    EXPECT_EQ(FieldBytes(ls), 8u);
    EXPECT_EQ(FieldBytes(bars), 24u);
    EXPECT_EQ(FieldBytes(ref), 36u);
    CurveColors colors;
    std::vector<uint8_t> big(64);
    RecordIO io(big.data(), big.size(), true);
    colors.Fields(io);
    EXPECT_EQ(io.Pos(), 38u);
    // A second RecordIO, because the position keeps counting: going on with the first one would
    // give 38 + 44 = 82.
    RecordIO io2(big.data(), big.size(), true);
    colors.LayoutFields(io2);
    EXPECT_EQ(io2.Pos(), 44u);
}

TEST(DiagRecords, Default2DDiagramGoldenBytes)
{
    Diagram d(DT_2D);
    const std::vector<uint8_t> b = Bytes(d.s);
    ExpectGolden(b, {
                        {0, {0x09, 0x00}},
                        {2, {0x02, 0x00}},
                        {4, F64(0.15)},
                        {12, F64(0.15)},
                        {20, F64(0.75)},
                        {28, F64(0.75)},
                        {36, F64(0.3)},
                        {44, F64(40)},
                        {154, {0x29, 0x01}},
                        {156, {0x64, 0x00}},
                        {160, F64(0.45)},
                        {192, {0x00}},
                        {448, {0x00}},
                        {704, {0x64, 0x00}},
                        {706, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                        {716, {0xD3, 0xFF, 0x28, 0x00, 0xFF, 0xFF, 0xFF, 0x00}},
                        {724, {0xD3, 0xFF, 0x28, 0x00, 0xFF, 0x00, 0x00, 0x00}},
                        {732, {0x1F, 0xFF, 0x28, 0x00, 0x00, 0x00, 0xFF, 0x00}},
                        {740, {0, 0, 0, 0}},
                        {744, {0x46, 0x00, 0x32, 0x00, 0x0D, 0x00}},
                        {750, {0x00}},
                        {1006, {0x01, 0x00, 0xFA, 0x00, 0x64, 0x00}},
                        {1012, {0xFB, 0xFF, 0xFF, 0xFF}},
                        {1016, {0xFB, 0xFF, 0xFF, 0xFF}},
                        {1020, {0xFB, 0xFF, 0xFF, 0xFF}},
                        {1024, {0, 0, 0, 0}},
                        {1028, {0x00, 0x00, 0x01, 0x00}},
                        {1032, {0, 0, 0, 0}},
                        {1036, {0x02, 0x00}},
                    });
    // The rest of the record, 872 bytes from 1038 to 1909, has to be written as zeros. Thanks to
    // the filler in Bytes, leaving them out would fail here.
    for (size_t i = 1038; i < 1910; ++i)
        ASSERT_EQ(b[i], 0) << "offset " << i;
}

TEST(DiagRecords, AxisCurveLayoutAndLegendGoldenBytes)
{
    // These tables are samples of the defaults at chosen offsets, not whole records like the zero
    // check of the 2D diagram.
    Axis a(nullptr);
    ExpectGolden(Bytes(a), {{4, {0x02, 0x00}},
                            {40, F64(0.2)},
                            {50, {0x01, 0x00}},
                            {52, {0xFF, 0xFF}},
                            {80, F64(0.33)},
                            {128, {0x33, 0x80}},
                            {422, {0x03, 0x00}},
                            {426, {0x01, 0x00}}});
    Curve c(2);
    ExpectGolden(Bytes(c), {{2, {0xA9, 0xFB}},
                            {1350, F64(0.5)},
                            {1358, {0xFE, 0xFF, 0xFF, 0xFF}},
                            {1394, {0x28, 0x23}},
                            {1644, {0x80, 0xFF}},
                            {1656, {0x0C, 0x00}},
                            {1662, {0x46, 0x00}}});
    CurveLayout l;
    ExpectGolden(Bytes(l), {{0, {0xFC, 0xFF}}, {12, {0x93, 0xBA}}, {122, {0x28, 0x23}}});
    DiagLegend g;
    ExpectGolden(Bytes(g), {{24, {0xFB, 0xFF, 0xFF, 0xFF}}, {286, {0x01, 0x00, 0x64, 0x00}}});
    ContourParams cp;
    ExpectGolden(Bytes(cp), {{0, {0x01, 0x20}}, {4, {' ', '%', '!', 0}}, {158, F64(1.0)}});
}

TEST(DiagRecords, RoundTripsKeepReservedBytesAndTexts)
{
    DiagSettings s;
    s.title = "µm²";
    s.caption = "Ω";
    s.legendTitle = "Länge";
    // Neighbouring bytes differ (1, 8, 15, ...), so a block that is shifted by one byte or filled
    // with a constant doesn't pass. The cast wraps at 256: index 37 gives 260 and is stored as 4.
    for (size_t i = 0; i < DiagSettings::kReservedSize; ++i)
        s.reserved[i] = static_cast<uint8_t>(i * 7 + 1);
    s.reservedWord = -77;
    const std::vector<uint8_t> b = Bytes(s);
    // The two texts are stored differently: "µm²" takes one byte per character, while "Ω" is kept
    // as its two UTF-8 bytes. Both end with a zero.
    ExpectGolden(b, {{192, {0xB5, 0x6D, 0xB2, 0x00}}, {448, {0xCE, 0xA9, 0x00}}});
    ExpectRoundTrip(s, DiagSettings());
    DiagSettings back;
    ReadRecord(back, b.data());
    // Equal bytes alone would not show that the stored form is turned back into the same text in
    // memory, so the strings are compared as well.
    EXPECT_EQ(back.title, "µm²");
    EXPECT_EQ(back.caption, "Ω");
    EXPECT_TRUE(back == s);

    Axis a(nullptr);
    a.SetText("µm²");
    a.SetName("Ω-Achse");
    a.reserved.head[1] = 9;
    a.reserved.b = 2.5;
    a.reserved.tail[11] = 0x7F;
    // Fields such as this one and the reserved ones get values unlike their defaults, since a lost
    // default would go unnoticed in the round trip.
    a.sidesMark = 0x1234;
    ExpectRoundTrip(a, Axis(nullptr));

    Curve c(2);
    c.SetLegendText("Ω µm²", 0);
    c.reserved.a = 0xDEADBEEF;
    c.reserved.d[49] = 1;
    c.reserved.e[0] = 2;
    c.poly.coeffs[10] = -1.5;
    {
        // The receiving curve is built with 3 and the source with 2, so whatever stored fields the
        // argument affects must be overwritten by the read.
        Curve back(3);
        const std::vector<uint8_t> first = Bytes(c);
        ReadRecord(back, first.data());
        EXPECT_EQ(Bytes(back), first);
    }

    CurveLayout l;
    l.reserved[53] = 0x55;
    l.colors.reserved[5] = 0x66;
    l.bars.reserved = 17;
    ExpectRoundTrip(l, CurveLayout());

    ContourParams cp;
    cp.reservedA[0] = 1;
    cp.reservedB[127] = 2;
    cp.labelFormat = "Ω %!";
    ExpectRoundTrip(cp, ContourParams());

    DataLabelParams dl;
    dl.reserved[31] = 3;
    ExpectRoundTrip(dl, DataLabelParams());
    DiagLegend g;
    g.title = "µm²";
    ExpectRoundTrip(g, DiagLegend());
}

TEST(DiagRecords, UnterminatedTextFieldReadsAs255Characters)
{
    std::vector<uint8_t> b = Bytes(DiagSettings());
    // Fills the title's 256 bytes at 192 to 447 including the place of the terminator. Reading
    // must stop after 255 characters and not run on into the caption at 448.
    std::memset(b.data() + 192, 'a', 256);
    DiagSettings s;
    ReadRecord(s, b.data());
    EXPECT_EQ(s.title, std::string(255, 'a'));
    EXPECT_EQ(s.caption, "");

    std::vector<uint8_t> ab = Bytes(Axis(nullptr));
    // The same for the axis name: a field of 16 bytes at 402 gives at most 15 characters.
    std::memset(ab.data() + 402, 'N', 16);
    Axis a(nullptr);
    ReadRecord(a, ab.data());
    EXPECT_EQ(a.name, std::string(15, 'N'));
}

TEST(DiagRecords, SettersCutTextsToTheStoredFieldAtCharacterBoundaries)
{
    Axis a(nullptr);
    a.SetName(std::string(20, 'x'));
    EXPECT_EQ(a.name.size(), 15u);
    // 15 bytes of UTF-8 would cut an "Ω" in two: the cut falls before it.
    a.SetName(std::string(14, 'x') + "ΩΩ");
    // The first "Ω" would take bytes 15 and 16 of a text limited to 15, so the whole character
    // goes and 14 are left.
    EXPECT_EQ(a.name, std::string(14, 'x'));
    a.SetText(std::string(300, 'y'));
    EXPECT_EQ(a.text.size(), 255u);
    // Setting a format also switches freeFormatOn to 1, and a null pointer switches it back to 0.
    // The text is cut to 79 characters.
    a.SetLabelFormat(std::string(100, 'f').c_str());
    EXPECT_EQ(a.labelStyle.labelFormat.size(), 79u);
    EXPECT_EQ(a.labelStyle.freeFormatOn, 1);
    a.SetLabelFormat(nullptr);
    EXPECT_EQ(a.labelStyle.freeFormatOn, 0);
}

}  // namespace ORV_UNITY_ID
