// The fixed-size camera raw frames and the text tables: size by file length,
// the rotated samples, row order, decimal comma, short and foreign lines,
// claimed sizes the file cannot hold, and the black and white rule shared by
// the grey formats.
#include "image/FixedRawFile.h"
#include "image/TextTableImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/AsciiFile.h"
#include "data/UnknownFile.h"
#include "image/ImageFileInfo.h"
#include "image/ImageFileIter.h"
#include "image/ImageFileTestUtil.h"
#include "image/SifFile.h"

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;

constexpr int32_t kRawWidth = 1388;
constexpr int32_t kRawHeight = 1040;
// 1388 x 1040 samples of 2 bytes take 2887040 bytes. The 1912 bytes that remain stay zero in the
// files WriteRaw() makes at this length.
constexpr size_t kRawLength = 2888952;

// A raw file whose sample (x, y) (y = 0 the first file row) is fn(x, y).
std::string WriteRaw(const char* name, size_t length, uint16_t (*fn)(int32_t, int32_t))
{
    std::vector<uint8_t> bytes(length, 0);
    for (int32_t y = 0; y < kRawHeight; ++y)
        for (int32_t x = 0; x < kRawWidth; ++x) {
            // The casts to size_t come before the multiplication, so the byte position is computed
            // in size_t and not in int32_t.
            const size_t i = (size_t(y) * kRawWidth + size_t(x)) * 2;
            // Lets a caller ask for a length too short for all samples; those that do not fit are
            // left out.
            if (i + 1 < length) {
                const uint16_t v = fn(x, y);
                // Low byte first: 0x1230 is stored as 30 12.
                bytes[i] = static_cast<uint8_t>(v);
                bytes[i + 1] = static_cast<uint8_t>(v >> 8);
            }
        }
    const std::string path = TestTempPath(name);
    WriteBytes(path, bytes);
    return path;
}

// A 12-bit value in the upper bits of the word, with the low four bits zero. For (700, 517) the
// sum 4900 + 1551 = 6451 is cut to 2355 = 0x933 and stored as 0x9330. The zero low bits make the
// reader's rotation equal to a plain shift right by 4, which the test uses for its expected
// values.
uint16_t RawPattern(int32_t x, int32_t y)
{
    return static_cast<uint16_t>(((x * 7 + y * 3) & 0xFFF) << 4);
}

TEST(FixedRawFile, LengthGivesSizeAndSamplesAreRotated)
{
    const std::string path = WriteRaw("camera.raw", kRawLength, RawPattern);
    EXPECT_EQ(GetFileKind(path.c_str(), nullptr), FileKindRawFrame);
    NewStr info;
    ImageFileIter it;
    it.infoText = &info;
    ASSERT_TRUE(it.ReadInfo(path.c_str(), 0, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.width, kRawWidth);
    EXPECT_EQ(it.height, kRawHeight);
    // The reported depth is that of the sample values, not the 16 bits each one takes in the file.
    EXPECT_EQ(it.bits, 12);
    EXPECT_EQ(it.channels, 1);
    // The file holds only samples and zeros, so this text and the size come from its length.
    EXPECT_STREQ(info.Text(), "FOB432SB F7M0 1388x1040");
    ASSERT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.formatCode, kFormatFixedRaw);
    const Arry* a = it.GetArray();
    ASSERT_NE(a, nullptr);
    // The first file row is the last array row; 0x1230 becomes 0x0123.
    for (int32_t y : {0, 1, 517, kRawHeight - 1})
        for (int32_t x : {0, 1, 700, kRawWidth - 1}) {
            const auto v = static_cast<uint16_t>(RawPattern(x, y) >> 4);
            EXPECT_EQ(PixelBits(*a, x, kRawHeight - 1 - y), dRGB16Pixel(v, v, v).Bits()) << x << " " << y;
        }
    EXPECT_EQ(ReadFixedRawImage(path.c_str(), 0, 1, true, &it, true), 0);

    // The same word at each place, so the pixel checked below may lie anywhere. The rotation moves
    // the low four bits to the top: 0x1230 becomes 0x0123.
    const std::string one = WriteRaw("rotate.raw", kRawLength, [](int32_t, int32_t) { return uint16_t(0x1230); });
    ASSERT_TRUE(it.Open(one.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(PixelAt(*it.GetArray(), 5, 5).Red(), 0x0123);

    // One byte more is no file of this kind.
    const std::string longer = WriteRaw("longer.raw", kRawLength + 1, RawPattern);
    EXPECT_NE(GetFileKind(longer.c_str(), nullptr), FileKindRawFrame);
    // Called directly, without the kind being looked up first, the reader turns the wrong length
    // down itself.
    EXPECT_EQ(ReadFixedRawImage(longer.c_str(), 0, 0, true, &it, true), 0);
    int32_t w = 0, h = 0;
    const char* model = nullptr;
    // The second known length needs no file, as the function works on the number alone. The
    // samples take 688 x 516 x 2 = 710016 bytes, 2304 fewer than the length given.
    ASSERT_TRUE(FixedRawSize(712320, w, h, model));
    EXPECT_EQ(w, 688);
    EXPECT_EQ(h, 516);
    EXPECT_STREQ(model, "FOB432SB F7M1 688x516 (2x2 Binning)");
}

std::string WriteText(const char* name, const std::string& text)
{
    const std::string path = TestTempPath(name);
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    return path;
}

// The grey values of the frame, row by row from the top of the picture.
std::vector<std::vector<uint16_t>> GreyRows(ImageFileIter& it)
{
    // Stays empty when the iterator gives no array, so a caller must check before it indexes a
    // row.
    std::vector<std::vector<uint16_t>> rows;
    const Arry* a = it.GetArray();
    if (!a)
        return rows;
    const int32_t w = static_cast<int32_t>(a->GetDimSize(0)), h = static_cast<int32_t>(a->GetDimSize(1));
    // Array row 0 is the bottom of the picture, hence the count downwards. y must be signed: the
    // loop ends when it reaches -1, which an unsigned type cannot hold.
    for (int32_t y = h - 1; y >= 0; --y) {
        rows.emplace_back();
        for (int32_t x = 0; x < w; ++x)
            rows.back().push_back(PixelAt(*a, x, y).Red());
    }
    return rows;
}

TEST(TextTableImage, RowsWithDecimalCommaAndShortLines)
{
    const std::string path = WriteText("table.txt", "#TSG Lock-In data consisting of 3 lines with 3 values\n"
                                                    "1,5 2 3\n"
                                                    "4 5,25 6\n"
                                                    "7\n");
    EXPECT_EQ(GetFileKind(path.c_str(), nullptr), FileKindLockIn);
    NewStr info;
    // Filled beforehand to show that ReadInfo replaces the text and does not append to it.
    info.Assign("vorher");
    ImageFileIter it;
    it.infoText = &info;
    ASSERT_TRUE(it.ReadInfo(path.c_str(), 0, FileKindUnknown)) << it.ErrorText();
    // Both sizes agree with the claim in the first line. The last line has a single value and
    // still does not narrow the frame.
    EXPECT_EQ(it.width, 3);
    EXPECT_EQ(it.height, 3);
    EXPECT_STREQ(info.Text(), "#TSG Lock-In data consisting of 3 lines with 3 values");
    ASSERT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.formatCode, kFormatTextTable);
    EXPECT_EQ(it.bits, -16);
    // The short last line keeps the values of the line before.
    EXPECT_EQ(GreyRows(it), (std::vector<std::vector<uint16_t>>{{1, 2, 3}, {4, 5, 6}, {7, 5, 6}}));

    AsciiFile file;
    const std::string rows = "1,5 2,25\n3 4\n";
    file.AttachMemory(rows.data(), static_cast<uint32_t>(rows.size()));
    // The table reader works here on bare rows without the first line of a Lock-In file, and the
    // test names the comma as the decimal sign itself.
    file.SetDecimalPoint(',');
    Arry table;
    std::string message;
    ASSERT_TRUE(ReadTextTable(file, 0, table, message));
    // An empty message means the rows were read to the end with nothing to note.
    EXPECT_EQ(message, "");
    ASSERT_EQ(table.GetDimSize(0), 2u);
    ASSERT_EQ(table.GetDimSize(1), 2u);
    // Dimension 0 counts the columns, but the values of one column lie next to each other. With 2
    // rows, column c and row r sit at v[c * 2 + r], which puts 2,25 at v[2].
    const auto* v = reinterpret_cast<const double*>(table.FirstElemAddress());
    EXPECT_EQ(v[0], 1.5);  // column 0, row 0
    EXPECT_EQ(v[2], 2.25); // column 1, row 0
}

// One text for ReadTextTable() with the result it must give.
struct TableCase {
    const char* name;
    const char* text;
    // How many leading values are passed over in each line. With 1, the line "9 1 2" gives the two
    // columns 1 and 2.
    uint32_t skip;
    bool ok;
    // Compared on success too: a table that ended early is returned with ok true and a note.
    const char* message;
    // Compared only when ok is true; the failing cases put 0 here.
    uint32_t columns, rows;
};

class TextTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(TextTables, ReadEndsWithItsMessage)
{
    const TableCase& c = GetParam();
    AsciiFile file;
    file.AttachMemory(c.text, static_cast<uint32_t>(std::strlen(c.text)));
    Arry table;
    std::string message;
    EXPECT_EQ(ReadTextTable(file, c.skip, table, message), c.ok);
    EXPECT_EQ(message, c.message);
    if (c.ok) {
        EXPECT_EQ(table.GetDimSize(0), c.columns);
        EXPECT_EQ(table.GetDimSize(1), c.rows);
    }
}

// A line with no value left after the skipped ones ends the table, and the lines behind it are not
// read: in LineWithOnlySkipped the lone "0" stops it at two rows. If the very first line has none
// left, there are no columns and the read fails, as in TooFewColumns. The long case has 203 rows
// of one value, so the row count must stay right while the table grows.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextTables,
    ::testing::Values(TableCase{"Plain", "1 2\n3 4\n5 6\n", 0, true, "", 2, 3},
                      TableCase{"LineWithoutNumbers", "1 2\n3 4\nEnde\n5 6\n", 0, true,
                                "Einlesen beendet wegen Formatänderung!", 2, 2},
                      TableCase{"LineWithOnlySkipped", "0 1 2\n0 3 4\n0\n0 5 6\n", 1, true,
                                "Einlesen beendet wegen Formatänderung!", 2, 2},
                      TableCase{"Skipped", "9 1 2\n9 3 4\n", 1, true, "", 2, 2},
                      TableCase{"TooFewColumns", "1\n2\n", 1, false, "Zu wenige Spalten gefunden!", 0, 0},
                      TableCase{"Empty", "", 0, false, "Zu wenige Spalten gefunden!", 0, 0},
                      TableCase{"GrowsPastTheFirstCapacity",
                                "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20\n"
                                "21\n22\n23\n24\n25\n26\n27\n28\n29\n30\n31\n32\n33\n34\n35\n36\n37\n38\n39\n40\n"
                                "41\n42\n43\n44\n45\n46\n47\n48\n49\n50\n51\n52\n53\n54\n55\n56\n57\n58\n59\n60\n"
                                "61\n62\n63\n64\n65\n66\n67\n68\n69\n70\n71\n72\n73\n74\n75\n76\n77\n78\n79\n80\n"
                                "81\n82\n83\n84\n85\n86\n87\n88\n89\n90\n91\n92\n93\n94\n95\n96\n97\n98\n99\n100\n"
                                "101\n102\n103\n104\n105\n106\n107\n108\n109\n110\n111\n112\n113\n114\n115\n116\n"
                                "117\n118\n119\n120\n121\n122\n123\n124\n125\n126\n127\n128\n129\n130\n131\n132\n"
                                "133\n134\n135\n136\n137\n138\n139\n140\n141\n142\n143\n144\n145\n146\n147\n148\n"
                                "149\n150\n151\n152\n153\n154\n155\n156\n157\n158\n159\n160\n161\n162\n163\n164\n"
                                "165\n166\n167\n168\n169\n170\n171\n172\n173\n174\n175\n176\n177\n178\n179\n180\n"
                                "181\n182\n183\n184\n185\n186\n187\n188\n189\n190\n191\n192\n193\n194\n195\n196\n"
                                "197\n198\n199\n200\n201\n202\n203\n",
                                0, true, "", 1, 203}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(TextTableImage, FormatChangeIsANoteAndOtherFramesAreRefused)
{
    const std::string path = WriteText("change.txt", "#TSG Lock-In data consisting of 4 lines with 2 values\n"
                                                     "1 2\n3 4\nx\n5 6\n");
    ImageFileIter it;
    // Open succeeds and errorCode stays 0 although the text is not empty. Callers must judge by
    // the return value, because ErrorText() may also carry a note.
    ASSERT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.errorCode, 0);
    EXPECT_STREQ(it.ErrorText(), "Einlesen beendet wegen Formatänderung!");
    // The frame has the two rows that were read, not the four the first line claims.
    EXPECT_EQ(GreyRows(it), (std::vector<std::vector<uint16_t>>{{1, 2}, {3, 4}}));

    // The second argument picks the frame, counted from 0. This kind of file has only frame 0.
    EXPECT_FALSE(it.Open(path.c_str(), 1, true, FileKindUnknown));
    EXPECT_STREQ(it.ErrorText(), "Die Datei enthält nur ein Bild!");
}

// A 1 KB file that claims 9999 x 9999 values is refused before the table is
// allocated.
TEST(TextTableImage, ClaimedSizeBeyondTheFileIsRefused)
{
    // The claim comes to 99980001 values, about 800 MB as doubles. A value needs at least a digit
    // and a separator, so a file near 1 KB cannot hold more than some hundreds.
    std::string text = "#TSG Lock-In data consisting of 9999 lines with 9999 values\n";
    while (text.size() < 1024)
        text += "1 2 3 4 5 6 7 8\n";
    const std::string path = WriteText("claim.txt", text);
    ImageFileIter it;
    EXPECT_FALSE(it.Open(path.c_str(), 0, true, FileKindUnknown));
    EXPECT_STREQ(it.ErrorText(), "Unerwartet Dateiende erreicht");
    // Info only reports the claim.
    ASSERT_TRUE(it.ReadInfo(path.c_str(), 0, FileKindUnknown));
    // A size from ReadInfo is therefore no promise that Open will succeed.
    EXPECT_EQ(it.width, 9999);
}

struct LevelCase {
    const char* name;
    // Chooses in the test which writer makes the file; the SIF kind takes the default branch.
    uint16_t kind;
};

class GreyLevelRule : public ::testing::TestWithParam<LevelCase> {};

// Black offset 100 and white scale 2: 1100 -> 2000, 50 -> 0, 40000 -> 65535,
// in each grey format.
TEST_P(GreyLevelRule, BlackOffsetAndWhiteScaleApply)
{
    // One value inside the range, one below the black offset and one that overflows after scaling:
    // (40000 - 100) x 2 = 79800.
    const uint16_t samples[3] = {1100, 50, 40000};
    std::string path;
    switch (GetParam().kind) {
    case FileKindLockIn:
        path = WriteText("levels.txt", "#TSG Lock-In data consisting of 1 lines with 3 values\n1100 50 40000\n");
        break;
    // WriteRaw takes a plain function pointer, which a lambda with captures cannot become, so the
    // samples are reached through a static.
    case FileKindRawFrame: {
        static const uint16_t* s = samples;
        path = WriteRaw("levels.raw", kRawLength, [](int32_t x, int32_t) {
            const uint16_t v = x < 3 ? s[x] : 0;
            // Rotates left by 4, the reverse of what the reader does: 1100 = 0x044C is stored as
            // 0x44C0, 40000 = 0x9C40 as 0xC409. All 16 bits survive, so 40000 can be tested
            // although the format reports 12 bits.
            return static_cast<uint16_t>((v << 4) | (v >> 12));
        });
        break;
    }
    default: {
        // A one-row SIF frame written by hand.
        std::string t = "Andor Technology Multi-Channel File\n65538 1\n";
        std::vector<std::string> tok(60, "0");
        tok[54] = "4";
        tok[55] = "15";
        for (size_t i = 0; i < tok.size(); ++i)
            t += (i ? " " : "") + tok[i];
        t += "\n";
        // Three lines are already in t, so n is the zero-based index of the line within the file.
        for (int n = 3; n <= 29; ++n)
            t += n == 28 ? "x 1 1 3 1 1 1 1 3 3\n" : n == 29 ? "65538 1 1 3 1 1 1 0\n" : "-\n";
        t += "0\n0\n";
        std::vector<uint8_t> bytes(t.begin(), t.end());
        for (uint16_t v : samples) {
            // The pixel data are 4-byte floats in the machine's byte order, directly behind the
            // last text line.
            const float f = v;
            uint8_t b[4];
            std::memcpy(b, &f, 4);
            bytes.insert(bytes.end(), b, b + 4);
        }
        path = TestTempPath("levels.sif");
        WriteBytes(path, bytes);
    }
    }
    ImageFileIter it;
    // Set before Open, because the offset and the scale are applied while the frame is read.
    it.raw.blackOffset = 100;
    it.raw.whiteScale = 2;
    ASSERT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    const std::vector<std::vector<uint16_t>> rows = GreyRows(it);
    ASSERT_FALSE(rows.empty());
    ASSERT_GE(rows[0].size(), 3u);
    // Only three values are compared, as the raw frame is 1388 wide. Its rows are all alike, so
    // the top row serves for each format.
    EXPECT_EQ(std::vector<uint16_t>(rows[0].begin(), rows[0].begin() + 3), (std::vector<uint16_t>{2000, 0, 65535}));
    // The bitmap target takes the top byte.
    ASSERT_TRUE(it.Open(path.c_str(), 0, false, FileKindUnknown)) << it.ErrorText();
    // Checked first because GreyRows() returns no rows without an array, and the next line indexes
    // row 0.
    ASSERT_TRUE(it.GetArray());
    // 2000 is 0x07D0; with the low byte gone 0x0700 = 1792 remains.
    EXPECT_EQ(GreyRows(it)[0][0], 2000 & 0xFF00);
}

INSTANTIATE_TEST_SUITE_P(Formats, GreyLevelRule,
                         ::testing::Values(LevelCase{"Sif", FileKindAndorSif}, LevelCase{"Raw", FileKindRawFrame},
                                           LevelCase{"Table", FileKindLockIn}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace ORV_UNITY_ID
