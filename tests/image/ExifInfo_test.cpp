// The metadata report of JPEG files with sections built by hand: frame
// header facts, Exif in both byte orders with GPS and the maker note, the
// comment, IPTC captions behind other resources, XMP lines, and damaged
// sections that are skipped without a crash or a hang.
#include "image/ExifInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/UnknownFile.h"
#include "image/ExifFixture.h"
#include "image/ImageFileIter.h"
#include "image/ImageFileTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

using namespace exiftest;

struct Read {
    int result = 0;
    std::string report;
};

Read ReadReport(const std::vector<uint8_t>& bytes)
{
    Read r;
    FILE* f = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
    if (!f)
        return r;
    ExifInfo info;
    r.result = info.ReadSections(f);
    std::fclose(f);
    if (r.result == 1)
        info.WriteReport(r.report);
    return r;
}

std::vector<uint8_t> WithExif(const Ifd& ifd0, bool colour = true)
{
    return WithSections(EncodeJpeg(16, 8, colour ? 3 : 1, false), {Section(0xE1, ExifBody(ifd0))});
}

bool Has(const std::string& report, const std::string& line)
{
    return report.find(line) != std::string::npos;
}

struct FrameCase {
    const char* name;
    int components;
    bool progressive;
    const char* present;
    const char* absent;
};

class ExifFrameFacts : public ::testing::TestWithParam<FrameCase> {};

// Without any metadata the report still gives the frame's size, the grey
// line and the process of a progressive frame.
TEST_P(ExifFrameFacts, ReportHoldsTheFrameHeader)
{
    const FrameCase& c = GetParam();
    const Read r = ReadReport(EncodeJpeg(16, 8, c.components, c.progressive));
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.report.rfind("Resolution   : 16 x 8\r\n", 0), 0u) << r.report;
    EXPECT_TRUE(Has(r.report, c.present)) << r.report;
    EXPECT_FALSE(Has(r.report, c.absent)) << r.report;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ExifFrameFacts,
    ::testing::Values(FrameCase{"GreyBaseline", 1, false, "Color/bw   : Black and white\r\n", "Jpeg process"},
                      FrameCase{"ColourBaseline", 3, false, "Resolution", "Color/bw"},
                      FrameCase{"Progressive", 3, true, "Jpeg process : Progressive\r\n", "Color/bw"}),
    [](const auto& i) { return std::string(i.param.name); });

class ExifByteOrder : public ::testing::TestWithParam<bool> {};

TEST_P(ExifByteOrder, StandardTagsGpsAndComment)
{
    auto exif = std::make_shared<Ifd>();
    auto gps = std::make_shared<Ifd>();
    Ifd ifd0;
    ifd0.motorola = GetParam();
    ifd0.Ascii(0x010F, "Morwent").Ascii(0x0110, "Sky 400").Short(0x0112, {6}).Sub(0x8769, exif).Sub(0x8825, gps);
    exif->Rational(0x829A, {{1, 250}})
        .Rational(0x829D, {{28, 10}})
        .Short(0x8827, {2})
        .Ascii(0x9003, "2024:03:05 21:30:00")
        .Short(0x9209, {25})
        .Rational(0x920A, {{50, 1}})
        .Rational(0x9206, {{25, 10}})
        .Short(0x8822, {8})
        .Short(0xA403, {0})
        .Undefined(0x9286, Bytes(std::string("ASCII\0\0\0Orion", 13)));
    gps->Ascii(1, "N").Rational(2, {{48, 1}, {30, 1}, {1234, 100}}).Ascii(3, "E").Rational(4, {{11, 1}, {5, 1}, {3, 1}});
    gps->Short(5, {0}).Rational(6, {{52050, 100}});
    const Read r = ReadReport(WithExif(ifd0));
    ASSERT_EQ(r.result, 1);
    const std::string expected = "Camera make  : Morwent\r\n"
                                 "Camera model : Sky 400\r\n"
                                 "Date/Time  : 2024:03:05 21:30:00\r\n"
                                 "Resolution   : 16 x 8\r\n"
                                 "Orientation  : rotate 90\r\n"
                                 "Flash used   : Yes (auto)\r\n"
                                 "Focal length : 50.0mm\r\n"
                                 "Exposure time: 0.0040 s \r\n"
                                 "Aperture   : f/2.8\r\n"
                                 "Focus dist.  : 2.50m\r\n"
                                 "ISO equiv.   : 400\r\n"
                                 "Whitebalance : Auto\r\n"
                                 "Exposure   : LandscapeMode \r\n"
                                 "GPS Latitude : N 48d 30m 12.34s\r\n"
                                 "GPS Longitude: E 11d  5m  3s\r\n"
                                 "GPS Altitude :  520.50m\r\n"
                                 "Comment    : Orion\r\n";
    EXPECT_EQ(r.report, expected);
}

INSTANTIATE_TEST_SUITE_P(Orders, ExifByteOrder, ::testing::Values(false, true),
                         [](const auto& i) { return std::string(i.param ? "Motorola" : "Intel"); });

struct ExposureCase {
    int32_t num, den;
    const char* line;
};

TEST(ExifInfo, ExposureTimeFormatsAndShutterSpeed)
{
    for (const ExposureCase& c : {ExposureCase{1, 250, "Exposure time: 0.0040 s \r\n"},
                                  ExposureCase{1, 50, "Exposure time: 0.020 s \r\n"},
                                  ExposureCase{2, 1, "Exposure time: 2.000 s \r\n"}}) {
        auto exif = std::make_shared<Ifd>();
        exif->Rational(0x829A, {{c.num, c.den}});
        Ifd ifd0;
        ifd0.Sub(0x8769, exif);
        EXPECT_TRUE(Has(ReadReport(WithExif(ifd0)).report, c.line)) << c.line;
    }
    // The APEX shutter speed 8 gives 1/256 s when no exposure time is given.
    auto exif = std::make_shared<Ifd>();
    exif->Rational(0x9201, {{8, 1}}, 10).Rational(0x9202, {{4, 1}});
    Ifd ifd0;
    ifd0.Sub(0x8769, exif);
    const std::string report = ReadReport(WithExif(ifd0)).report;
    EXPECT_TRUE(Has(report, "Exposure time: 0.0039 s \r\n")) << report;
    EXPECT_TRUE(Has(report, "Aperture   : f/4.0\r\n")) << report;
}

// The maker note of one maker sets ISO and light source over the standard
// tags; its subject distance does not replace a standard one.
TEST(ExifInfo, CanonMakerNoteOverridesIso)
{
    auto note = std::vector<uint8_t>();
    // A directory of two entries in Intel order, values behind it.
    Ifd maker;
    std::vector<uint16_t> settings(20, 0);
    settings[16] = 18;
    std::vector<uint16_t> shot(21, 0);
    shot[7] = 4;   // fluorescent
    shot[19] = 1234;
    maker.Short(1, settings).Short(4, shot);
    auto exif = std::make_shared<Ifd>();
    exif->Short(0x8827, {100}).Rational(0x9206, {{25, 10}});
    // The note's directory sits where its offsets, relative to the TIFF
    // header, point: it is laid out after the Exif block is known.
    Ifd ifd0;
    ifd0.Ascii(0x010F, "Canon").Sub(0x8769, exif);
    std::vector<uint8_t> body = ExifBody(ifd0);
    // Append the maker note at the end and add its entry to a second
    // Exif directory reached through the first one's next pointer.
    const size_t base = 6;
    std::vector<uint8_t> tail = body;
    const size_t noteAt = tail.size() - base;
    maker.Serialize(tail, base);
    const size_t noteBytes = tail.size() - base - noteAt;
    Ifd extra;
    extra.entries.push_back({0x927C, 7, static_cast<uint32_t>(noteBytes), {}, nullptr, static_cast<int32_t>(noteAt)});
    const size_t extraAt = tail.size() - base;
    extra.Serialize(tail, base);
    // IFD0's next pointer (after its two entries) leads to the extra one.
    extra.Patch(tail, base + 8 + 2 + 12 * 2, static_cast<uint32_t>(extraAt));
    const Read r = ReadReport(WithSections(EncodeJpeg(8, 8, 3, false), {Section(0xE1, tail)}));
    ASSERT_EQ(r.result, 1);
    EXPECT_TRUE(Has(r.report, "ISO equiv.   : 200\r\n")) << r.report;
    EXPECT_TRUE(Has(r.report, "Light Source : Fluorescent\r\n")) << r.report;
    EXPECT_TRUE(Has(r.report, "Focus dist.  : 2.50m\r\n")) << r.report;
}

struct IsoCase {
    uint16_t format; // 3 SHORT, 4 LONG, 9 SLONG
    uint32_t bits;
    const char* line; // null: no ISO line
};

// Ratings 1 to 49 are speeds divided by 200; a rating of 0 or below (the
// most negative one too, which times 200 would overflow) shows no ISO line.
TEST(ExifInfo, IsoRatingsScaledAndRefused)
{
    const IsoCase cases[] = {
        {3, 2, "ISO equiv.   : 400\r\n"},     {3, 1, "ISO equiv.   : 200\r\n"},
        {3, 49, "ISO equiv.   : 9800\r\n"},   {3, 50, "ISO equiv.   : 50\r\n"},
        {4, 1600, "ISO equiv.   : 1600\r\n"}, {3, 0, nullptr},
        {9, 0xFFFFFFFFu, nullptr},           {9, 0x80000000u, nullptr},
        {9, 0xFFFFFFCEu, nullptr},
    };
    for (const IsoCase& c : cases) {
        auto exif = std::make_shared<Ifd>();
        if (c.format == 3)
            exif->Short(0x8827, {static_cast<uint16_t>(c.bits)});
        else
            exif->Long(0x8827, c.bits, c.format);
        Ifd ifd0;
        ifd0.Ascii(0x010F, "Morwent").Sub(0x8769, exif);
        const Read r = ReadReport(WithExif(ifd0));
        ASSERT_EQ(r.result, 1);
        SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.bits));
        if (c.line)
            EXPECT_TRUE(Has(r.report, c.line)) << r.report;
        else
            EXPECT_FALSE(Has(r.report, "ISO")) << r.report;
    }
}

TEST(ExifInfo, CommentLinesAndXmp)
{
    const std::string xmp = std::string("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta>\n\n\n\n<rdf:RDF/>\n";
    const Read r = ReadReport(WithSections(EncodeJpeg(8, 8, 3, false),
                                           {Section(0xFE, Bytes("first line\nsecond\x01")), Section(0xFE, Bytes("later")),
                                            Section(0xE1, Bytes(xmp))}));
    ASSERT_EQ(r.result, 1);
    EXPECT_TRUE(Has(r.report, "Comment    : first line\r\nComment    : second?\r\n")) << r.report;
    EXPECT_FALSE(Has(r.report, "later"));
    // The length bytes and the NUL show as '?'; a run of empty lines shows
    // as one.
    EXPECT_TRUE(Has(r.report, "XMP: ?9http://ns.adobe.com/xap/1.0/?<x:xmpmeta>\r\nXMP: \r\nXMP: <rdf:RDF/>\r\n"))
        << r.report;
}

std::vector<uint8_t> PhotoshopBody(const std::vector<std::vector<uint8_t>>& resources)
{
    std::vector<uint8_t> body = Bytes(std::string("Photoshop 3.0\0", 14));
    for (const auto& r : resources)
        body.insert(body.end(), r.begin(), r.end());
    return body;
}

std::vector<uint8_t> Resource(uint16_t id, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> r = {'8', 'B', 'I', 'M', static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0, 0};
    const uint32_t n = static_cast<uint32_t>(data.size());
    r.insert(r.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                       static_cast<uint8_t>(n)});
    r.insert(r.end(), data.begin(), data.end());
    if (r.size() % 2)
        r.push_back(0);
    return r;
}

std::vector<uint8_t> Dataset(int number, const std::string& text)
{
    std::vector<uint8_t> d = {0x1C, 2, static_cast<uint8_t>(number), static_cast<uint8_t>(text.size() >> 8),
                              static_cast<uint8_t>(text.size())};
    d.insert(d.end(), text.begin(), text.end());
    return d;
}

// The caption shows directly and behind a resource of 300 bytes, whose size
// needs more than its lowest byte.
TEST(ExifInfo, IptcCaptionBehindOtherResources)
{
    std::vector<uint8_t> iptc = {0x1C, 2, 0, 0, 2, 0, 4};
    for (const auto& d : {Dataset(120, "Orion nebula"), Dataset(20, "Astro"), Dataset(25, "M42")})
        iptc.insert(iptc.end(), d.begin(), d.end());
    const std::string expected = "======= IPTC data: =======\r\n"
                                 "Record vers.  : 4\r\n"
                                 "Caption       : Orion nebula\r\n"
                                 "SuplementalCategories: Astro\r\n"
                                 "Keywords      : M42\r\n";
    for (size_t before : {size_t(0), size_t(10), size_t(300)}) {
        std::vector<std::vector<uint8_t>> resources;
        if (before)
            resources.push_back(Resource(0x03ED, std::vector<uint8_t>(before, 0x55)));
        resources.push_back(Resource(0x0404, iptc));
        const Read r = ReadReport(WithSections(EncodeJpeg(8, 8, 3, false), {Section(0xED, PhotoshopBody(resources))}));
        ASSERT_EQ(r.result, 1);
        EXPECT_TRUE(Has(r.report, expected)) << before << "\n" << r.report;
    }
}

// Directories that point at themselves, offsets past the data, huge counts,
// a cut file and many tiny sections: the walk ends, the report is sound.
TEST(ExifInfo, DamagedSectionsAreSkipped)
{
    Ifd loop;
    for (int i = 0; i < 200; ++i)
        loop.entries.push_back({0x8769, 4, 1, {}, nullptr, 8});
    loop.nextOverride = 8;
    Read r = ReadReport(WithExif(loop));
    EXPECT_EQ(r.result, 1);

    Ifd bad;
    bad.entries.push_back({0x010F, 2, 1000, {}, nullptr, 0x7FFFFFF0});
    bad.entries.push_back({0x0110, 2, 0xFFFFFFFF, {}, nullptr, 8});
    bad.entries.push_back({0x829A, 5, 1, {}, nullptr, 60000});
    bad.entries.push_back({0x8825, 4, 1, {}, nullptr, 0x10000});
    bad.Ascii(0x0131, "ok");
    r = ReadReport(WithExif(bad));
    EXPECT_EQ(r.result, 1);
    EXPECT_FALSE(Has(r.report, "Camera make"));
    EXPECT_FALSE(Has(r.report, "Exposure time"));

    std::vector<std::vector<uint8_t>> tiny(10000, Section(0xE5, {1}));
    r = ReadReport(WithSections(EncodeJpeg(8, 8, 3, false), tiny));
    EXPECT_EQ(r.result, 1);

    const std::vector<uint8_t> whole = WithExif(Ifd().Ascii(0x010F, "Cut"));
    for (size_t cut = 0; cut < 60; ++cut)
        EXPECT_EQ(ReadReport(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut))).result, 0);
}

// Opening a JPEG frame with an information text replaces the text by the
// report; a file that is no JPEG leaves it alone.
TEST(ExifInfo, OpeningAJpegReplacesTheInformationText)
{
    Ifd ifd0;
    ifd0.Ascii(0x010F, "Morwent");
    const std::string path = TestTempPath("exif.jpg");
    imagetest::WriteBytes(path, WithExif(ifd0, false));
    NewStr info;
    info.Assign("vorher\r\n");
    ImageFileIter it;
    it.infoText = &info;
    ASSERT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(std::string(info.Text()),
              "Camera make  : Morwent\r\nCamera model : \r\nResolution   : 16 x 8\r\nColor/bw   : Black and white\r\n");
}

}  // namespace

}  // namespace ORV_UNITY_ID
