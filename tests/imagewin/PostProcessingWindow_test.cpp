// The post-processing commands in the image window: the "Randabblendung"
// dialog fading the raw image, the weight dialogs of both kinds, the two
// inputs of the reduced Bayer decoding, and the enablers of the weight
// items; screenshots of each dialog and before/after pictures.
#include "imagewin/BitmapView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMdiArea>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ImageWindowOpen.h"
#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/BayerPhase.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "image/dRGB16Pixel.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/PostProcessingController.h"
#include "imagewin/TransformDialog.h"
#include "imagedoc/BayerCommands.h"
#include "imagedoc/TransformCommand.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "calib/MasterImages.h"

namespace ORV_UNITY_ID {

namespace {

// Pixels come from fn(x, y), called with the column and the row, so a test can write a picture as
// a formula and work out by hand what a command must make of it.
template <class F>
Arry Image(int w, int h, F fn)
{
    return MasterImage(w, h, fn);
}

dRGB16Pixel PixelOf(const Arry& a, int x, int y)
{
    return PixelAt(a, x, y);
}

// The ASSERT leaves just this function when the control is missing, so the calling dialog step
// still runs on to its click on OK and the dialog does not stay open. setChecked sends toggled but
// not clicked; a test that needs the click handler has to call click() instead.
void SetChecked(QWidget* d, int id, bool on)
{
    auto* box = FindCtrlAs<QAbstractButton>(d, id);
    ASSERT_NE(box, nullptr) << id;
    box->setChecked(on);
}

// A seeded field of coloured stars on a noisy background.
Arry StarField(int w, int h, unsigned seed)
{
    // One generator feeds both the star list and, by reference, the noise drawn while the pixels
    // are filled in. The same size and seed therefore repeat the same picture within one build,
    // and an added or reordered draw changes everything after it.
    std::mt19937 rng(seed);
    struct Star {
        double x, y, r, g, b;
    };
    std::vector<Star> stars;
    for (int i = 0; i < 25; ++i)
        stars.push_back({double(rng() % w), double(rng() % h), 20000.0 + rng() % 30000, 20000.0 + rng() % 30000,
                         20000.0 + rng() % 30000});
    std::normal_distribution<double> noise(0, 600);
    // The background lies near 3000, 3500 and 4000 with a spread of 600. A star adds its full
    // brightness at its centre and about 37% of it two pixels away, since exp(-4 / 4) is 0.37.
    return Image(w, h, [&](int x, int y) {
        double c[3] = {3000 + noise(rng), 3500 + noise(rng), 4000 + noise(rng)};
        for (const Star& s : stars) {
            const double e = std::exp(-((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y)) / 4.0);
            c[0] += s.r * e;
            c[1] += s.g * e;
            c[2] += s.b * e;
        }
        // Two overlapping stars can pass the 16-bit range, for example 3000 + 45000 + 45000 =
        // 93000. Clamping comes before the cast because converting a double outside the range of
        // uint16_t is undefined.
        uint16_t v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = uint16_t(std::clamp(c[k], 0.0, 65535.0));
        return dRGB16Pixel(v[0], v[1], v[2]);
    });
}

void Screenshot(QWidget* w, const char* name)
{
    // The path is relative to the working directory. mkpath also succeeds when the folder exists,
    // so tests can call this in any order.
    QDir().mkpath("artefacts");
    EXPECT_TRUE(w->grab().save(QString("artefacts/") + name));
}

class PostProcessingWindow : public testing::Test {
protected:
    // The body runs after the members are built, so the scripted prompts are in place before the
    // window area is shown. The scope refers to prompts and must stay declared after it, which
    // also makes it end first.
    PostProcessingWindow() { client.resize(800, 600), client.show(); }

    // Takes over the image and gives back a view that has already been drawn. The view parameters
    // are set after the image is in the document and before the redraw, so the picture shown
    // follows these values: gamma 1.0 and no raw flags.
    BitmapView* Open(Arry&& image, uint16_t format = kKindRGB16)
    {
        BitmapView* view = MakeImageWindow(client, counter, "", 640, 480)->ImageView();
        view->Document().SetLocalImage(std::move(image), false);
        view->Document().View().ownParams.format = format;
        ImageViewParams& p = view->Document().View().ownParams;
        p.correctionFlags = 0x001C;  // all three channels shown
        p.displayFlags = 0x001C;
        p.gradationType = kGradationGamma;
        p.gamma = 1.0;
        p.rawFlags = 0;
        view->Redraw(true);
        QApplication::processEvents();
        return view;
    }

    // Asks the view itself, through the same kind of enabler object a menu would pass. Nothing is
    // cached, so the answer can change between two calls when a command has changed the image.
    static bool Enabled(BitmapView* view, int id)
    {
        CommandEnabler ce(id);
        view->EnableCommand(ce);
        return ce.enabled;
    }

    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QMdiArea client;
    int32_t counter = 20402;
    ModalDriver driver;
};

}  // namespace

TEST_F(PostProcessingWindow, FadeDialogFadesTheRawImageInPlace)
{
    // Blue is a constant 30000 over the whole image, so a lower blue value afterwards can come
    // from the fading alone. Red and green rise with the column and the row and stay within 16
    // bits (at most 28960 and 29910).
    BitmapView* view = Open(Image(200, 100, [](int x, int y) {
        return dRGB16Pixel(uint16_t(21000 + 40 * x), uint16_t(21000 + 90 * y), 30000);
    }));
    ASSERT_TRUE(Enabled(view, CM_FADEBORDERS));
    EXPECT_FALSE(Enabled(view, CM_SECTIONWEIGHTSFADE)) << "no section";
    QDir().mkpath("artefacts");
    view->Shown().save("artefacts/fade_before.png");
    // The step is queued before the command is sent, because HandleCommand does not return until
    // the modal dialog has been closed. The same order holds for the other dialogs in these tests.
    driver.Then([](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Randabblendung");
        EXPECT_EQ(CtrlText(FindCtrl(d, 1211)), "Rand&breite (Pixel):");
        EXPECT_FALSE(FindCtrl(d, 1232)->isEnabled()) << "outside needs a section";
        EXPECT_FALSE(FindCtrl(d, 1237)->isEnabled()) << "the image has no weights";
        Screenshot(d, "fade_borders_dialog.png");
        SetCtrlText(FindCtrl(d, 1221), "20");
        SetCtrlText(FindCtrl(d, 1223), "25");
        SetCtrlText(FindCtrl(d, 1225), "255.9");  // no limit
        SetChecked(d, 1236, true);   // raw data
        SetChecked(d, 1238, false);  // this window
        ModalDriver::ClickCtrl(d, IDOK);
    });
    view->HandleCommand(CM_FADEBORDERS, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(driver.Acted(), 1);
    const Arry& out = view->Document().LocalImage();
    // Row 50: the first column carries the zigzag's first offset of the
    // row pass; the middle is untouched.
    EXPECT_EQ(PixelOf(out, 100, 50).Blue(), 30000);
    EXPECT_LT(PixelOf(out, 10, 50).Blue(), 30000);
    EXPECT_EQ(PixelOf(out, 0, 0).Blue(), 0);
    const std::string& d = view->Document().CurrentDescription();
    // The text is compared up to the opening bracket; what follows it is left open. The leading
    // line break shows that the entry starts a line of its own in the description.
    EXPECT_NE(d.find("\r\nRandabblendung 20 Pixel, Fransentiefe 25% ("), std::string::npos)
        << d;
    QApplication::processEvents();
    view->Shown().save("artefacts/fade_after.png");
}

TEST_F(PostProcessingWindow, WeightDialogsOfBothKinds)
{
    // Red reaches 59000 in the last column and does not overflow. The three commands below build
    // on one another: a fixed weight, its scaling, then the clearing by weight, so their order
    // matters.
    BitmapView* view = Open(Image(60, 40, [](int x, int) { return dRGB16Pixel(uint16_t(1000 * x), 2000, 3000); }));
    EXPECT_TRUE(Enabled(view, CM_WEIGHTS_FIRST));
    EXPECT_FALSE(Enabled(view, CM_WEIGHTS_FIRST + 4)) << "Gauss needs weights";
    EXPECT_FALSE(Enabled(view, CM_REGIONWEIGHTS_FIRST)) << "no regions";
    EXPECT_FALSE(Enabled(view, CM_REGIONWEIGHTSFADE)) << "no handler";
    EXPECT_FALSE(Enabled(view, CM_DARKDEBAYERPOPUP)) << "no dark";

    driver.Then([](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Pixelgewichtung");
        EXPECT_EQ(CtrlText(FindCtrl(d, 1275)), "Pixelgewichte auf einen festen Wert setzen:");
        Screenshot(d, "pixel_weights_define_dialog.png");
        // An odd weight makes the rounding visible in the next step, where half of it is not a
        // whole number.
        SetCtrlText(FindCtrl(d, 1276), "701");
        SetChecked(d, 1279, false);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    view->HandleCommand(CM_WEIGHTS_FIRST, 0, nullptr);
    EXPECT_EQ(PixelOf(view->Document().LocalImage(), 30, 20).Fourth(), 701);
    // The item was grey at the start and is enabled now, because the first command has given the
    // pixels weights.
    EXPECT_TRUE(Enabled(view, CM_WEIGHTS_FIRST + 4));

    driver.Then([](QWidget* d) {
        EXPECT_EQ(CtrlText(FindCtrl(d, 1275)), "Pixelgewichte skalieren mit einer Gauss-Funktion,\n Skalierungsfaktor "
                                              "an der Rand-Mitte des Bildes:\n -- Negativ für Skalierung mit (1 - Gauss)");
        Screenshot(d, "pixel_weights_gauss_dialog.png");
        SetCtrlText(FindCtrl(d, 1276), "0.5");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    view->HandleCommand(CM_WEIGHTS_FIRST + 4, 0, nullptr);
    const Arry& out = view->Document().LocalImage();
    // The centre of the 60 x 40 image keeps the full 701, while the middle of the left edge gets
    // the factor 0.5.
    EXPECT_EQ(PixelOf(out, 30, 20).Fourth(), 701);
    EXPECT_EQ(PixelOf(out, 0, 20).Fourth(), 351); // 350.5 rounded up

    // Clearing the pixels of low weight: those at the left edge go black.
    driver.Then([](QWidget* d) {
        // The threshold lies between the two weights just checked: 351 is below 600 and is
        // cleared, 701 is above it and stays.
        SetCtrlText(FindCtrl(d, 1276), "600");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    view->HandleCommand(CM_WEIGHTS_FIRST + 7, 0, nullptr);
    // Bits() covers the whole pixel, so the weight has to be gone as well as the colours.
    EXPECT_EQ(PixelOf(view->Document().LocalImage(), 0, 20).Bits(), 0u);
    EXPECT_EQ(PixelOf(view->Document().LocalImage(), 30, 20).Green(), 2000);
    QApplication::processEvents();
    view->Shown().save("artefacts/weights_black_after.png");
    EXPECT_FALSE(driver.TimedOut());
}

TEST_F(PostProcessingWindow, ReducedDecodingAsksFactorAndHotPixels)
{
    // The same pattern number 2 goes into the format word below as 2 << 5. The two must agree, or
    // the decoder would assign the samples to the wrong colours.
    const BayerPhase phase = BayerPhase::FromPattern(2);
    BitmapView* view = Open(Image(64, 48,
                                  [&](int x, int y) {
                                      // Colour indices 0, 1 and 2 become 10000, 20000 and 30000. A
                                      // colour has the same value all over the mosaic, so
                                      // averaging its samples while reducing leaves these numbers
                                      // exact.
                                      const uint16_t v = uint16_t(10000 * (phase.ColourAt(x, y) + 1));
                                      return dRGB16Pixel(v, v, v);
                                  }),
                            uint16_t(int(kKindRGB16) | int(kFormatBayer) | (2 << 5)));
    driver.Then([](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Bayer-Bild dekodieren");
        EXPECT_EQ(CtrlText(FindCtrl(d, 1275)), "Optionaler Verkleinerungsfaktor:");
        Screenshot(d, "debayer_reduced_dialog.png");
        SetCtrlText(FindCtrl(d, 1276), "4");
        SetChecked(d, 1279, false);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    // One command asks twice, first for the factor and then for the hot pixels, so a second step
    // must wait in the queue. The count of 2 below proves that both dialogs came.
    driver.Then([](QWidget* d) {
        SetCtrlText(FindCtrl(d, 1276), "1");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    view->HandleCommand(CM_DEBAYER_FIRST, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(driver.Acted(), 2);
    const Arry& out = view->Document().LocalImage();
    // 64 columns reduced by 4 give 16. The assertion stops the test before pixels of an image with
    // another size are read.
    ASSERT_EQ(out.GetDimSize(0), 16u);
    EXPECT_EQ(PixelOf(out, 3, 3).Red(), 10000);
    EXPECT_EQ(PixelOf(out, 3, 3).Green(), 20000);
    EXPECT_EQ(PixelOf(out, 3, 3).Blue(), 30000);
    // The result is a plain colour image; with the mosaic bit left on it would count as undecoded.
    EXPECT_FALSE(view->Document().View().ownParams.format & kFormatBayer);

    // A 1 x n image cannot be decoded.
    BitmapView* thin = Open(Image(1, 20, [](int, int) { return dRGB16Pixel(1, 1, 1); }));
    // No dialog step is queued here: the command is expected to refuse with a message. The
    // emptiness check has to come first, since back() on an empty list is undefined.
    thin->HandleCommand(CM_DEBAYER_FIRST + 4, 0, nullptr);
    ASSERT_FALSE(prompts.Boxes().empty());
    EXPECT_EQ(prompts.Boxes().back().text, "Die Bilddaten sind nicht für eine Dekodierung geeignet!");
}

TEST_F(PostProcessingWindow, TransformDialogTurnsInThisWindow)
{
    // A pixel carries its own coordinates in red and green, so its place in the result tells where
    // it came from.
    BitmapView* view = Open(Image(5, 3, [](int x, int y) { return dRGB16Pixel(uint16_t(x), uint16_t(y), 9); }));
    ASSERT_TRUE(Enabled(view, CM_TRANSFORM));
    driver.Then([](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Bildtransformationen");
        EXPECT_FALSE(FindCtrl(d, 19012)->isEnabled()) << "no section";
        EXPECT_TRUE(FindCtrl(d, 19016)->isEnabled());
        EXPECT_FALSE(FindCtrl(d, 19018)->isEnabled()) << "no mosaic";
        EXPECT_EQ(CtrlText(FindCtrl(d, 19001)), "1");
        Screenshot(d, "transform_dialog.png");
        SetCtrlText(FindCtrl(d, 19002), "90");
        SetChecked(d, 19010, false);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    view->HandleCommand(CM_TRANSFORM, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    const Arry& out = view->Document().LocalImage();
    // The turn swaps the sides from 5 x 3 to 3 x 5. For example, source pixel (4, 0) must be found
    // at (2, 4) and (0, 2) at (0, 0).
    ASSERT_EQ(out.GetDimSize(0), 3u);
    ASSERT_EQ(out.GetDimSize(1), 5u);
    // A quarter turn against the clock, rows counted from the bottom: the
    // source pixel (x, y) lands at (2 - y, x).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const dRGB16Pixel p = PixelOf(out, 2 - y, x);
            EXPECT_EQ(p.Red(), x) << x << "," << y;
            EXPECT_EQ(p.Green(), y) << x << "," << y;
            EXPECT_EQ(p.Blue(), 9);
        }
    EXPECT_NE(view->Document().CurrentDescription().find("Rot. 90°"), std::string::npos);
}

TEST_F(PostProcessingWindow, UndecodedMosaicQuestionNoShowsTheDialogAgain)
{
    BitmapView* view = Open(Image(8, 6, [](int, int) { return dRGB16Pixel(100, 100, 100); }),
                            uint16_t(int(kKindRGB16) | int(kFormatBayer) | (2 << 5)));
    driver.Then([](QWidget* d) {
        EXPECT_TRUE(FindCtrl(d, 19018)->isEnabled());
        EXPECT_FALSE(FindCtrl(d, 19016)->isEnabled()) << "a mosaic";
        // A real click is sent, so handlers bound to clicking run as they would for a user.
        FindCtrlAs<QAbstractButton>(d, 19018)->click();  // "&Keine"
        SetCtrlText(FindCtrl(d, 19001), "0.5");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    // Answering No to the question brings the dialog back, and this second step cancels it.
    // Without it the returning dialog would have nobody to close it.
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDCANCEL); });
    prompts.QueueAnswer(IDNO);
    view->HandleCommand(CM_TRANSFORM, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(driver.Acted(), 2);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Bildtransformation:");
    // A width of 8 shows that the scale 0.5 entered in the first round was not applied; it would
    // have halved the width.
    EXPECT_EQ(view->Document().LocalImage().GetDimSize(0), 8u) << "cancelled: unchanged";
}

TEST_F(PostProcessingWindow, BeforeAndAfterPictures)
{
    QDir().mkpath("artefacts");
    // The redraw and the event loop come before saving, so that the file shows the current data
    // and parameters and not the previous picture. The pictures are for viewing: the test checks
    // that they were written, not what they contain.
    auto save = [](BitmapView* v, const char* name) {
        v->Redraw(true);
        QApplication::processEvents();
        EXPECT_TRUE(v->Shown().save(QString("artefacts/") + name)) << name;
    };
    // A mosaic made from the star field, decoded by superpixels and by AHD.
    for (int method : {-1, 5}) {
        // The same seed in both rounds gives both methods the same mosaic to decode, so their
        // results can be compared. For that reason the pictures around the encoding are saved in
        // the first round alone.
        BitmapView* view = Open(StarField(240, 160, 3));
        BayerEncodeParams encode;
        encode.applySettings = false;
        // The mosaic must replace the image in this document, because the decoding below works on
        // the same one.
        encode.newWindow = false;
        const char* error = nullptr;
        if (method == -1)
            save(view, "bayer_encode_before.png");
        ASSERT_NE(EncodeBayerImage(view->Document(), encode, &error), nullptr);
        if (method == -1)
            save(view, "bayer_encode_after.png");
        DebayerParams p;
        p.method = method;
        p.factor = 2;
        p.hotPixels = 1;
        p.newWindow = false;
        ASSERT_NE(DecodeBayerImage(view->Document(), p, &error), nullptr) << method;
        save(view, method == -1 ? "debayer_superpixel_after.png" : "debayer_ahd_after.png");
    }
    // Rotation with colour shift, then the median.
    BitmapView* view = Open(StarField(240, 160, 4));
    save(view, "rotate_shift_before.png");
    TransformSettings t;
    // Clears one bit and leaves the other default flags as they are, so the result stays in this
    // document.
    t.flags &= ~TransformSettings::kNewWindow;
    t.angle = 10;
    t.redShift = 2;
    t.blueShift = -2;
    const char* error = nullptr;
    ASSERT_NE(TransformImage(view->Document(), t, &error), nullptr);
    save(view, "rotate_shift_after.png");
    // Fresh settings keep the angle and the colour shifts from being applied a second time. The
    // median works on the image already rotated above.
    TransformSettings m;
    m.flags &= ~TransformSettings::kNewWindow;
    m.medianRadius = 2;
    ASSERT_NE(TransformImage(view->Document(), m, &error), nullptr);
    save(view, "median_after.png");
    // The display's noise filter at 40.
    BitmapView* noisy = Open(StarField(240, 160, 5));
    save(noisy, "wavelet_before.png");
    // No command runs here; the redraw inside save picks up the new threshold.
    noisy->Document().View().ownParams.noiseThreshold = 40;
    save(noisy, "wavelet_40_after.png");
}

TEST(PostProcessingCommands, WeightIdsCarryTheirCodes)
{
    struct Case {
        int id, code;
    };
    // A table is needed because the codes do not follow the order of the ids: 17988 gives 0x005
    // but 17990 gives 0x002. The value -1 marks an id without a code, among them the fade items
    // 17938 and 17958.
    const Case cases[] = {
        {17985, 0x000}, {17986, -1},    {17987, 0x001}, {17988, 0x005}, {17989, 0x006}, {17990, 0x002},
        {17991, 0x003}, {17992, 0x004}, {17930, 0x080}, {17932, 0x081}, {17937, 0x084}, {17950, 0x180},
        {17953, 0x185}, {17954, 0x186}, {17970, 0x100}, {17975, 0x102}, {17977, 0x104}, {17978, -1},
        {17938, -1},    {17958, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PostProcessingController::WeightCode(c.id), c.code) << c.id;
}

}  // namespace ORV_UNITY_ID
