// Raw video files from a block writer in the test: packed samples of 10, 12
// and 14 bits against a generic bit packer, lossless JPEG frames from an
// encoder written after T.81 Annex H for all seven predictors, timestamp
// order, foreign blocks, chunk files and their base file, the information
// lines, and damaged blocks that end in a clean message.
#include "image/MlvFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/UnknownFile.h"
#include "image/ImageFileInfo.h"
#include "image/ImageFileIter.h"
#include "image/ImageFileTestUtil.h"
#include "image/ImageViewParams.h"
#include "image/VideoFixtures.h"
#include "image/Lj92Decoder.h"
#include "image/RawDark.h"
#include "image/RawDecodeParams.h"

namespace ORV_UNITY_ID {

namespace {

using namespace videotest;

// Writes the low bytes of v first and lengthens the buffer with zeros if it is too short; a longer
// buffer keeps its size. Put(b, 4, 52, 4) gives 34 00 00 00 at offset 4. At most 8 bytes make
// sense, the width of v.
void Put(std::vector<uint8_t>& b, size_t at, uint64_t v, int bytes)
{
    if (b.size() < at + size_t(bytes))
        b.resize(at + size_t(bytes), 0);
    for (int i = 0; i < bytes; ++i)
        b[at + size_t(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A block starts with four letters of type and its size, which counts this header too, so a reader
// finds the next block at start plus size. The size must cover at least the 16 bytes of header
// that are filled here.
std::vector<uint8_t> Block(const char* type, size_t size, uint64_t timestamp)
{
    std::vector<uint8_t> b(size, 0);
    std::memcpy(b.data(), type, 4);
    Put(b, 4, size, 4);
    // The file header has no timestamp; its version text stands at offset 8 instead and is put
    // there by Headers.
    if (std::strcmp(type, "MLVI") != 0)
        Put(b, 8, timestamp, 8);
    return b;
}

// Describes a whole test file. Headers and Frames build the bytes from it, and FrameSamples
// computes from the same values what must come back, so a test changes just the fields it is
// about.
struct Recording {
    int w = 8, h = 4, bits = 14;
    bool compressed = false;
    bool withRawi = true;
    bool withRawc = false;
    uint32_t fpsNum = 24000, fpsDen = 1001;
    // The stored order is not the order in time, so a reader that simply counts blocks would give
    // the wrong frame.
    std::vector<uint64_t> timestamps = {3000, 1000, 2000};
    std::vector<std::pair<uint64_t, uint32_t>> exposures = {{0, 5000}}; // timestamp, microseconds
    bool foreignBlock = true;
    // Bytes between the 32-byte frame header and the samples. Being non-zero by default, they
    // catch a reader that ignores this gap.
    uint32_t frameSpace = 6;
};

// The value depends on time and position, so exchanged frames, rows or columns are noticed, and
// the mask keeps it within the bit depth. At time 3000, x = 2 and y = 1 the sum is 3000 + 74 + 211
// = 3285, which 10 bits reduce to 213.
uint16_t SampleOf(const Recording& r, uint64_t timestamp, int x, int y)
{
    return static_cast<uint16_t>((timestamp / 1000 * 1000 + x * 37 + y * 211) & ((1u << r.bits) - 1));
}

std::vector<uint16_t> FrameSamples(const Recording& r, uint64_t timestamp)
{
    std::vector<uint16_t> s;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            s.push_back(SampleOf(r, timestamp, x, y));
    return s;
}

// Gives all blocks ahead of the frames. RAWI follows the 52 bytes of MLVI directly, and the damage
// cases further down count on that when they patch fields at 52 plus an offset.
std::vector<uint8_t> Headers(const Recording& r)
{
    std::vector<uint8_t> file = Block("MLVI", 52, 0);
    std::memcpy(file.data() + 8, "v2.0", 4);
    // Bit 0x20 marks the frames as compressed; Frames must encode them accordingly, which it does
    // by the same field.
    Put(file, 32, r.compressed ? 0x21 : 0x01, 2);
    Put(file, 36, r.timestamps.size(), 4);
    Put(file, 44, r.fpsNum, 4);
    Put(file, 48, r.fpsDen, 4);
    if (r.withRawi) {
        std::vector<uint8_t> rawi = Block("RAWI", 180, 0);
        Put(rawi, 16, uint64_t(r.w), 2);
        Put(rawi, 18, uint64_t(r.h), 2);
        // Bit depth, black level and white level follow one another as 32-bit values. The
        // information lines print the two levels again.
        Put(rawi, 44, uint64_t(r.bits), 4);
        Put(rawi, 48, 2048, 4);
        Put(rawi, 52, 15000, 4);
        Put(rawi, 96, 2, 4);
        file.insert(file.end(), rawi.begin(), rawi.end());
    }
    if (r.withRawc) {
        std::vector<uint8_t> rawc = Block("RAWC", 32, 0);
        // These four bytes come back in the information lines as binning 3x1 and skipping 1, 2.
        rawc[24] = 3;
        rawc[25] = 1;
        rawc[26] = 1;
        rawc[27] = 2;
        file.insert(file.end(), rawc.begin(), rawc.end());
    }
    std::vector<uint8_t> idnt = Block("IDNT", 84, 0);
    // The name has 10 characters, and the zeros with which the block was filled end it.
    std::memcpy(idnt.data() + 16, "Morwent M5", 10);
    file.insert(file.end(), idnt.begin(), idnt.end());
    for (auto [t, us] : r.exposures) {
        std::vector<uint8_t> expo = Block("EXPO", 40, t);
        // ISO as 32 bits at 20, the shutter time in microseconds as 64 bits at 32.
        Put(expo, 20, 800, 4);
        Put(expo, 32, us, 8);
        file.insert(file.end(), expo.begin(), expo.end());
    }
    return file;
}

std::vector<uint8_t> Frames(const Recording& r)
{
    std::vector<uint8_t> file;
    for (size_t i = 0; i < r.timestamps.size(); ++i) {
        const std::vector<uint16_t> s = FrameSamples(r, r.timestamps[i]);
        // Compressed frames take the predictors 1, 2, 3 and so on in turn, so one file already
        // uses several of them.
        const std::vector<uint8_t> data = r.compressed ? EncodeLj92(s, r.w, r.h, r.bits, 1 + int(i) % 7) : Pack(s, r.bits);
        // For the default frame, 32 samples of 14 bits are 56 bytes, which makes a block of 32 + 6
        // + 56 = 94.
        std::vector<uint8_t> vidf = Block("VIDF", 32 + r.frameSpace + data.size(), r.timestamps[i]);
        Put(vidf, 16, i, 4);
        Put(vidf, 28, r.frameSpace, 4);
        std::copy(data.begin(), data.end(), vidf.begin() + 32 + r.frameSpace);
        file.insert(file.end(), vidf.begin(), vidf.end());
        // One unknown block behind the first frame. Its size of 57 is odd, so the blocks after it
        // start at odd offsets, and the reader has to skip by the stored size.
        if (i == 0 && r.foreignBlock) {
            std::vector<uint8_t> foreign = Block("XYZW", 57, 0);
            file.insert(file.end(), foreign.begin(), foreign.end());
        }
    }
    return file;
}

std::string WriteRecording(const Recording& r, const char* name)
{
    std::vector<uint8_t> file = Headers(r);
    const std::vector<uint8_t> frames = Frames(r);
    file.insert(file.end(), frames.begin(), frames.end());
    const std::string path = TestTempPath(name);
    imagetest::WriteBytes(path, file);
    return path;
}

// The words are given as 16-bit values, and index names the one sample whose bits are spread over
// two of them or lie at the end of the group.
struct UnpackCase {
    int bits;
    std::vector<uint16_t> words;
    size_t index;
    uint16_t expected;
};

TEST(MlvSamples, PackedSamplesFollowTheBitOrder)
{
    // The edge cases of the layouts: 12-bit sample 2 takes the low byte of
    // w1 and the top nibble of w2; 10-bit sample 4 the low byte of w2 and
    // the top two bits of w3; 14-bit sample 7 the low 14 bits of w6.
    const UnpackCase cases[] = {
        {12, {0x1234, 0x5678, 0x9ABC}, 2, 0x789},
        {10, {0x1234, 0x5678, 0x9ABC, 0xDEF0, 0x1357}, 4, (0xBC << 2) | (0xDEF0 >> 14)},
        {14, {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777}, 7, 0x7777 & 0x3FFF},
    };
    for (const UnpackCase& c : cases) {
        std::vector<uint8_t> bytes;
        // The words go into the stream with the low byte first, while the samples fill each word
        // from its top bits down.
        for (uint16_t w : c.words)
            bytes.insert(bytes.end(), {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)});
        std::vector<uint16_t> out(8, 0);
        // The count comes from the bits at hand: 3 words give 4 samples of 12 bits, 5 words give 8
        // of 10 bits and 7 words give 8 of 14 bits. The output of 8 is enough for all three.
        UnpackMlvSamples(bytes.data(), c.words.size() * 16 / size_t(c.bits), c.bits, out.data());
        EXPECT_EQ(out[c.index], c.expected) << c.bits;
    }
    std::mt19937 random(114);
    for (int bits : {10, 12, 14}) {
        // A multiple of 8 samples fills whole words at all three depths, so no group is left
        // incomplete. The fixed seed makes a failure repeatable.
        std::vector<uint16_t> samples(8 * 37);
        for (uint16_t& s : samples)
            s = static_cast<uint16_t>(random() & ((1u << bits) - 1));
        const std::vector<uint8_t> bytes = Pack(samples, bits);
        std::vector<uint16_t> out(samples.size());
        UnpackMlvSamples(bytes.data(), samples.size(), bits, out.data());
        EXPECT_EQ(out, samples) << bits;
    }
}

TEST(Lj92Decoder, AllPredictorsRoundTrip)
{
    std::mt19937 random(92);
    // An odd width and height rule out that the decoder relies on even sizes. With 4 components
    // this makes 13 * 7 * 4 = 364 samples.
    const int w = 13, h = 7;
    for (int components : {1, 2, 4})
        for (int precision : {12, 14, 16}) {
            std::vector<uint16_t> s(size_t(w) * h * components);
            for (uint16_t& v : s)
                v = static_cast<uint16_t>(random() & ((1u << precision) - 1));
            // The prediction at the first row and first column differs from that inside the
            // picture. Random samples leave large differences everywhere, so a wrong neighbour in
            // one of the seven formulas cannot stay hidden.
            for (int predictor = 1; predictor <= 7; ++predictor) {
                const std::vector<uint8_t> stream = EncodeLj92(s, w, h, precision, predictor, components);
                Lj92Decoder d;
                ASSERT_TRUE(d.ParseHeader(stream.data(), stream.size())) << predictor;
                EXPECT_EQ(d.predictor, predictor);
                EXPECT_EQ(d.components, components);
                ASSERT_EQ(d.SampleCount(), s.size());
                std::vector<uint16_t> out(s.size());
                ASSERT_TRUE(d.DecodeScan(out.data(), out.size())) << predictor;
                EXPECT_EQ(out, s) << components << " " << precision << " " << predictor;
            }
        }
    // Random 16-bit samples give stuffed 0xFF bytes in the entropy data.
    std::vector<uint16_t> s(1024);
    for (uint16_t& v : s)
        v = static_cast<uint16_t>(random());
    const std::vector<uint8_t> stream = EncodeLj92(s, 32, 32, 16, 1);
    // A 0xFF in the entropy data is followed by a stuffed 0x00 that the decoder must drop. The
    // search makes sure that this case really occurs in the stream before the round trip is taken
    // as proof.
    bool stuffed = false;
    for (size_t i = 0; i + 1 < stream.size(); ++i)
        stuffed = stuffed || (stream[i] == 0xFF && stream[i + 1] == 0x00);
    EXPECT_TRUE(stuffed);
    Lj92Decoder d;
    ASSERT_TRUE(d.ParseHeader(stream.data(), stream.size()));
    std::vector<uint16_t> out(s.size());
    ASSERT_TRUE(d.DecodeScan(out.data(), out.size()));
    EXPECT_EQ(out, s);
}

TEST(Lj92Decoder, DamagedStreamsAreRefused)
{
    const std::vector<uint16_t> s(16, 100);
    const std::vector<uint8_t> good = EncodeLj92(s, 4, 4, 12, 1);
    // The predictor byte of the scan header, a precision of 1, every cut.
    std::vector<uint8_t> bad = good;
    const uint8_t scanMarker[2] = {0xFF, 0xDA};
    const size_t sos = static_cast<size_t>(std::search(bad.begin(), bad.end(), scanMarker, scanMarker + 2) - bad.begin());
    ASSERT_LT(sos, bad.size());
    // Behind the two marker bytes come two of length, one for the component count and two for the
    // component, so the predictor is at 7. The highest defined predictor is 7, which makes 8
    // invalid.
    bad[sos + 7] = 8;
    Lj92Decoder d;
    EXPECT_FALSE(d.ParseHeader(bad.data(), bad.size()));
    bad = good;
    // Start marker, frame marker and length take the first 6 bytes; the precision follows at index
    // 6.
    bad[6] = 1;
    EXPECT_FALSE(d.ParseHeader(bad.data(), bad.size()));
    // A stream cut anywhere before the end of its entropy data is refused;
    // cut only in its closing marker it still decodes whole.
    const size_t entropyEnd = good.size() - 2;
    for (size_t cut = 0; cut < good.size(); ++cut) {
        Lj92Decoder c;
        // A cut inside the headers may be refused here already. Where the header still parses, the
        // scan must succeed exactly for the two cuts that leave all entropy data in place.
        if (c.ParseHeader(good.data(), cut)) {
            std::vector<uint16_t> out(c.SampleCount());
            EXPECT_EQ(c.DecodeScan(out.data(), out.size()), cut >= entropyEnd) << cut;
        }
    }
}

// The entropy data of a 16 x 8 frame; offset of its first byte and of the
// closing marker.
struct Lj92Frame {
    std::vector<uint16_t> samples;
    std::vector<uint8_t> stream;
    size_t entropy = 0, end = 0;
};

// The values rise smoothly with a small irregular part, so differences of several sizes are coded.
// The largest possible sum stays below 5200 and so within 14 bits.
Lj92Frame MakeLj92Frame()
{
    Lj92Frame f;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            f.samples.push_back(static_cast<uint16_t>(1000 + x * 97 + y * 389 + (x * y) % 7));
    f.stream = EncodeLj92(f.samples, 16, 8, 14, 1);
    const uint8_t sos[2] = {0xFF, 0xDA};
    const size_t at = static_cast<size_t>(std::search(f.stream.begin(), f.stream.end(), sos, sos + 2) - f.stream.begin());
    // The scan header's length counts its own two bytes but not the marker. With one component it
    // is 8, so the data begins 10 bytes after the marker.
    f.entropy = at + 2 + (size_t(f.stream[at + 2]) << 8 | f.stream[at + 3]);
    f.end = f.stream.size() - 2;
    return f;
}

// The function changes the stream in place and gets the borders of the entropy data, so a case
// need not search for them. It is a plain function pointer, which a lambda fits only without
// captures.
struct Lj92DamageCase {
    const char* name;
    void (*damage)(std::vector<uint8_t>& stream, size_t entropy, size_t end);
    bool decodes;
};

// Zero bits decode as differences of 0, so a cut stream used to end in
// invented samples; a stream that needs bits behind its data or behind a
// marker in its data is refused instead.
TEST(Lj92Decoder, CutOrMarkedEntropyDataIsRefused)
{
    const Lj92DamageCase cases[] = {
        {"Whole", [](std::vector<uint8_t>&, size_t, size_t) {}, true},
        {"WithoutClosingMarker", [](std::vector<uint8_t>& s, size_t, size_t end) { s.resize(end); }, true},
        {"CutAtHalf", [](std::vector<uint8_t>& s, size_t a, size_t end) { s.resize(a + (end - a) / 2); }, false},
        {"CutAtHalfThenClosed",
         [](std::vector<uint8_t>& s, size_t a, size_t end) {
             s.resize(a + (end - a) / 2);
             s.insert(s.end(), {0xFF, 0xD9});
         },
         false},
        {"RestartMarkerAtHalf",
         [](std::vector<uint8_t>& s, size_t a, size_t end) {
             s[a + (end - a) / 2] = 0xFF;
             s[a + (end - a) / 2 + 1] = 0xD0;
         },
         false},
        {"LastDataByteRemoved", [](std::vector<uint8_t>& s, size_t, size_t end) { s.erase(s.begin() + long(end) - 1); },
         false},
    };
    const Lj92Frame f = MakeLj92Frame();
    for (const Lj92DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> stream = f.stream;
        c.damage(stream, f.entropy, f.end);
        Lj92Decoder d;
        // All damage lies behind the scan header, so the header has to parse in each case and the
        // refusal must come from DecodeScan.
        ASSERT_TRUE(d.ParseHeader(stream.data(), stream.size()));
        std::vector<uint16_t> out(d.SampleCount());
        EXPECT_EQ(d.DecodeScan(out.data(), out.size()), c.decodes);
        if (c.decodes) {
            EXPECT_EQ(out, f.samples);
        }
    }
}

// Frame numbers follow time, not the place in the file: with the times 3000, 1000, 2000, frame 0
// is the one of 1000. A sorted copy gives the expected order.
void ExpectFrames(MlvFile& file, const Recording& r)
{
    std::vector<uint64_t> order = r.timestamps;
    std::sort(order.begin(), order.end());
    ASSERT_EQ(file.frameCount, int32_t(order.size()));
    for (size_t f = 0; f < order.size(); ++f) {
        std::vector<uint16_t> samples;
        const char* error = file.ReadSamples(int32_t(f), samples);
        ASSERT_EQ(error, nullptr) << f << " " << error;
        // Compares the first w * h samples. Further ones are cut off, and missing ones would
        // appear as zeros and fail the comparison.
        samples.resize(size_t(r.w) * r.h);
        EXPECT_EQ(samples, FrameSamples(r, order[f])) << f;
    }
}

struct RecordingCase {
    const char* name;
    int bits;
    bool compressed;
};

class MlvRecordings : public ::testing::TestWithParam<RecordingCase> {};

// Frames come in timestamp order past a foreign block, packed or
// compressed, and open through the iterator as raw frames.
TEST_P(MlvRecordings, FramesInTimestampOrder)
{
    Recording r;
    r.bits = GetParam().bits;
    r.compressed = GetParam().compressed;
    const std::string path = WriteRecording(r, "order.mlv");
    MlvFile file;
    ASSERT_EQ(file.Open(path.c_str()), 3);
    EXPECT_EQ(file.index.foreignBlocks, 1u);
    EXPECT_EQ(file.width, 8);
    EXPECT_EQ(file.blackLevel, 2048);
    ExpectFrames(file, r);
    EXPECT_EQ(GetFileKind(path.c_str(), nullptr), FileKindMlv);
    EXPECT_EQ(GetImageFileFrameCount(path.c_str(), FileKindUnknown, nullptr), 3);
    ImageFileIter it;
    ASSERT_TRUE(it.Open(path.c_str(), 2, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.bits, r.bits);
    EXPECT_EQ(it.Columns(), 8u);
    EXPECT_EQ(it.Rows(), 4u);
    // Three frames have the numbers 0 to 2, so 3 is the first that must be refused.
    EXPECT_FALSE(it.Open(path.c_str(), 3, true, FileKindUnknown));
    EXPECT_STREQ(it.ErrorText(), "Die MLV-Datei enthält kein geeignetes Bild!");
}

INSTANTIATE_TEST_SUITE_P(Kinds, MlvRecordings,
                         ::testing::Values(RecordingCase{"Packed10", 10, false}, RecordingCase{"Packed12", 12, false},
                                           RecordingCase{"Packed14", 14, false},
                                           RecordingCase{"Compressed14", 14, true}),
                         [](const auto& i) { return std::string(i.param.name); });

// The iterator gets the address of a local string and collects its lines there while opening. The
// pointer is taken back before the function returns, since the iterator belongs to the caller and
// outlives the string.
std::string InfoOf(const Recording& r, ImageFileIter& it, int frame = 0)
{
    const std::string path = WriteRecording(r, "info.mlv");
    NewStr info;
    it.infoText = &info;
    const bool ok = it.Open(path.c_str(), frame, true, FileKindUnknown);
    it.infoText = nullptr;
    EXPECT_TRUE(ok) << it.ErrorText();
    return info.Text() ? info.Text() : "";
}

bool Has(const std::string& text, const std::string& line)
{
    return text.find(line) != std::string::npos;
}

TEST(MlvFile, InformationLines)
{
    struct Shutter {
        uint32_t us;
        const char* line;
    };
    // Short times are shown as a fraction, 1000000 / 5000 = 200 giving 1/200 s, and longer ones as
    // a decimal number, with six places from the 2 s case on.
    for (const Shutter& c : {Shutter{5000, "Shutter speed: 1/200 s\r\n"}, Shutter{20000, "Shutter speed: 1/50 s\r\n"},
                             Shutter{700000, "Shutter speed: 0.7 s\r\n"},
                             Shutter{2000000, "Shutter speed: 2.000000 s\r\n"}}) {
        Recording r;
        r.exposures = {{0, c.us}};
        ImageFileIter it;
        const std::string info = InfoOf(r, it);
        EXPECT_TRUE(Has(info, c.line)) << info;
        // 24000 / 1001 is 23.976, which is rounded to 24.0 with one decimal place.
        EXPECT_TRUE(Has(info, "Frame rate: 24.0 fps\r\nISO speed: 800\r\n")) << info;
        EXPECT_TRUE(Has(info, "Binning: [0x0]\r\nSkipping: [0, 0]\r\n")) << info;
        EXPECT_TRUE(Has(info, "Camera: Morwent M5\r\nLens: No electronic lens\r\n")) << info;
        EXPECT_TRUE(Has(info, "\r\nRaw Black level: 2048, Raw White level: 15000\r\n")) << info;
    }
    // No exposure block: ISO 0 and no shutter line; the readout of RAWC.
    Recording r;
    r.exposures.clear();
    r.withRawc = true;
    ImageFileIter it;
    const std::string info = InfoOf(r, it);
    EXPECT_TRUE(Has(info, "ISO speed: 0\r\nBinning: [3x1]\r\nSkipping: [1, 2]\r\n")) << info;
    EXPECT_FALSE(Has(info, "Shutter"));
}

// A frame before the first exposure entry takes the first; later frames the
// last entry not after them.
TEST(MlvFile, ExposureOfEachFrame)
{
    Recording r;
    // The frames are at 1000, 2000 and 3000. The first lies before both entries and takes the one
    // of 1500, the second lies behind that one, and the third is past 2500 and changes to 1/200 s.
    r.exposures = {{1500, 20000}, {2500, 5000}};
    for (auto [frame, line] : {std::pair<int, const char*>{0, "1/50 s"}, {1, "1/50 s"}, {2, "1/200 s"}}) {
        ImageFileIter it;
        const std::string info = InfoOf(r, it, frame);
        EXPECT_TRUE(Has(info, line)) << frame << info;
    }
}

// A dark image of zeros in the size of the frame with a fixed applied black. Since AdjustToBlack
// does nothing, the 2000 in the information line can only have come from AppliedBlack.
class FakeDark : public RawDarkSource {
public:
    FakeDark(int w, int h)
    {
        const int32_t extents[2] = {w, h};
        dark_.InitN(ArryElemType::Double, 2, extents);
        dark_.FillZero();
    }
    const Arry* RawDarkImage() const override { return &dark_; }
    void AdjustToBlack(int32_t) override {}
    int32_t AppliedBlack() const override { return 2000; }

private:
    Arry dark_;
};

TEST(MlvFile, AppliedBlackOfARawDark)
{
    Recording r;
    FakeDark dark(r.w, r.h);
    ImageFileIter it;
    it.rawDark = &dark;
    // The bracket with the applied black depends on the flags. With the dark source and this flag
    // it shows the source's 2000; the second iterator has no source and shows 0.
    it.raw.rawFlags = kRawDarkIsRaw;
    const std::string info = InfoOf(r, it);
    EXPECT_TRUE(Has(info, "\r\nRaw Black level: 2048 (2000 applied), Raw White level: 15000\r\n")) << info;
    ImageFileIter never;
    never.raw.rawFlags = 0x20;
    EXPECT_TRUE(Has(InfoOf(r, never), "Raw Black level: 2048 (0 applied)"));
}

// A chunk file takes the format from its base file; without the base file
// its frames cannot be decoded.
TEST(MlvFile, ChunkUsesTheBaseFile)
{
    Recording r;
    r.foreignBlock = false;
    const std::string base = TestTempPath("chunked.mlv");
    imagetest::WriteBytes(base, Headers(r));
    // "mlv" is exchanged for "M01" at the end, so chunk and base share folder and name. The base
    // holds just the headers and the chunk just the frames, so neither is enough alone.
    const std::string chunk = base.substr(0, base.size() - 3) + "M01";
    imagetest::WriteBytes(chunk, Frames(r));
    MlvFile file;
    ASSERT_EQ(file.Open(chunk.c_str()), 3);
    ExpectFrames(file, r);
    // No lonely.mlv is written. The file begins with a frame block instead of a file header, and
    // its kind is passed in rather than left to be detected.
    const std::string lone = TestTempPath("lonely.M01");
    imagetest::WriteBytes(lone, Frames(r));
    ImageFileIter it;
    EXPECT_FALSE(it.Open(lone.c_str(), 0, true, FileKindMlv));
    EXPECT_STREQ(it.ErrorText(), "Das Format des MLV-Videos konnte nicht bestimmt werden!\n\r(Falls es sich um eine "
                                 "MLV-Erweiterungsdatei handelt, konnte das Basis-MLV nicht gefunden werden.)");
}

struct DamageCase {
    const char* name;
    void (*damage)(std::vector<uint8_t>& file, size_t firstFrame);
    int frames;             // frames indexed
    const char* frameError; // of frame 0, null when it reads
};

class MlvDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(MlvDamage, EndsCleanly)
{
    Recording r;
    r.foreignBlock = false;
    // In ascending order, so frame 0 is also the first frame block in the file, the one that the
    // damage functions reach through its offset.
    r.timestamps = {1000, 2000};
    std::vector<uint8_t> file = Headers(r);
    const size_t first = file.size();
    const std::vector<uint8_t> frames = Frames(r);
    file.insert(file.end(), frames.begin(), frames.end());
    GetParam().damage(file, first);
    const std::string path = TestTempPath("damaged.mlv");
    imagetest::WriteBytes(path, file);
    MlvFile f;
    const int32_t n = f.Open(path.c_str());
    EXPECT_EQ(n, GetParam().frames);
    // If no frame was indexed there is nothing to read, and the expected error text is not looked
    // at.
    if (n > 0) {
        std::vector<uint16_t> samples;
        const char* error = f.ReadSamples(0, samples);
        if (GetParam().frameError)
            EXPECT_STREQ(error, GetParam().frameError);
        else
            EXPECT_EQ(error, nullptr);
    }
}

// The cases separate two stages. A block whose size is below its header or beyond the file is
// dropped while indexing, so 0 or 1 frames remain. Wrong contents are found when reading: at 52 +
// 44 the depth becomes 16, and at 52 + 18 the height becomes 400, which needs 8 * 400 * 14 / 8 =
// 5600 bytes where 56 are stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, MlvDamage,
    ::testing::Values(
        DamageCase{"SixteenBitDepth", [](std::vector<uint8_t>& f, size_t) { Put(f, 52 + 44, 16, 4); }, 2,
                   "Frame-Format nicht bekannt"},
        DamageCase{"BlockSizeBelowHeader", [](std::vector<uint8_t>& f, size_t at) { Put(f, at + 4, 8, 4); }, 0,
                   nullptr},
        DamageCase{"FrameSpacePastTheBlock", [](std::vector<uint8_t>& f, size_t at) { Put(f, at + 28, 1 << 20, 4); },
                   2, "Frame-Format nicht bekannt"},
        DamageCase{"FrameLargerThanItsData", [](std::vector<uint8_t>& f, size_t) { Put(f, 52 + 18, 400, 2); }, 2,
                   "Frame-Format nicht bekannt"},
        DamageCase{"FrameBlockPastTheFile", [](std::vector<uint8_t>& f, size_t at) { Put(f, at + 4, 1u << 31, 4); },
                   0, nullptr},
        DamageCase{"SecondFrameCut", [](std::vector<uint8_t>& f, size_t) { f.resize(f.size() - 3); }, 1, nullptr}),
    [](const auto& i) { return std::string(i.param.name); });

// A superpixel block larger than the 8 x 4 frame makes no picture: the
// frame is refused with the reader's text, never with an empty one.
TEST(MlvFile, SuperpixelLargerThanTheFrameGivesTheReadError)
{
    Recording r;
    const std::string path = WriteRecording(r, "superpixel.mlv");
    for (uint16_t choice : {uint16_t(8), uint16_t(13)}) { // 5 x 5 and 10 x 10 blocks
        ImageViewParams params;
        params.decodeChoice = choice;
        ImageFileIter it(&params);
        // Both targets are tried, pixel array and bitmap, since either could otherwise end up with
        // no rows.
        for (bool asArray : {true, false}) {
            EXPECT_FALSE(it.Open(path.c_str(), 0, asArray, FileKindUnknown)) << choice;
            EXPECT_STREQ(it.ErrorText(), "Fehler beim Lesen der MLV-Datei") << choice;
        }
    }
    // A 2 x 2 block still makes a 4 x 2 picture.
    ImageViewParams params;
    // 8 / 2 columns and 4 / 2 rows, so the limit lies in the size of the frame and not in the use
    // of blocks.
    params.decodeChoice = 1;
    ImageFileIter it(&params);
    ASSERT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.Columns(), 4u);
    EXPECT_EQ(it.Rows(), 2u);
}

// A compressed frame with a marker in the middle of its entropy data is
// a read error; the other frame of the file still reads.
TEST(MlvFile, DamagedCompressedFrameIsAReadError)
{
    Recording r;
    r.compressed = true;
    r.foreignBlock = false;
    r.timestamps = {1000, 2000};
    std::vector<uint8_t> file = Headers(r);
    const size_t first = file.size();
    const std::vector<uint8_t> frames = Frames(r);
    file.insert(file.end(), frames.begin(), frames.end());
    const uint8_t sos[2] = {0xFF, 0xDA};
    const auto data = file.begin() + long(first + 32 + r.frameSpace);
    // The search starts at the data of the first frame, because the same two bytes could turn up
    // by chance in the blocks before it.
    const size_t at = static_cast<size_t>(std::search(data, file.end(), sos, sos + 2) - file.begin());
    const size_t entropy = at + 2 + (size_t(file[at + 2]) << 8 | file[at + 3]);
    // The low two bytes of the stored size are enough for a block this small.
    const size_t blockEnd = first + (size_t(file[first + 4]) | size_t(file[first + 5]) << 8);
    // The closing marker's 2 bytes are left out of the range, so the new marker falls into the
    // entropy data.
    const size_t middle = entropy + (blockEnd - 2 - entropy) / 2;
    file[middle] = 0xFF;
    file[middle + 1] = 0xD9;
    const std::string path = TestTempPath("marked.mlv");
    imagetest::WriteBytes(path, file);
    MlvFile f;
    ASSERT_EQ(f.Open(path.c_str()), 2);
    std::vector<uint16_t> samples;
    EXPECT_STREQ(f.ReadSamples(0, samples), "Fehler beim Lesen der MLV-Datei");
    EXPECT_EQ(f.ReadSamples(1, samples), nullptr);
    samples.resize(size_t(r.w) * r.h);
    EXPECT_EQ(samples, FrameSamples(r, 2000));
}

struct ClaimCase {
    const char* name;
    bool compressed;
    const char* text;
};

// A frame block of a few hundred bytes that claims 16384 x 16384 samples
// (the largest count a frame may have) is refused before its sample
// buffer is made: the buffer stays empty.
TEST(MlvFile, ClaimedFrameLargerThanItsBlockIsRefusedBeforeAllocating)
{
    const ClaimCase cases[] = {
        {"Packed", false, "Frame-Format nicht bekannt"},
        {"Compressed", true, "Fehler beim Lesen der MLV-Datei"},
    };
    for (const ClaimCase& c : cases) {
        SCOPED_TRACE(c.name);
        Recording r;
        r.compressed = c.compressed;
        // 16384 still fits the 16-bit fields for width and height. Packed at 14 bits such a frame
        // would need 469762048 bytes, against the 360 that are there.
        r.w = r.h = 16384;
        r.timestamps = {1000};
        std::vector<uint8_t> file = Headers(r);
        std::vector<uint8_t> data(360, 0x5A);
        if (c.compressed) {
            // For the compressed case a genuine 8 x 8 stream is made first and its size fields are
            // patched afterwards, so everything else in the header stays valid and the claim alone
            // is wrong.
            data = EncodeLj92(std::vector<uint16_t>(64, 300), 8, 8, 14, 1);
            for (size_t k : {size_t(7), size_t(9)}) {
                data[k] = 0x40; // 16384 lines and samples per line
                data[k + 1] = 0x00;
            }
        }
        std::vector<uint8_t> vidf = Block("VIDF", 32 + data.size(), 1000);
        std::copy(data.begin(), data.end(), vidf.begin() + 32);
        file.insert(file.end(), vidf.begin(), vidf.end());
        // Guards the test itself: the file has to be tiny for the claim to be absurd.
        ASSERT_LT(file.size(), 1000u);
        const std::string path = TestTempPath("claim.mlv");
        imagetest::WriteBytes(path, file);
        MlvFile f;
        ASSERT_EQ(f.Open(path.c_str()), 1);
        std::vector<uint16_t> samples;
        EXPECT_STREQ(f.ReadSamples(0, samples), c.text);
        // The capacity is checked because a vector that was filled and cleared again would also
        // have size 0 but keep its memory.
        EXPECT_EQ(samples.capacity(), 0u);
    }
}

// Seeded byte changes of a recording never crash or hang.
TEST(MlvFile, SeededMutationsNeverCrash)
{
    Recording r;
    r.compressed = true;
    std::vector<uint8_t> whole = Headers(r);
    const std::vector<uint8_t> frames = Frames(r);
    whole.insert(whole.end(), frames.begin(), frames.end());
    std::mt19937 random(71);
    const std::string path = TestTempPath("mutant.mlv");
    for (int round = 0; round < 300; ++round) {
        // Starts from the intact file in each round, so the changes do not add up and a failing
        // round depends on the seed alone.
        std::vector<uint8_t> bytes = whole;
        for (int k = 0; k < 3; ++k)
            bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        imagetest::WriteBytes(path, bytes);
        MlvFile f;
        const int32_t n = f.Open(path.c_str());
        // Whatever number of frames Open still finds is read to the end. The results are ignored,
        // since a changed byte may give an error or just other samples.
        for (int32_t i = 0; i < n; ++i) {
            std::vector<uint16_t> samples;
            (void)f.ReadSamples(i, samples);
        }
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
