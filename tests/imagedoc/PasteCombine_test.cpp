// Combining the clipboard's image with the local image: the arithmetic by
// its table, the channel mix, hue with intensity against a reference in
// double precision written from the formulas, the texts appended, and the
// refusals (wrong size, cancelled dialog) that leave the image as it was.
// Rows spread over the cores give the same bits as one thread.
#include "imagedoc/PasteCombine.h"

#include "DocTestSupport.h"
#include "data/ClipFormat.h"
#include "data/FakeClipboard.h"
#include "data/XtdClipbdFile.h"
#include "image/ImageFileInfo.h"
#include "imagedoc/ImageClipboard.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <deque>
#include <string>

namespace ORV_UNITY_ID {

namespace {

// Null from the stream's calls means success. A failed ASSERT leaves this helper only, and the
// calling test goes on.
void PutImage(FakeClipboard& port, const Arry& image, const char* text)
{
    XtdClipbdFile stream;
    ASSERT_EQ(stream.WriteArray(image, 0, kXdfImageKey), nullptr);
    ASSERT_EQ(stream.PutOnClipboard(port, text, ClipArray), nullptr);
}

// Plays the user and the window for CombineByPaste. Answers are used up from the front, one per
// dialog, and once they run out a dialog counts as cancelled, so a test that expects no dialog can
// leave them empty.
class Host : public CombineHost {
public:
    std::deque<bool> answers;      // empty: cancel
    std::deque<uint32_t> flags;    // the hue dialog's check boxes, per opening
    ChannelMixSettings mix;
    bool weights = false;
    int colourDialogs = 0;
    ColourCombineOptions keptColour;  // what the window keeps between dialogs
    ChannelMixSettings keptMix;

    ColourCombineOptions& KeptColourCombine() override { return keptColour; }
    ChannelMixSettings& KeptChannelMix() override { return keptMix; }
    // The settings are written before the answer is known, so a cancelled dialog also hands back
    // changed values and the caller has to go by the return value.
    bool EditChannelMix(ChannelMixSettings& s) override
    {
        s = mix;
        return Next();
    }
    bool EditColourCombine(ColourCombineOptions& o) override
    {
        ++colourDialogs;
        // With no flags scripted the options stay as the dialog received them, which lets a test
        // run with the defaults.
        if (!flags.empty()) {
            o.flags = flags.front();
            flags.pop_front();
        }
        return Next();
    }
    bool ImageHasWeights() override { return weights; }
    void SetImageHasWeights() override { weights = true; }

private:
    bool Next()
    {
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

// The order of the members matters: the document refers to the questions and the observer, and the
// clipboard refers to the document, so each is constructed after what it uses. The port belongs to
// the test and must outlive the window.
struct Window {
    ScriptedImageQuestions questions;
    NewWindows observer;
    ImageDocument doc{questions, &observer};
    ImageClipboard clip;
    Host host;
    explicit Window(FakeClipboard& port) : clip(doc, port, questions) {}
};

Arry OnePixel(uint16_t r, uint16_t g, uint16_t b, uint16_t fourth = dRGB16Pixel::kTag)
{
    return DocImage(1, 1, [&](int, int) { return dRGB16Pixel(r, g, b, fourth); });
}

struct ArithCase {
    const char* name;
    int command;
    uint16_t local, clip, result;
};
// The commands are 32 apart. 40000 + 30000 = 70000 is limited to 65535, and the mean of 1 and 2 is
// 1.5, cut to 1. Products are divided by 65536: 65535 * 65535 / 65536 is just above 65534, and
// 32768 * 1000 / 65536 = 500.
const ArithCase kArithmetic[] = {
    {"AddSaturates", 68, 40000, 30000, 65535},
    {"SubtractStopsAtZero", 100, 20000, 30000, 0},
    {"Subtract", 100, 30000, 20000, 10000},
    {"Minimum", 132, 300, 200, 200},
    {"Maximum", 164, 300, 200, 300},
    {"MeanTruncates", 196, 1, 2, 1},
    {"ProductScaled", 228, 65535, 65535, 65534},
    {"ProductHalf", 228, 32768, 1000, 500},
};

} // namespace

class Arithmetic : public ::testing::TestWithParam<ArithCase> {};

TEST_P(Arithmetic, EachChannelByTheTableFourthWordKept)
{
    const ArithCase& c = GetParam();
    FakeClipboard port;
    // The fourth words differ, 77 here and 1234 in the local image, so the test can tell which one
    // was kept.
    PutImage(port, OnePixel(c.clip, c.clip, c.clip, 77), "");
    Window w(port);
    w.doc.SetLocalImage(OnePixel(c.local, c.local, c.local, 1234), false);
    w.clip.CombineByPaste(c.command, w.host);
    const dRGB16Pixel p = DocPixel(w.doc.LocalImage(), 0, 0);
    EXPECT_EQ(p.Red(), c.result);
    EXPECT_EQ(p.Green(), c.result);
    EXPECT_EQ(p.Blue(), c.result);
    EXPECT_EQ(p.Fourth(), 1234);
    EXPECT_TRUE(w.doc.View().ownParams.correctionFlags & kCorrComputedImage);
}
INSTANTIATE_TEST_SUITE_P(PasteCombine, Arithmetic, ::testing::ValuesIn(kArithmetic),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PasteCombine, WithoutLocalImageAddGivesTheClipboardImageAndSubtractBlack)
{
    // The values depend on x and y differently, so swapped axes would show.
    const Arry clip = DocImage(3, 2, [](int x, int y) { return dRGB16Pixel(uint16_t(100 + x), uint16_t(y), 9); });
    for (int command : {68, 100}) {
        FakeClipboard port;
        PutImage(port, clip, "");
        Window w(port);
        // The document has no image yet and acts as a black one of the clipboard's size: adding
        // gives the clipboard's pixels, and subtracting from zero stops at zero.
        w.clip.CombineByPaste(command, w.host);
        ASSERT_EQ(w.doc.LocalImage().GetDimSize(0), 3u);
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 2; ++y) {
                const dRGB16Pixel p = DocPixel(w.doc.LocalImage(), x, y);
                const dRGB16Pixel want = command == 68 ? DocPixel(clip, x, y) : dRGB16Pixel(0, 0, 0);
                EXPECT_EQ(p.Bits(), want.Bits()) << command;
            }
        EXPECT_EQ(w.doc.GetImageArray(), &w.doc.LocalImage());
    }
}

TEST(PasteCombine, ArithmeticWorksOnTheActiveSectionOnly)
{
    FakeClipboard port;
    // The clipboard image has the size of the active section, 2 x 2, not that of the 4 x 4 image.
    PutImage(port, DocImage(2, 2, [](int, int) { return dRGB16Pixel(5, 5, 5); }), "");
    Window w(port);
    w.doc.SetLocalImage(GreyDocImage(4, 4, 10), false);
    // Columns 1 and 2, rows 2 and 3. Inside, 10 + 5 = 15; outside, the 10 must stay.
    const SubFieldRange section[2] = {{1, 2, 1}, {2, 2, 1}};
    w.doc.Sections().Set(1, section);
    w.doc.Sections().SetActive(1);
    w.clip.CombineByPaste(68, w.host);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) {
            const bool inside = x >= 1 && x <= 2 && y >= 2;
            EXPECT_EQ(DocPixel(w.doc.LocalImage(), x, y).Red(), inside ? 15 : 10) << x << "," << y;
        }
}

TEST(PasteCombine, TextsAreAppendedByteForByte)
{
    const struct {
        int command;
        const char* text;
    } cases[] = {
        {68, "Mond\r\n{\r\nBild 2\r\n} addiert"},
        {100, "Mond\r\n{\r\nBild 2\r\n} subtrahiert"},
        {132, "Mond\r\nMinimum mit {\r\nBild 2\r\n} gebildet"},
        {164, "Mond\r\nMaximum mit {\r\nBild 2\r\n} gebildet"},
        {196, "Mond\r\nMittelwert mit {\r\nBild 2\r\n} gebildet"},
        {228, "Mond\r\nMit {\r\nBild 2\r\n} multipliziert"},
        {52, "Mond{\r\nBild 2\r\n} in Ausschnitt eingefügt"},
    };
    // A fresh clipboard and window per case, so that no text is appended to that of the case
    // before.
    for (const auto& c : cases) {
        FakeClipboard port;
        PutImage(port, OnePixel(1, 2, 3), "Bild 2");
        Window w(port);
        w.doc.SetLocalImage(OnePixel(4, 5, 6), false);
        w.doc.SetDescription("Mond");
        w.clip.CombineByPaste(c.command, w.host);
        EXPECT_EQ(w.doc.CurrentDescription(), c.text) << c.command;
    }
    // An empty name is replaced by the word for clipboard. Otherwise the name is put in braces on
    // lines of its own, lines after the first are indented by a tab, and a line break at the end
    // is not doubled.
    EXPECT_EQ(CombineNameText(""), "Zwischenablage");
    EXPECT_EQ(CombineNameText("a\r\nb"), "{\r\na\r\n\tb\r\n}");
    EXPECT_EQ(CombineNameText("a\r\n"), "{\r\na\r\n}");
}

TEST(PasteCombine, HueTextsByOptions)
{
    const std::string name = "{\r\nBild 2\r\n}";
    // Code 38 takes the intensity from the clipboard and names its channels; code 37 takes the
    // colour from there and names none. The new-window flag leaves no trace in the text. The level
    // factor is the inverse of the sum of the chosen weights: red and blue give 1 / (1/3 + 1/3) =
    // 1.500. With all three channels the sum is 1, and no factor is mentioned.
    const struct {
        int code;
        uint32_t flags;
        const char* text;
    } cases[] = {
        {38, kHueGreen | kHueEyeWeights | kHueNewWindow,
         "\r\nFarbton kombiniert mit Intensität (aus Farbe: G, gewichtet) aus { {\r\nBild 2\r\n}\r\n}\n\r"},
        {37, kHueRed | kHueGreen | kHueBlue, "\r\nIntensität kombiniert mit Farbton aus { {\r\nBild 2\r\n}\r\n}\n\r"},
        {37, kHueRed | kHueGreen | kHueBlue | kHueEyeWeights | kHueLevelCorrection,
         "\r\nIntensität(gewichtet) kombiniert mit Farbton aus { {\r\nBild 2\r\n}\r\n}\n\r"},
        {38, kHueRed | kHueBlue | kHueLevelCorrection,
         "\r\nFarbton kombiniert mit Intensität (aus Farben R,B, Pegel x 1.500) aus { {\r\nBild 2\r\n}\r\n}\n\r"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HueIntensityText(c.code, c.flags, name), c.text);
    ChannelMixSettings s;
    // Plane 2 is green. The numbers in the text are the factors for red, green, blue, the fourth
    // word and the plane's own old value; red is 1 by default.
    s.plane = 2;
    s.own = 0.5;
    EXPECT_EQ(ChannelMixText(s, name), "Grün eingefügt (zu RGBA,E = 1|0|0|0|0.5) aus {\r\nBild 2\r\n}");
}

TEST(PasteCombine, ChannelMixRedIntoGreenAndCancelKeepsPixels)
{
    const Arry clip = DocImage(2, 2, [](int x, int y) { return dRGB16Pixel(uint16_t(1000 * (x + 1) + y), 7, 8); });
    for (bool ok : {true, false}) {
        FakeClipboard port;
        PutImage(port, clip, "");
        Window w(port);
        w.doc.SetLocalImage(GreyDocImage(2, 2, 50), false);
        w.host.mix.plane = 2;
        // The host fills in the same mix for both answers, so in the second round only the cancel
        // keeps green at 50.
        w.host.answers = {ok};
        w.clip.CombineByPaste(32, w.host);
        for (int x = 0; x < 2; ++x)
            for (int y = 0; y < 2; ++y) {
                const dRGB16Pixel p = DocPixel(w.doc.LocalImage(), x, y);
                EXPECT_EQ(p.Red(), 50);
                EXPECT_EQ(p.Green(), ok ? DocPixel(clip, x, y).Red() : 50);
                EXPECT_EQ(p.Blue(), 50);
            }
    }
}

TEST(PasteCombine, ChannelMixIntoWeightsSetsTheWeightsFlagAndClamps)
{
    FakeClipboard port;
    PutImage(port, OnePixel(40000, 1, 2), "");
    Window w(port);
    w.doc.SetLocalImage(OnePixel(3, 3, 3, 100), false);
    w.host.mix.plane = 4;
    // 40000 * 2.0 = 80000 does not fit into 16 bits and must end at 65535 instead of wrapping
    // round.
    w.host.mix.red = 2.0;
    w.host.mix.own = 5.0;   // no weights yet: the own plane does not count
    w.host.answers = {true};
    w.clip.CombineByPaste(32, w.host);
    EXPECT_EQ(DocPixel(w.doc.LocalImage(), 0, 0).Fourth(), 65535);
    // The host starts without weights, so the flag can only have been set by the paste itself.
    EXPECT_TRUE(w.host.weights);
}

TEST(PasteCombine, HueIntensityMatchesTheFormulaInDoublePrecision)
{
    // Colour and intensity sources with channels from 0 to 65535.
    const Arry a = DocImage(7, 5, [](int x, int y) {
        return dRGB16Pixel(uint16_t(x * 9000 + y), uint16_t(y * 15000 + 3), uint16_t((x * y * 2111) % 65536));
    });
    // Green is 0 in column 3 and blue is 0 in row 0, so the minimum of the channels, by which flag
    // 128 scales, is also tested at zero.
    const Arry b = DocImage(7, 5, [](int x, int y) {
        return dRGB16Pixel(uint16_t(65535 - x * 800), uint16_t(x == 3 ? 0 : 20000 + y), uint16_t(4000 * y));
    });
    for (int code : {37, 38})
        for (uint32_t flags : {0x07u, 0x02u, 0x0Fu, 0x1Au, 0x85u, 0x9Fu})
            for (int32_t offset : {0, -512, 2560}) {
                SCOPED_TRACE(testing::Message() << code << " " << flags << " " << offset);
                Arry local;
                local.AssignCopy(a, ArryCopyMode::Reset);
                // The pixels are combined in place while a is read again as the reference, so
                // local needs pixels of its own.
                local.MakeUnique();
                ASSERT_TRUE(CombineHueIntensityPixels(GridOf(local), GridOf(b), code, flags, offset));
                for (int x = 0; x < 7; ++x)
                    for (int y = 0; y < 5; ++y) {
                        const dRGB16Pixel C = DocPixel(code == 37 ? b : a, x, y);
                        const dRGB16Pixel I = DocPixel(code == 37 ? a : b, x, y);
                        const bool eye = flags & 8;
                        const double wr = eye ? 0.299 : 1.0 / 3, wg = eye ? 0.587 : 1.0 / 3,
                                     wb = eye ? 0.114 : 1.0 / 3;
                        double sr = flags & 1 ? wr : 0, sg = flags & 2 ? wg : 0, sb = flags & 4 ? wb : 0;
                        // Flag 16 scales the chosen weights so that they add up to 1. With flags
                        // 0x1A only green is chosen, at 0.587, and the factor 1 / 0.587 raises it
                        // to 1.
                        if (flags & 16) {
                            const double k = 1 / (sr + sg + sb);
                            sr *= k, sg *= k, sb *= k;
                        }
                        double q = I.Red() * sr + I.Green() * sg + I.Blue() * sb;
                        // The colour pixel's own brightness uses all three weights, whichever
                        // channels were chosen for the intensity. Dividing by it turns q into the
                        // factor that gives the colour the new intensity.
                        const double h =
                            (C.Red() + offset) * wr + (C.Green() + offset) * wg + (C.Blue() + offset) * wb;
                        // With offset -512 the colour (0, 3, 0) at the corner of a has a negative
                        // brightness. Then q is not divided, and the channels, limited to 0 below,
                        // give black.
                        if (h > 0)
                            q /= h;
                        // Scales by the smallest over the largest channel of the intensity pixel:
                        // a grey pixel keeps q, and one with an empty channel gives 0. Testing m
                        // first also avoids 0 / 0 for black.
                        if (flags & 128) {
                            const double m = std::min({I.Red(), I.Green(), I.Blue()});
                            const double M = std::max({I.Red(), I.Green(), I.Blue()});
                            q = m == 0 ? 0 : q * m / M;
                        }
                        const int cx[3] = {C.Red() + offset, C.Green() + offset, C.Blue() + offset};
                        const dRGB16Pixel got = DocPixel(local, x, y);
                        for (int i = 0; i < 3; ++i) {
                            // A channel below 0 after the offset counts as 0, and the upper limit
                            // is applied before the cast, which drops the fraction and could not
                            // represent a larger value.
                            const double v = std::min(std::max(cx[i], 0) * q, 65535.0);
                            EXPECT_EQ(got.word[i], static_cast<uint16_t>(v)) << x << "," << y << " ch " << i;
                        }
                        // The fourth word is that of the local image, also when the colour comes
                        // from the clipboard.
                        EXPECT_EQ(got.Fourth(), DocPixel(a, x, y).Fourth());
                    }
            }
}

TEST(PasteCombine, HueWithoutColoursAsksAgainAndCancelEnds)
{
    FakeClipboard port;
    PutImage(port, OnePixel(1000, 2000, 3000), "Bild 2");
    Window w(port);
    w.doc.SetLocalImage(OnePixel(4000, 5000, 6000), false);
    // The first dialog is accepted without any channel, which brings the message and opens the
    // dialog again; the second one is cancelled.
    w.host.flags = {0u, 0u};
    w.host.answers = {true, false};
    w.clip.CombineByPaste(38, w.host);
    EXPECT_EQ(w.host.colourDialogs, 2);
    ASSERT_EQ(w.questions.errors.size(), 1u);
    EXPECT_EQ(w.questions.errors[0], "Mindestens eine Farbebene muss für die Intensitätsberechnung ausgewählt werden!");
    EXPECT_EQ(DocPixel(w.doc.LocalImage(), 0, 0).Red(), 4000);
    EXPECT_FALSE(w.observer.made);
}

TEST(PasteCombine, HueIntoANewWindowKeepsThisOne)
{
    FakeClipboard port;
    PutImage(port, OnePixel(1000, 2000, 3000), "Bild 2");
    Window w(port);
    w.doc.SetLocalImage(OnePixel(4000, 5000, 6000), false);
    // No flags are scripted, so the default options apply: green only, weighted, into a new
    // window.
    w.host.answers = {true};
    w.clip.CombineByPaste(38, w.host);
    // An ASSERT, because the next lines use the new window's document.
    ASSERT_TRUE(w.observer.made);
    EXPECT_EQ(DocPixel(w.doc.LocalImage(), 0, 0).Red(), 4000);
    const std::string& text = w.observer.made->CurrentDescription();
    EXPECT_NE(text.find("Farbton kombiniert mit Intensität (aus Farbe: G, gewichtet) aus { {\r\nBild 2\r\n}\r\n}\n\r"),
              std::string::npos);
}

TEST(PasteCombine, WrongSizeLeavesTheImage)
{
    FakeClipboard port;
    PutImage(port, GreyDocImage(3, 3, 9), "");
    Window w(port);
    w.doc.SetLocalImage(GreyDocImage(4, 3, 100), false);
    // One command each for arithmetic, channel mix and hue. The size is checked before a dialog
    // opens, so the count of hue dialogs stays 0 at the end.
    for (int command : {68, 32, 38}) {
        w.clip.CombineByPaste(command, w.host);
        EXPECT_EQ(w.questions.errors.back(), "Das Bild in der Zwischenablage hat nicht die passende Größe!");
        EXPECT_EQ(DocPixel(w.doc.LocalImage(), 0, 0).Red(), 100);
    }
    EXPECT_EQ(w.host.colourDialogs, 0);
}

TEST(PasteCombine, RowsOverTheCoresGiveTheBitsOfOneThread)
{
    const Arry a = DocImage(301, 257, [](int x, int y) {
        return dRGB16Pixel(uint16_t(x * 211 + y * 7), uint16_t(y * 255), uint16_t((x * y) % 65536), uint16_t(x));
    });
    const Arry b = DocImage(301, 257, [](int x, int y) {
        return dRGB16Pixel(uint16_t(65535 - x * 100), uint16_t(x * y % 50000), uint16_t(y * 200), 3);
    });
    auto run = [&](int threads, int which) {
        // The thread count stays set after the run, which is why the test reads it before the
        // first run and restores it at the end.
        omp_set_num_threads(threads);
        Arry local;
        local.AssignCopy(a, ArryCopyMode::Reset);
        local.MakeUnique();
        ChannelMixSettings mix;
        mix.plane = 3, mix.red = 0.3, mix.green = 0.61, mix.weight = 1.5, mix.own = -0.25;
        // 0 to 5 are the six arithmetic operations, 0x20 apart like the commands; 6 is the channel
        // mix into blue with weights, 7 the hue.
        if (which < 6)
            CombineArithmetic(GridOf(local), GridOf(b), 0x40 + 0x20 * which);
        else if (which == 6)
            MixChannels(GridOf(local), GridOf(b), mix, true);
        else
            CombineHueIntensityPixels(GridOf(local), GridOf(b), 37, 0x9B, 300);
        return local;
    };
    const int most = omp_get_max_threads();
    for (int which = 0; which < 8; ++which) {
        const Arry one = run(1, which);
        // At least four threads, so the rows are also divided on a machine with fewer cores.
        const Arry many = run(std::max(most, 4), which);
        // Eight bytes per pixel, four words of 16 bits. The comparison is exact and includes the
        // fourth word.
        ASSERT_EQ(std::memcmp(one.Data(), many.Data(), 301 * 257 * 8), 0) << which;
    }
    omp_set_num_threads(most);
}

TEST(PasteCombine, OffsetInUnitsOf256)
{
    EXPECT_EQ(CombineOffset(0.0), 0);
    EXPECT_EQ(CombineOffset(1.5), 384);
    EXPECT_EQ(CombineOffset(-2.0), -512);
    // 255.993 * 256 = 65534.2, and the fraction is dropped. -300 * 256 = -76800 is beyond the
    // range and is limited to -65535.
    EXPECT_EQ(CombineOffset(255.993), 65534);
    EXPECT_EQ(CombineOffset(-300.0), -65535);
}

}  // namespace ORV_UNITY_ID
