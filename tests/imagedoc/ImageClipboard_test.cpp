// The image window's clipboard on a fake port: every copy pastes back equal
// (array with its text, whole state, settings, list, curve, masters), bitmap
// bytes from 16-bit channels, region tables told from images, and the COPY
// options answering whether they copied.
#include "imagedoc/ImageClipboard.h"

#include "DocTestSupport.h"
#include "data/ClipFormat.h"
#include "data/FakeClipboard.h"
#include "data/XtdClipbdFile.h"
#include "image/Dib.h"
#include "image/DibPacking.h"
#include "image/ImageFileInfo.h"
#include "stack/ImageList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace ORV_UNITY_ID {

namespace {

// Red holds 1000 * x + y, so each pixel differs from the others at these sizes, and a swap of the
// axes or a shift would be noticed.
Arry Ramp(int w, int h)
{
    return DocImage(w, h, [](int x, int y) {
        return dRGB16Pixel(static_cast<uint16_t>(1000 * x + y), static_cast<uint16_t>(7 * y + 3),
                           static_cast<uint16_t>(60000 - x));
    });
}

// Ranks are compared before the sizes, as the second size only makes sense with two dimensions.
// Two empty arrays count as different, so a paste that delivered nothing cannot pass as equal.
bool SameBits(const Arry& a, const Arry& b)
{
    if (a.Rank() != 2 || b.Rank() != 2 || a.GetDimSize(0) != b.GetDimSize(0) || a.GetDimSize(1) != b.GetDimSize(1))
        return false;
    for (uint32_t x = 0; x < a.GetDimSize(0); ++x)
        for (uint32_t y = 0; y < a.GetDimSize(1); ++y)
            if (DocPixel(a, int(x), int(y)).Bits() != DocPixel(b, int(x), int(y)).Bits())
                return false;
    return true;
}

// One image window with its own document. The member order matters: the questions and the observer
// are built before the document that uses them, and the document before the clipboard object.
// Windows made on the same port share one clipboard, which is how the tests copy in one and paste
// in another.
struct Window {
    ScriptedImageQuestions questions;
    RecordingObserver observer;
    ImageDocument doc{questions, &observer};
    ImageClipboard clip;
    Window(FakeClipboard& port) : clip(doc, port, questions) { clip.windowTitle = "Bild 1"; }
};

// Null from the read means that no error text was given. The check is not fatal, so the result can
// be empty, and callers test it before use.
std::unique_ptr<Dib> BitmapOnClipboard(FakeClipboard& port)
{
    std::unique_ptr<Dib> dib;
    EXPECT_EQ(GetDibFromClipboard(port, dib), nullptr);
    return dib;
}

} // namespace

TEST(ImageClipboardCopy, BitmapBytesAreRoundedHighBytes)
{
    // Values around the half steps. 128 is exactly half and gives 0, 129 gives 1, and 65152 =
    // 254.5 * 256 gives 254, so a half goes down. 65409 would round up to 256 and is held at 255.
    const uint16_t in[] = {65535, 65280, 65152, 128, 129, 0, 65408, 65409};
    const uint8_t out[] = {255, 255, 254, 0, 1, 0, 255, 255};
    Arry image = DocImage(8, 1, [&](int x, int) { return dRGB16Pixel(in[x], in[x], in[x]); });
    FakeClipboard port;
    Window w(port);
    ASSERT_TRUE(w.clip.CopyArrayAsBitmap(image));
    const std::unique_ptr<Dib> dib = BitmapOnClipboard(port);
    ASSERT_TRUE(dib);
    for (int x = 0; x < 8; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(dib->Row(0)[3 * x + c], out[x]) << "channel value " << in[x];
}

TEST(ImageClipboardCopy, EmptyArrayGivesOnePixelBitmap)
{
    FakeClipboard port;
    Window w(port);
    // An empty array is no failure: the copy succeeds and leaves a bitmap of 1 x 1.
    ASSERT_TRUE(w.clip.CopyArrayAsBitmap(Arry()));
    const std::unique_ptr<Dib> dib = BitmapOnClipboard(port);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->Width(), 1);
    EXPECT_EQ(dib->Height(), 1);
}

TEST(ImageClipboardCopy, ImageDataPastesBackBitForBitWithItsText)
{
    FakeClipboard port;
    Window source(port);
    source.doc.SetLocalImage(Ramp(9, 6), false);
    source.doc.SetDescription("Mond");
    ASSERT_TRUE(source.clip.CopyImageData());
    Arry computed;
    // The copy holds the computed image, so the paste is compared with a computation of the same
    // document and not with its raw pixels.
    ASSERT_TRUE(source.doc.ComputeImage(&computed, 0));
    std::string text;
    // The expected text is the full image description, built from the document, and not just the
    // word set above.
    source.doc.AppendImageDescription(text, nullptr, 255);

    Window target(port);
    EXPECT_TRUE(target.clip.PasteFromClipboard(20));
    EXPECT_TRUE(SameBits(target.doc.LocalImage(), computed));
    EXPECT_EQ(target.doc.CurrentDescription(), text);
    // The pasted image has to be the one that the document now works with, not merely be stored.
    EXPECT_EQ(target.doc.GetImageArray(), &target.doc.LocalImage());
    EXPECT_TRUE(target.questions.errors.empty());
}

TEST(ImageClipboardCopy, WholeStateSettingsListCurveAndMastersPasteBackEqual)
{
    FakeClipboard port;
    Window source(port);
    source.doc.SetLocalImage(Ramp(6, 5), false);
    source.doc.SetDescription("Mond");
    source.doc.Masters().dark.image = GreyDocImage(6, 5, 60);
    source.doc.Masters().dark.description = "Dark 30 s";
    // Two names in one literal, parted by a null character. The count of 2 is needed because the
    // first null would otherwise end the list.
    source.doc.List().AddStrings("f1.fits\0f2.fits", 2);
    const SubFieldRange section[2] = {{1, 3, 1}, {0, 2, 1}};
    source.doc.Sections().Set(2, section);
    // A table with four values per region, so 4 x 1 is a single region.
    source.doc.Sections().Regions() = GreyDocImage(4, 1, 3);
    source.doc.View().ownParams.gamma = 1.7;

    // 18190 then 18219.
    ASSERT_TRUE(source.clip.CopyAll());
    Window all(port);
    // With -1 the clipboard's content decides what is pasted: here the whole state, in later tests
    // a table or a bitmap.
    EXPECT_TRUE(all.clip.PasteFromClipboard(-1));
    EXPECT_TRUE(SameBits(all.doc.LocalImage(), source.doc.LocalImage()));
    EXPECT_EQ(all.doc.CurrentDescription(), "Mond");
    EXPECT_TRUE(SameBits(all.doc.Masters().dark.image, source.doc.Masters().dark.image));
    EXPECT_EQ(all.doc.Masters().dark.description, "Dark 30 s");
    EXPECT_EQ(all.doc.List().Count(), 2);
    const SubFieldRange* copied = all.doc.Sections().Get(2);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied[0].start, 1u);
    EXPECT_EQ(copied[0].count, 3u);
    EXPECT_EQ(all.doc.Sections().Regions().Count(), 1);
    EXPECT_DOUBLE_EQ(all.doc.View().ownParams.gamma, 1.7);

    // 18197 then 18238.
    ASSERT_TRUE(source.clip.CopySettings());
    Window settings(port);
    EXPECT_TRUE(settings.clip.PasteFromClipboard(19));
    // Both parameter sets are encoded into their 252-byte records and compared as bytes, so each
    // encoded setting is covered without naming it.
    uint8_t a[252], b[252];
    source.doc.View().ownParams.EncodeRecord(a);
    settings.doc.View().ownParams.EncodeRecord(b);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);

    // 18198 then 18156.
    ASSERT_TRUE(source.clip.CopyImageList());
    Window list(port);
    EXPECT_TRUE(list.clip.PasteFromClipboard(18));
    ASSERT_EQ(list.doc.List().Count(), 2);
    EXPECT_EQ(list.doc.List().Name(1), source.doc.List().Name(1));

    // 18275 then 18276.
    Arry x, y;
    const double xs[] = {0, 1000, 65535}, ys[] = {0, 30000, 65535};
    x.Init1D(ArryElemType::Double, 3);
    y.Init1D(ArryElemType::Double, 3);
    // The arrays hold plain doubles, so the 8 bytes of each value are copied straight into its
    // element.
    for (uint32_t i = 0; i < 3; ++i) {
        std::memcpy(x.Elem1D(i), &xs[i], 8);
        std::memcpy(y.Elem1D(i), &ys[i], 8);
    }
    source.doc.View().ownParams.SetCurve(&x, &y);
    ASSERT_TRUE(source.clip.CopyGradationCurve(source.doc.View().ownParams));
    Window curve(port);
    // The curve goes directly into the given parameters. A new window has none at first, so
    // HasCurve below shows that it arrived.
    EXPECT_TRUE(curve.clip.PasteGradationCurve(curve.doc.View().ownParams));
    EXPECT_TRUE(curve.doc.View().ownParams.HasCurve());
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(curve.doc.View().ownParams.curve.X.GetDouble1D(i), xs[i]);
        EXPECT_EQ(curve.doc.View().ownParams.curve.Y.GetDouble1D(i), ys[i]);
    }

    // A master copied whole, then pasted.
    ASSERT_TRUE(source.clip.CopyMaster(0, 2));
    // The copy just made replaced the curve on the shared port. Master 0 is the dark one, as the
    // two comparisons show.
    Window master(port);
    EXPECT_TRUE(master.clip.PasteMaster(0, false));
    EXPECT_TRUE(SameBits(master.doc.Masters().dark.image, source.doc.Masters().dark.image));
    EXPECT_EQ(master.doc.Masters().dark.description, "Dark 30 s");
}

TEST(ImageClipboardCopy, WrongKindOfObjectIsNamedAndChangesNothing)
{
    FakeClipboard port;
    Window source(port);
    source.doc.SetLocalImage(Ramp(3, 3), false);
    ASSERT_TRUE(source.clip.CopySettings());
    Window target(port);
    // Pasting a list while settings are on the clipboard still returns true, so the result alone
    // does not tell whether anything was pasted; the recorded error does.
    EXPECT_TRUE(target.clip.PasteFromClipboard(18));
    ASSERT_EQ(target.questions.errors.size(), 1u);
    EXPECT_EQ(target.questions.errors[0], "Die Zwischenablage enthält kein Objekt vom Typ Bilderlisten!");
    EXPECT_EQ(target.questions.captions.back(), "Fehler beim Einfügen");
    EXPECT_EQ(target.doc.List().Count(), 0);
}

TEST(ImageClipboardPaste, FourRowTableIsRegionsOnlyWithValuesInRange)
{
    const struct {
        const char* what;
        // Only the last of the eight values changes. The limits 0 and 1000000 themselves still
        // count as regions, and one value outside them turns the whole table into an ordinary
        // image.
        double value;
        bool regions;
    } cases[] = {{"minus one", -1.0, false}, {"zero", 0.0, true}, {"a million", 1e6, true}, {"above", 1e6 + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeClipboard port;
        Arry table;
        // Four values in the first dimension and two in the second, that is two regions.
        const int32_t ext[2] = {4, 2};
        table.InitN(ArryElemType::Double, 2, ext);
        const double values[8] = {1, 2, 3, 4, 5, 6, 7, c.value};
        std::memcpy(table.Data(), values, sizeof values);
        XtdClipbdFile stream;
        // The table goes out as a plain array without being marked as regions, so the paste has to
        // judge by shape and values.
        ASSERT_EQ(stream.WriteArray(table, 0, kXdfImageKey), nullptr);
        ASSERT_EQ(stream.PutOnClipboard(port, nullptr, ClipArray), nullptr);
        Window w(port);
        w.doc.SetLocalImage(Ramp(20, 20), false);
        EXPECT_TRUE(w.clip.PasteFromClipboard(-1));
        if (c.regions) {
            // As regions the table leaves the 20 x 20 image in place; otherwise it replaces that
            // image and the width becomes 4.
            EXPECT_EQ(w.doc.Sections().Regions().Count(), 2);
            EXPECT_EQ(w.doc.LocalImage().GetDimSize(0), 20u);
        } else {
            EXPECT_EQ(w.doc.Sections().Regions().Count(), 0);
            EXPECT_EQ(w.doc.LocalImage().GetDimSize(0), 4u) << "pasted as the image";
        }
    }
}

TEST(ImageClipboardPaste, BitmapClaimingTooManyPixelsIsRefusedAndTheImageKept)
{
    FakeClipboard port;
    // Starts from a valid packed bitmap of 2 x 2 and then changes only the header: width at byte
    // 4, height at byte 8, low byte first. The claimed 32768 * 65536 = 2147483648 pixels are one
    // more than a signed 32-bit number can hold, while the data still covers four.
    std::vector<uint8_t> dib = PackDib(*Dib::Create(2, 2, 24));
    dib[4] = 0x00, dib[5] = 0x80, dib[6] = 0, dib[7] = 0;  // 32768 wide
    dib[8] = 0x00, dib[9] = 0x00, dib[10] = 1, dib[11] = 0; // 65536 high
    port.formats[kClipDibFormat] = dib;
    Window w(port);
    w.doc.SetLocalImage(Ramp(5, 4), false);
    // Built anew, not taken from the document, so the comparison holds even if the paste changed
    // the document's array in place.
    const Arry before = Ramp(5, 4);
    EXPECT_FALSE(w.clip.PasteImageOnly());
    ASSERT_EQ(w.questions.errors.size(), 1u);
    EXPECT_EQ(w.questions.errors[0], kDibNotFoundText);
    EXPECT_TRUE(SameBits(w.doc.LocalImage(), before));
}

TEST(ImageClipboardPaste, BitmapPastesAsHighBytes)
{
    FakeClipboard port;
    std::unique_ptr<Dib> dib = Dib::Create(1, 1, 24);
    // The bytes are in the order blue, green, red. Each becomes the high byte with a low byte of
    // 0, so red 0x56 gives 0x5600 and not 0x5656.
    dib->Row(0)[0] = 0x12, dib->Row(0)[1] = 0x34, dib->Row(0)[2] = 0x56;
    ASSERT_EQ(CopyBitmapToClipboard(port, *dib), nullptr);
    Window w(port);
    ASSERT_TRUE(w.clip.PasteFromClipboard(-1));
    const dRGB16Pixel p = DocPixel(w.doc.LocalImage(), 0, 0);
    EXPECT_EQ(p.Red(), 0x5600);
    EXPECT_EQ(p.Green(), 0x3400);
    EXPECT_EQ(p.Blue(), 0x1200);
    EXPECT_EQ(w.doc.CurrentDescription(), "(Zwischenablage)");
    EXPECT_TRUE(w.doc.View().ownParams.correctionFlags & kCorrComputedImage) << "marked as taken from a bitmap";
}

TEST(ImageClipboardCopy, OptionsAnswerWhetherTheyCopied)
{
    FakeClipboard port;
    Window w(port);
    // Unknown options copy nothing.
    for (uint32_t option : {6u, 15u, 20u, 23u, 28u, 31u, 41u, 100u}) {
        // Each of these numbers has to answer false, and the empty port afterwards shows that
        // nothing was put there on the way.
        EXPECT_FALSE(w.clip.CopyByOption(option)) << option;
    }
    EXPECT_TRUE(port.formats.empty());
    // Without an image or masters every copy fails, and says so.
    for (uint32_t option : {0u, 1u, 2u, 3u, 5u, 16u, 19u, 24u, 27u, 35u}) {
        EXPECT_FALSE(w.clip.CopyByOption(option)) << option;
    }
    // A failed copy must not leave a partial or empty object behind.
    EXPECT_TRUE(port.formats.empty());
    // With an image and a flat present, options 1 and 27, refused a moment ago, now succeed, as
    // does 24. So the earlier refusals came from the missing data.
    w.doc.SetLocalImage(Ramp(4, 4), false);
    w.doc.Masters().flat.image = GreyDocImage(4, 4, 9000);
    EXPECT_TRUE(w.clip.CopyByOption(1));
    EXPECT_TRUE(w.clip.CopyByOption(27));
    EXPECT_TRUE(w.clip.CopyByOption(24));
    EXPECT_TRUE(port.HasDib());
    // A blocked clipboard: the copy reports failure.
    port.busy = true;
    // The image is still there, so the blocked port alone makes these copies fail. The last
    // caption shows that the user is told.
    EXPECT_FALSE(w.clip.CopyByOption(3));
    EXPECT_FALSE(w.clip.CopyByOption(32));
    EXPECT_EQ(w.questions.captions.back(), "Fehler beim Kopieren");
}

}  // namespace ORV_UNITY_ID
