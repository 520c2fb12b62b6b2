// The image window's keys typed through the window system where the focus
// is after the user's own steps: Strg+O opens a frame with a hot pixel and a
// hot column, the bad-pixel and crop file chosen in the window's menu
// repairs and cuts it, Strg+S saves the image processing, Strg+Shift+I makes
// a new window that takes the keys at once, the processing opened there
// brings the map and the crop along, and Strg+S there saves the repaired,
// cut frame, which is read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "xroad/XRoadFrames.h"
#include "xroad/XRoadSteps.h"

namespace ORV_UNITY_ID {

namespace {

using xroad::Window;
using xroad::XSession;

constexpr int kW = 160, kH = 120;
constexpr int kHotX = 37, kHotY = 52;  // picture coordinates, y from the top
constexpr int kHotColumn = 90;

// A sky rising from left to right with noise, two blended stars, a hot
// pixel beside the first star and a hot column.
bool WriteDefectFrame(const std::string& path)
{
    std::vector<uint16_t> pixels(size_t(kW) * kH);
    std::mt19937 rng(99);
    std::normal_distribution<double> noise(0, 25);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            double v = 900 + 4.0 * x + noise(rng);
            for (const auto& s : {std::array<double, 3>{44, 50, 30000}, std::array<double, 3>{48, 53, 20000}}) {
                const double dx = x - s[0], dy = y - s[1];
                if (dx * dx + dy * dy < 64)
                    v += s[2] * std::exp(-(dx * dx + dy * dy) / 4.0);
            }
            if (x == kHotColumn)
                v = 30000;
            if (x == kHotX && y == kHotY)
                v = 61000;
            // FITS rows run from the bottom of the picture.
            pixels[size_t(kH - 1 - y) * kW + x] = uint16_t(std::min(65535.0, v));
        }
    return xroad::WriteFits16(path, kW, kH, pixels, "Defekte");
}

class XImageWindowKeys : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x.Ready()) << "X server or window manager did not start"; }
    void TearDown() override
    {
        if (HasFailure())
            x.ReportFailure("image_keys", testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // The file dialog whose title matches re answered with the path.
    bool ChoosePath(const std::string& re, const std::string& path)
    {
        if (!x.WaitActive(re))
            return false;
        x.Key("ctrl+a");
        x.Type(path);
        x.Key("Return");
        return x.WaitGone(re);
    }

    XSession x;
};

}  // namespace

TEST_F(XImageWindowKeys, TheFrameKeysLoadRepairSaveAndOpenInANewWindow)
{
    const std::string frame = x.Dir() + "/defekte.fits";
    ASSERT_TRUE(WriteDefectFrame(frame));
    const std::string map = x.Dir() + "/kamera.txt";
    std::ofstream(map, std::ios::binary) << "# Defekte der Kamera, gemessen im Mai\r\n"
                                            "37 52 rgb   # heiss neben dem Stern\r\n"
                                            "90 -1\r\n"
                                            "\r\n"
                                            "  CROP 10 6 4 8\r\n";
    ASSERT_TRUE(x.Start());
    ASSERT_TRUE(x.WaitActive("^Orvanex")) << x.ActiveTitle();
    ASSERT_TRUE(xroad::WaitDocumentArea(x, [](long empty) { return empty >= 0; }));

    // Strg+O in the start's image window: the frame, its settings with OK.
    x.Key("ctrl+o");
    ASSERT_TRUE(ChoosePath("^Bilder auswählen", frame)) << "active: " << x.ActiveTitle();
    ASSERT_TRUE(xroad::AnswerWithReturn(x, "^Bild 1: defekte\\.fits")) << "active: " << x.ActiveTitle();
    ASSERT_TRUE(x.WaitActive("^Orvanex"));

    // Bearbeiten > Korrekturbilder + Crop > Badpixel + Crop > Badpixel- und
    // Crop-Daten aus Datei laden... (Alt+B, Right, X, X): the file; the
    // crop asks how sections follow it: OK.
    x.Key("alt+b");
    x.Key("Right");
    x.Key("x");
    x.Key("x");
    ASSERT_TRUE(ChoosePath("^Bad-Pixel Datei auswählen$", map)) << "active: " << x.ActiveTitle();
    ASSERT_TRUE(xroad::AnswerWithReturn(x, "^Ausrichtung und Ausschnitte korrigieren nach Crop-Änderung:$"))
        << "active: " << x.ActiveTitle();
    ASSERT_TRUE(x.WaitActive("^Orvanex"));
    x.Shot("image_keys", "01_repaired");

    // Strg+S: "Bildbearbeitung (*.qim)" (Alt+B), "... speichern unter"
    // (Alt+U), the file, the comment with OK (Alt+O).
    const std::string qim = x.Dir() + "/mit-karte.qim";
    x.Key("ctrl+s");
    ASSERT_TRUE(x.WaitActive("^Bild\\(er\\) speichern als:$")) << "active: " << x.ActiveTitle();
    x.Key("alt+b");
    x.Key("alt+u");
    ASSERT_TRUE(ChoosePath("^Bildbearbeitung speichern \\(\\*\\.qim\\)$", qim)) << "active: " << x.ActiveTitle();
    ASSERT_TRUE(x.WaitActive("^Bildbearbeitung speichern:$")) << "active: " << x.ActiveTitle();
    x.Key("alt+o");
    ASSERT_TRUE(x.WaitGone("^Bildbearbeitung speichern:$"));
    ASSERT_TRUE(xroad::WaitUntil([&] { return std::filesystem::exists(qim); })) << "no image processing saved";

    // Strg+Shift+I: a new window, active; its Datei menu (clicked: Alt+D is
    // the Dark popup's key in an image window), "Bildbearbeitungsdatei
    // öffnen..." (F): the processing.
    ASSERT_TRUE(x.WaitActive("^Orvanex"));
    const long oneWindow = x.EmptyDocumentArea();
    x.Key("ctrl+shift+i");
    ASSERT_TRUE(xroad::WaitDocumentArea(x, [&](long now) { return now >= 0 && now < oneWindow - 20000; }))
        << "no new window";
    x.Click(x.MainWindow().id, 25, 8);
    x.Key("f");
    ASSERT_TRUE(ChoosePath("^Bildbearbeitung laden \\(\\*\\.qim\\)$", qim)) << "active: " << x.ActiveTitle();
    ASSERT_TRUE(x.WaitActive("^Orvanex"));
    x.Shot("image_keys", "02_opened_in_new_window");

    // Strg+S in the new window: as a graphic (Alt+G) with the image's raw
    // data (Alt+R), Speichern (Alt+S), FITS as proposed.
    const std::string fits = x.Dir() + "/repariert.fits";
    x.Key("ctrl+s");
    ASSERT_TRUE(x.WaitActive("^Bild\\(er\\) speichern als:$")) << "active: " << x.ActiveTitle();
    x.Key("alt+g");
    x.Key("alt+r");
    x.Key("alt+s");
    ASSERT_TRUE(ChoosePath("^Bild speichern als", fits)) << "active: " << x.ActiveTitle();

    // The frame cut by the crop (10 left, 6 right, 4 top, 8 bottom), the
    // hot pixel and the hot column repaired from their neighbours, the star
    // beside them kept.
    xroad::FitsPlane saved;
    ASSERT_TRUE(xroad::WaitUntil([&] { return (saved = xroad::ReadFitsPlane(fits)).w > 0; })) << "no FITS saved";
    ASSERT_EQ(saved.w, kW - 16);
    ASSERT_EQ(saved.h, kH - 12);
    const auto shown = [&](int px, int py) { return saved.At(px - 10, saved.h - 1 - (py - 4)); };
    EXPECT_GT(shown(kHotX, kHotY), 900);
    EXPECT_LT(shown(kHotX, kHotY), 5000) << "the hot pixel takes its neighbours' mean";
    for (int y : {10, 50, 100})
        EXPECT_LT(shown(kHotColumn, y), 2000) << "the hot column at " << y;
    EXPECT_GT(shown(44, 50), 20000) << "the star";
    EXPECT_TRUE(x.ProgramRunning());
}

// Strg+Shift+I, then the window's master popups by their keys: Alt+D's
// "Master-Dark laden..." (the second D), "Master-Dark exportieren in
// Datensatz" (X) into the set "Datensatzauswahl" proposes; Alt+F's
// "Master-Flat importieren aus Datensatz" (I) from it. The flat, saved with
// Strg+S as "Flat (Master-Flat auslagern)" into a FITS file, holds the
// dark's pixels.
TEST_F(XImageWindowKeys, ANewWindowMovesItsDarkThroughADataSetIntoItsFlat)
{
    const std::string dark = x.Dir() + "/dunkel.fits";
    ASSERT_TRUE(WriteDefectFrame(dark));
    ASSERT_TRUE(x.Start());
    ASSERT_TRUE(x.WaitActive("^Orvanex")) << x.ActiveTitle();
    ASSERT_TRUE(xroad::WaitDocumentArea(x, [](long empty) { return empty >= 0; }));
    const long oneWindow = x.EmptyDocumentArea();
    x.Key("ctrl+shift+i");
    ASSERT_TRUE(xroad::WaitDocumentArea(x, [&](long now) { return now >= 0 && now < oneWindow - 20000; }))
        << "no new window";

    x.Key("alt+d");
    x.Key("d");
    x.Key("d");
    x.Key("Return");
    ASSERT_TRUE(ChoosePath("^Master-Dark auswählen", dark)) << "active: " << x.ActiveTitle();
    ASSERT_TRUE(x.WaitActive("^Orvanex"));
    x.Key("alt+d");
    x.Key("x");
    ASSERT_TRUE(xroad::AnswerWithReturn(x, "^Datensatzauswahl$")) << "active: " << x.ActiveTitle();
    ASSERT_TRUE(x.WaitActive("^Orvanex"));
    x.Key("alt+f");
    x.Key("i");
    ASSERT_TRUE(xroad::AnswerWithReturn(x, "^Datensatzauswahl$")) << "active: " << x.ActiveTitle();
    ASSERT_TRUE(x.WaitActive("^Orvanex"));

    // Strg+S: "Flat (Master-Flat auslagern)" (Alt+F), Speichern (Alt+S);
    // in the file dialog the name, then FITS chosen in the type list (Tab,
    // F).
    const std::string flat = x.Dir() + "/flach.fits";
    x.Key("ctrl+s");
    ASSERT_TRUE(x.WaitActive("^Bild\\(er\\) speichern als:$")) << "active: " << x.ActiveTitle();
    x.Key("alt+f");
    x.Key("alt+s");
    ASSERT_TRUE(x.WaitActive("^Bild speichern als")) << "active: " << x.ActiveTitle();
    x.Key("ctrl+a");
    x.Type(flat);
    x.Key("Tab");
    x.Key("F");
    x.Shot("image_keys", "10_flat_saved_as");
    x.Key("Return");
    ASSERT_TRUE(x.WaitGone("^Bild speichern als"));
    xroad::FitsPlane saved, source;
    ASSERT_TRUE(xroad::WaitUntil([&] { return (saved = xroad::ReadFitsPlane(flat)).w > 0; })) << "no flat saved";
    source = xroad::ReadFitsPlane(dark);
    ASSERT_EQ(saved.w, source.w);
    ASSERT_EQ(saved.h, source.h);
    long differ = 0;
    for (size_t i = 0; i < saved.v.size(); ++i)
        differ += saved.v[i] != source.v[i];
    EXPECT_EQ(differ, 0) << "pixels of the flat that are not the dark's";
    EXPECT_TRUE(x.ProgramRunning());
}

}  // namespace ORV_UNITY_ID
