// Programs of the command language run from command files in the real
// client: DS(n).OPENIMG imports a picture into the set through the image
// import the client's menu uses (a 16-bit grey PNG as its 16-bit words, a
// colour PNG as packed colour values, a JPEG as the image window reads it);
// COPY of a closed image window and MOVETO to no position are refused; and
// the answers a program gets where the language has its own rules (PRINT's
// two parameters, GETDATA's channel words, CREATE before an assignment that
// fails, MAPIMAGE of plain numbers).
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "CommandPrograms.h"
#include "ImageWindows.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "calib/MasterImages.h"
#include "data/QuelmoData.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Rows top first; grey: one sample per pixel, colour: three.
struct Picture {
    int width = 0, height = 0, channels = 1, depth = 8;
    std::vector<uint16_t> samples;
    uint16_t At(int x, int row, int c = 0) const { return samples[(size_t(row) * width + x) * channels + c]; }
};

// A sky rising to the right with noise, a star and a hot pixel.
Picture SkyPicture(int w, int h, int channels, int depth)
{
    Picture p{w, h, channels, depth, {}};
    const double top = depth == 16 ? 65535 : 255;
    std::mt19937 rng(321);
    std::normal_distribution<double> noise(0, top / 200);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                const double dx = x - 20.0, dy = row - 14.0;
                double v = top * (0.08 + 0.002 * x + 0.03 * c) + noise(rng) + top * 0.7 * std::exp(-(dx * dx + dy * dy) / 6);
                if (x == 33 && row == 9)
                    v = top;
                p.samples.push_back(static_cast<uint16_t>(std::clamp(v, 0.0, top)));
            }
    return p;
}

void WritePng(const std::string& path, const Picture& p)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, f);
    png_set_IHDR(png, info, p.width, p.height, p.depth, p.channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t rowBytes = size_t(p.width) * p.channels * (p.depth / 8);
    std::vector<png_byte> row(rowBytes);
    for (int r = 0; r < p.height; ++r) {
        for (int i = 0; i < p.width * p.channels; ++i) {
            const uint16_t v = p.samples[size_t(r) * p.width * p.channels + i];
            if (p.depth == 16) {
                row[2 * i] = png_byte(v >> 8);  // PNG samples are big-endian
                row[2 * i + 1] = png_byte(v & 0xFF);
            } else {
                row[i] = png_byte(v);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// An 8-bit colour PNG read back with libpng's simplified API: the decode
// the program's import is held against.
Picture DecodeRgb8(const std::string& path)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    Picture p;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return p;
    image.format = PNG_FORMAT_RGB;
    p.width = int(image.width);
    p.height = int(image.height);
    p.channels = 3;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
        p.samples.assign(bytes.begin(), bytes.end());
    return p;
}

// The 16-bit samples of a grey PNG read row by row with libpng's own reader.
Picture DecodeGrey16(const std::string& path)
{
    Picture p;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return p;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return Picture{};
    }
    png_init_io(png, f);
    png_read_info(png, info);
    p.width = int(png_get_image_width(png, info));
    p.height = int(png_get_image_height(png, info));
    p.depth = 16;
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    for (int r = 0; r < p.height; ++r) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < p.width; ++x)
            p.samples.push_back(uint16_t(row[2 * x] << 8 | row[2 * x + 1]));
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return p;
}

void WriteJpeg(const std::string& path, const Picture& p)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(p.width);
    c.image_height = JDIMENSION(p.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 80, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(p.width) * 3);
    for (int r = 0; r < p.height; ++r) {
        for (int i = 0; i < p.width * 3; ++i)
            row[i] = JSAMPLE(p.samples[size_t(r) * p.width * 3 + i]);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

uint64_t Word(const Arry& a, int x, int y)
{
    Arr2DIter it;
    it.Init(const_cast<Arry*>(&a));
    uint64_t bits = 0;
    std::memcpy(&bits, it.SetPos(x, y), sizeof bits);
    return bits;
}

double Value(const Arry& a, int x, int y)
{
    Arr2DIter it;
    it.Init(const_cast<Arry*>(&a));
    double v = 0;
    std::memcpy(&v, it.SetPos(x, y), sizeof v);
    return v;
}

class ProgramPictures : public CommandProgramTest {
protected:
    void SetUp() override
    {
        CommandProgramTest::SetUp();
        ASSERT_TRUE(EnsureInitialDataSets(Client()));
    }
    void TearDown() override { EXPECT_FALSE(driver_.TimedOut()); }
    // Whether the program stopped with the text (in the window or a box).
    bool Refused(const std::string& out, const std::string& text)
    {
        if (out.find(text) != std::string::npos)
            return true;
        for (const std::string& box : TakeBoxes())
            if (box.find(text) != std::string::npos)
                return true;
        return false;
    }

    ModalDriver driver_;
};

}  // namespace

TEST_F(ProgramPictures, OpenImgOfAGrey16BitPngGivesItsSamples)
{
    const std::string path = TestTempPath("grau16.png");
    WritePng(path, SkyPicture(48, 30, 1, 16));
    const Picture file = DecodeGrey16(path);
    ASSERT_EQ(file.samples.size(), size_t(48 * 30));

    // Mode 1: the 16-bit pixels as read; mode 3: the plain mean grey.
    const std::string out = RunFile("@PRINT(FORMAT(\"%g;\", DS(1).OPENIMG(\"" + path + "\", 1)))\n" +
                                    "@PRINT(FORMAT(\"%g;\", DS(2).OPENIMG(\"" + path + "\", 3)))\n");
    EXPECT_EQ(out, "1;1;");
    EXPECT_TRUE(TakeBoxes().empty());
    const Arry& words = Set(0).Z;
    const Arry& grey = Set(1).Z;
    ASSERT_EQ(words.GetDimSize(0), 48u);
    ASSERT_EQ(words.GetDimSize(1), 30u);
    ASSERT_EQ(grey.GetDimSize(1), 30u);
    EXPECT_EQ(Set(0).X.GetSize1D(), 48u);
    EXPECT_EQ(Set(0).Y.GetSize1D(), 30u);
    int mismatches = 0;
    for (int row = 0; row < 30; ++row)
        for (int x = 0; x < 48; ++x) {
            const int y = 29 - row;  // the set's rows run from the bottom of the picture
            const uint16_t v = file.At(x, row);
            const dRGB16Pixel p = PixelAt(words, x, y);
            mismatches += p.Red() != v || p.Green() != v || p.Blue() != v;
            mismatches += std::abs(Value(grey, x, y) - 3.0 * v * 0.001302083333) > 1e-9;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(PixelAt(words, 33, 29 - 9).Red(), 65535);
}

TEST_F(ProgramPictures, OpenImgOfAColourPngGivesPackedColours)
{
    const std::string path = TestTempPath("farbe.png");
    WritePng(path, SkyPicture(40, 24, 3, 8));
    const Picture file = DecodeRgb8(path);
    ASSERT_EQ(file.samples.size(), size_t(40 * 24 * 3));

    const std::string out = RunFile("@HANDLE D\n@D = DS(3)\n@PRINT(FORMAT(\"%g;\", D.OPENIMG(\"" + path + "\")))\n");
    EXPECT_EQ(out, "1;");
    EXPECT_TRUE(TakeBoxes().empty());
    const Arry& z = Set(2).Z;
    ASSERT_EQ(z.GetDimSize(0), 40u);
    ASSERT_EQ(z.GetDimSize(1), 24u);
    int mismatches = 0;
    for (int row = 0; row < 24; ++row)
        for (int x = 0; x < 40; ++x) {
            const double packed = file.At(x, row, 0) | file.At(x, row, 1) << 8 | file.At(x, row, 2) << 16;
            mismatches += Value(z, x, 23 - row) != packed;
        }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(ProgramPictures, OpenImgOfAJpegGivesWhatTheImageWindowReads)
{
    const std::string path = TestTempPath("foto.jpg");
    WriteJpeg(path, SkyPicture(64, 40, 3, 8));
    const std::string out = RunFile("@HANDLE W\n@W = IMAGE()\n@W.OPENIMG(\"" + path + "\")\n" +
                                    "@PRINT(FORMAT(\"%g;\", DS(2).OPENIMG(\"" + path + "\", 1)))\n");
    EXPECT_EQ(out, "1;");
    const std::vector<BitmapFrame*> windows = ClientImageWindows(Client());
    ASSERT_EQ(windows.size(), 1u);
    const Arry* read = windows[0]->ImageView()->Document().GetImageArray();
    ASSERT_NE(read, nullptr);
    const Arry& z = Set(1).Z;
    ASSERT_EQ(z.GetDimSize(0), read->GetDimSize(0));
    ASSERT_EQ(z.GetDimSize(1), read->GetDimSize(1));
    int mismatches = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            mismatches += Word(z, x, y) != Word(*read, x, y);
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(PixelAt(z, 20, 39 - 14).Green(), PixelAt(z, 5, 39 - 30).Green()) << "the star";
}

// IMAGE(D) of a set of small values (the guide's 0, 85, 170, 255) shows
// them as grey 8.8: each value times 256 in all three channels.
TEST_F(ProgramPictures, ImageOfASetOfSmallValuesShowsThemGrey)
{
    const std::string out = RunFile(
        "@HANDLE D\n@D = CREATE()\n@Z(D) = MATRIX(2, 0, 85, 170, 255)\n"
        "@HANDLE B\n@B = IMAGE(D)\n@PRINT(ISVALID(B))\n");
    EXPECT_EQ(out, "1");
    const std::vector<BitmapFrame*> windows = ClientImageWindows(Client());
    ASSERT_EQ(windows.size(), 1u);
    Arry shown;
    ASSERT_TRUE(windows[0]->ImageView()->Document().CopyCurrentImage(shown, true, false));
    ASSERT_EQ(shown.GetDimSize(0) * shown.GetDimSize(1), 4u);
    std::vector<int> greys;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const dRGB16Pixel p = PixelAt(shown, x, y);
            EXPECT_EQ(p.Green(), p.Red()) << x << "," << y;
            EXPECT_EQ(p.Blue(), p.Red()) << x << "," << y;
            greys.push_back(p.Red());
        }
    std::sort(greys.begin(), greys.end());
    EXPECT_EQ(greys, (std::vector<int>{0, 21760, 43520, 65280}));
}

TEST_F(ProgramPictures, OpenImgOfAMissingFileReportsItAndReadsNothing)
{
    const std::string out =
        RunFile("@PRINT(FORMAT(\"%g;\", DS(1).OPENIMG(\"" + TestTempPath("fehlt.png") + "\", 1)))\n");
    EXPECT_EQ(out, "0;");
    const std::vector<std::string> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].find("noch nicht"), std::string::npos) << boxes[0];
    EXPECT_TRUE(Set(0).Z.IsEmpty());
}

TEST_F(ProgramPictures, CopyOfAClosedImageWindowIsRefused)
{
    const std::string out = RunFile(
        "@HANDLE W\n"
        "@W = IMAGE()\n"
        "@W.CLOSE()\n"
        "@PRINT(COPY(W))\n"
        "@PRINT(\"danach\")\n");
    EXPECT_EQ(out.find("danach"), std::string::npos) << out;
    EXPECT_TRUE(Refused(out, "Dieser Datentyp kann nicht kopiert werden!")) << out;
}

TEST_F(ProgramPictures, MoveToNoPositionIsRefusedAndMovesNothing)
{
    RunFile("@Y(DS(1)) = VECTOR(1, 2)\n@Y(DS(2)) = VECTOR(3, 4, 5)\n");
    for (const char* target : {"0", "0/0", "-3"}) {
        SCOPED_TRACE(target);
        const std::string out =
            RunFile(std::string("@PRINT(DS(2).MOVETO(") + target + "))\n@PRINT(\"danach\")\n");
        EXPECT_EQ(out.find("danach"), std::string::npos) << out;
        EXPECT_TRUE(Refused(out, "Ungültiger Datensatzindex!")) << out;
        EXPECT_EQ(Set(0).Y.GetSize1D(), 2u);
        EXPECT_EQ(Set(1).Y.GetSize1D(), 3u);
    }
    // A position that exists still moves the set.
    EXPECT_EQ(RunFile("@PRINT(FORMAT(\"%g;\", DS(2).MOVETO(1)))\n"), "1;");
    EXPECT_EQ(Set(0).Y.GetSize1D(), 3u);
}

// PRINT takes a value and an option: a third argument is refused by the
// parser, while the same indexed set values are taken as arguments of a
// built-in with more parameters.
TEST_F(ProgramPictures, PrintTakesTwoArgumentsAndIndexedSetValuesAreArgumentsLikeAnyOther)
{
    RunFile("@Y(DS(1)) = VECTOR(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)\n"
            "@Y(DS(2)) = VECTOR(20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31)\n");
    EXPECT_EQ(RunFile("@PRINT(FORMAT(\"%g;%g;%g\", Y(DS(1))[10], Y(DS(1))[0], Y(DS(2))[10]))\n"), "10;0;30");
    EXPECT_EQ(RunFile("@PRINT(Y(DS(1))[10], Y(DS(1))[0])\n"), "10");
    const std::string out = RunFile("@PRINT(Y(DS(1))[10], Y(DS(1))[0], Y(DS(2))[10])\n");
    EXPECT_TRUE(Refused(out, "')' erwartet (zu viele Parameter?)")) << out;
}

// GETDATA's channel is the 16-bit word of each pixel: a window showing a
// set of grey values gives 256 times the values, and bit 9 divides them
// back.
TEST_F(ProgramPictures, GetDataOfAChannelGivesItsSixteenBitWordsAndBitNineTheValues)
{
    const std::string out = RunFile(
        "@Z(DS(3)) = MATRIX(3, 10, 20, 30, 40, 50, 60)\n"
        "@X(DS(3)) = VECTOR(0, 1, 2)\n"
        "@Y(DS(3)) = VECTOR(0, 1)\n"
        "@HANDLE IW\n"
        "@IW = IMAGE()\n"
        "@IW.SETDATA(DS(3), 0)\n"
        "@PRINT(FORMAT(\"%g;\", ARRSUM(IW.GETDATA(64))))\n"
        "@PRINT(FORMAT(\"%g;\", ARRSUM(IW.GETDATA(576))))\n");
    EXPECT_EQ(out, "53760;210;");
}

// The operands of '=' are evaluated before the assignment checks them:
// CREATE has made its set when a number variable refuses the handle.
TEST_F(ProgramPictures, AHandleAssignedToANumberVariableIsRefusedAfterTheSourceRan)
{
    const uint32_t before = Client().Sets().SetCount();
    const std::string out = RunFile("@VAR rv\n@rv = CREATE()\n@PRINT(\"danach\")\n");
    EXPECT_EQ(out.find("danach"), std::string::npos) << out;
    EXPECT_TRUE(Refused(out, "Handles können nicht in anderen Variablentypen gespeichert werden!")) << out;
    EXPECT_EQ(Client().Sets().SetCount(), before + 1);
}

// MAPIMAGE maps an image of packed pixels through the transform: pixels
// keep their colour words; plain numbers hold no colour words and map to
// black pixels (whose bits, read as a number, are tiny).
TEST_F(ProgramPictures, MapImageMapsPackedPixelsAndPlainNumbersAsBlackPixels)
{
    const std::string out = RunFile(
        "@VAR MQ, MZ\n"
        "@MQ = MAPIMAGE(MATRIX(2, RGB16(1000, 2000, 3000), RGB16(1100, 2100, 3100), RGB16(1200, 2200, 3200), "
        "RGB16(1300, 2300, 3300)), VECTOR(0, 0, 0, 0))\n"
        "@PRINT(FORMAT(\"%g,%g,%g;\", RED16(MQ[0,0]), GREEN16(MQ[0,0]), BLUE16(MQ[0,0])))\n"
        "@PRINT(FORMAT(\"%g,%g,%g;\", RED16(MQ[1,1]), GREEN16(MQ[1,1]), BLUE16(MQ[1,1])))\n"
        "@MZ = MAPIMAGE(MATRIX(2, 1, 2, 3, 4), VECTOR(0, 0, 0, 0))\n"
        "@PRINT(FORMAT(\"%g,%g,%g;\", RED16(MZ[0,0]), GREEN16(MZ[0,0]), BLUE16(MZ[1,1])))\n"
        "@PRINT(FORMAT(\"%g;\", MZ[1,1]))\n");
    EXPECT_EQ(out, "1000,2000,3000;1300,2300,3300;0,0,0;1.39067e-309;");
}

}  // namespace ORV_UNITY_ID
