// The bad-pixel and crop file as a user loads it: "Badpi&xel- und Crop-Daten
// aus Datei laden..." chosen in the image window's menu over a frame with a
// hot pixel and a hot column; hand-written files with pixels and a crop,
// with pixels only, with a crop only and with comments only, each question
// answered; and an image processing saved with the map and opened again in
// another window.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ImageWindows.h"
#include "RoadFixtures.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "calib/MasterImages.h"
#include "data/FileNames.h"
#include "image/BadPixelMap.h"
#include "image/FitsWriter.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/SaveDialog.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 160, kH = 120;
constexpr int kHotX = 37, kHotY = 52;  // picture coordinates, y from the top
constexpr int kHotColumn = 90;
constexpr uint16_t kHot = 61000;

// A sky rising from left to right with noise, two blended stars, a hot
// pixel beside the first star and a hot column, as a 16-bit grey FITS file.
std::string WriteDefectFrame()
{
    std::vector<double> sky(size_t(kW) * kH);
    std::mt19937 rng(99);
    std::normal_distribution<double> noise(0, 25);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            sky[size_t(y) * kW + x] = 900 + 4.0 * x + noise(rng);
    for (const auto& s : {std::array<double, 3>{44, 50, 30000}, std::array<double, 3>{48, 53, 20000}})
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const double dx = x - s[0], dy = y - s[1];
                if (dx * dx + dy * dy < 64)
                    sky[size_t(y) * kW + x] += s[2] * std::exp(-(dx * dx + dy * dy) / 4.0);
            }
    sky[size_t(kHotY) * kW + kHotX] = kHot;
    for (int y = 0; y < kH; ++y)
        sky[size_t(y) * kW + kHotColumn] = 30000;
    const std::string path = TestTempPath("defekte.fits");
    EXPECT_EQ(WriteFitsPlanes(path.c_str(), kW, kH, 1, false, false,
                              [&](int, void* samples) {
                                  auto* out = static_cast<uint16_t*>(samples);
                                  // FITS rows run from the bottom of the picture.
                                  for (int y = 0; y < kH; ++y)
                                      for (int x = 0; x < kW; ++x)
                                          out[size_t(y) * kW + x] = static_cast<uint16_t>(
                                              std::min(65535.0, sky[size_t(kH - 1 - y) * kW + x]));
                              },
                              "Defekte"),
              nullptr);
    return path;
}

std::string WriteText(const std::string& name, const std::string& text)
{
    const std::string path = TestTempPath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

const std::vector<std::string> kLoadItem = {"&Bearbeiten  ", "&Korrekturbilder + Crop", "Badpi&xel + Crop",
                                            "Badpi&xel- und Crop-Daten aus Datei laden..."};

constexpr const char* kCaption = "Badpixel- und Crop-Daten laden";

class BadPixelRoad : public testing::Test {
protected:
    void SetUp() override
    {
        frame_ = WriteDefectFrame();
        Press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(ClientImageWindows(Client()).size(), 1u);
        view_ = ClientImageWindows(Client()).front()->ImageView();
        prompts.QueueFiles({frame_});
        driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });  // the settings after the first image
        Press(Qt::Key_O, Qt::ControlModifier);
        ASSERT_NE(Doc().GetImageArray(), nullptr);
        prompts.Clear();
    }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    Quelmo& Client() { return program.Client(); }
    ImageDocument& Doc() { return view_->Document(); }
    void Press(int key, Qt::KeyboardModifiers mods) { PressRoadKey(program.app.Frame(), key, mods); }

    // The menu item chosen with file as the answer of the file dialog.
    void LoadFile(const std::string& file)
    {
        prompts.Clear();
        prompts.QueueFiles({file});
        ASSERT_TRUE(ClickRoadMenu(program.Menus(), kLoadItem));
        ASSERT_FALSE(prompts.FileQuestions().empty());
        EXPECT_EQ(prompts.FileQuestions().back().question.caption, "Bad-Pixel Datei auswählen");
    }
    const Arry& Map() { return Doc().Masters().badPixels.image; }
    CropMargins Crop() { return Map().IsEmpty() ? CropMargins{} : BadPixelCursor(Map()).GetCrop(); }
    uint32_t MapPixels() { return Map().IsEmpty() ? 0 : BadPixelCursor(Map()).Count(); }
    // Picture pixel (x, y) of the shown image (y from the top).
    uint16_t Shown(int x, int y)
    {
        const Arry& image = *Doc().GetImageArray();
        return PixelAt(image, x, int(image.GetDimSize(1)) - 1 - y).Red();
    }
    std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> out;
        for (const auto& b : prompts.Boxes())
            out.push_back(b.text);
        return out;
    }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    RoadProgram program;
    std::string frame_;
    BitmapView* view_ = nullptr;
};

}  // namespace

TEST_F(BadPixelRoad, AFileWithPixelsAndACropRepairsAndCutsTheFrame)
{
    ASSERT_EQ(Shown(kHotX, kHotY), kHot);
    ASSERT_EQ(Shown(kHotColumn, 10), 30000);
    const std::string file = WriteText("kamera.txt",
                                       "# Defekte der Kamera, gemessen im Mai\r\n"
                                       "37 52 rgb   # heiss neben dem Stern\r\n"
                                       "90 -1\r\n"
                                       "\r\n"
                                       "  CROP 10 6 4 8\r\n");
    // The picture shrinks: the adaptation dialog asks whether sections are
    // to be cut at the new edge.
    std::string adaptTitle;
    driver.Then([&](QWidget* d) {
        adaptTitle = FromQ(d->windowTitle());
        ModalDriver::ClickCtrl(d, IDOK);
    });
    LoadFile(file);
    EXPECT_EQ(driver.Acted(), 2);
    EXPECT_TRUE(prompts.Boxes().empty()) << testing::PrintToString(BoxTexts());
    EXPECT_EQ(MapPixels(), 2u);
    const CropMargins c = Crop();
    EXPECT_EQ(c.left, 10);
    EXPECT_EQ(c.right, 6);
    EXPECT_EQ(c.top, 4);
    EXPECT_EQ(c.bottom, 8);
    EXPECT_EQ(Doc().Masters().badPixels.description, FileNamePart(file.c_str()));

    // The frame is read again, cut and repaired.
    const Arry& image = *Doc().GetImageArray();
    EXPECT_EQ(image.GetDimSize(0), uint32_t(kW - 16));
    EXPECT_EQ(image.GetDimSize(1), uint32_t(kH - 12));
    const uint16_t repaired = Shown(kHotX - 10, kHotY - 4);
    EXPECT_LT(repaired, 5000) << "the hot pixel takes its neighbours' mean";
    EXPECT_GT(repaired, 900);
    for (int y : {0, 40, 100})
        EXPECT_LT(Shown(kHotColumn - 10, y), 2000) << y;
    RoadShot(program.app.Frame(), "badpixel", "01_pixels_and_crop");
}

TEST_F(BadPixelRoad, AFileWithoutACropAsksWhetherTheWindowsCropStays)
{
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    LoadFile(WriteText("erst.txt", "37 52\ncrop 10 6 4 8\n"));
    ASSERT_EQ(Crop().right, 6);

    // Pixels only; "Ja" keeps the crop and takes the new list.
    prompts.QueueAnswer(IDYES);
    LoadFile(WriteText("nur-pixel.txt", "90 -1 # Spalte\n5 5 r\n6 6 g\n"));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, kCaption);
    EXPECT_EQ(prompts.Boxes()[0].text,
              "Soll die aktuelle Crop-Einstellung erhalten bleiben?\r\n(Die geladene Badpixel-Datei enthält keine "
              "Crop-Angaben.)");
    EXPECT_EQ(MapPixels(), 3u);
    EXPECT_EQ(Crop().left, 10);
    EXPECT_EQ(Doc().GetImageArray()->GetDimSize(0), uint32_t(kW - 16));
    EXPECT_EQ(Shown(kHotX - 10, kHotY - 4), kHot) << "the hot pixel is no longer listed";

    // "Abbrechen" changes nothing.
    prompts.QueueAnswer(IDCANCEL);
    LoadFile(WriteText("nochmal.txt", "1 1\n"));
    EXPECT_EQ(MapPixels(), 3u);
    EXPECT_EQ(Crop().left, 10);

    // "Nein" drops the crop: the frame is whole again.
    prompts.QueueAnswer(IDNO);
    LoadFile(WriteText("ohne-crop.txt", "37 52\n"));
    EXPECT_EQ(MapPixels(), 1u);
    EXPECT_TRUE(Crop().IsZero());
    EXPECT_EQ(Doc().GetImageArray()->GetDimSize(0), uint32_t(kW));
    EXPECT_EQ(Doc().GetImageArray()->GetDimSize(1), uint32_t(kH));
    EXPECT_LT(Shown(kHotX, kHotY), 5000);
    EXPECT_EQ(Shown(kHotColumn, 10), 30000);
}

TEST_F(BadPixelRoad, AFileWithACropOnlyAsksWhetherTheListStays)
{
    LoadFile(WriteText("pixel.txt", "37 52\n90 -1\n"));
    ASSERT_EQ(MapPixels(), 2u);
    ASSERT_TRUE(prompts.Boxes().empty());

    prompts.QueueAnswer(IDYES);
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    LoadFile(WriteText("rand.txt", "crop 3 3 3 3\n"));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text,
              "Sollen die aktuelle Badpixel-Liste erhalten bleiben?\r\n(Die geladene Badpixel-Datei enthält nur "
              "Crop-Angaben.)");
    EXPECT_EQ(MapPixels(), 2u);
    EXPECT_EQ(Crop().top, 3);
    EXPECT_EQ(Doc().GetImageArray()->GetDimSize(0), uint32_t(kW - 6));
    EXPECT_LT(Shown(kHotX - 3, kHotY - 3), 5000);

    // "Nein": the crop alone remains, the pixels are shown as they are.
    prompts.QueueAnswer(IDNO);
    LoadFile(WriteText("rand2.txt", "crop 3 3 3 3\n"));
    EXPECT_EQ(MapPixels(), 0u);
    EXPECT_EQ(Crop().left, 3);
    EXPECT_EQ(Shown(kHotX - 3, kHotY - 3), kHot);
}

TEST_F(BadPixelRoad, AFileOfCommentsWarnsOrOffersToDeleteTheMap)
{
    const std::string comments = WriteText("leer.txt", "# nur Kommentare\n# 12 34 wäre ein Pixel\n\n  # crop 1 2 3 4\n");
    LoadFile(comments);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Die ausgewählte Datei enthält keine Badpixel- oder Crop-Angaben!");
    EXPECT_TRUE(Map().IsEmpty());

    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    LoadFile(WriteText("echt.txt", "37 52\ncrop 2 2 2 2\n"));
    ASSERT_EQ(MapPixels(), 1u);
    const std::string question =
        "Die ausgewählte Datei enthält keine Badpixel- oder Crop-Angaben!\r\nSollen die aktuellen Badpixel- und "
        "Crop-Daten gelöscht werden";
    // "Nein" keeps the map.
    prompts.QueueAnswer(IDNO);
    LoadFile(comments);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, question);
    EXPECT_EQ(prompts.Boxes()[0].caption, kCaption);
    EXPECT_EQ(MapPixels(), 1u);
    // "Ja" deletes it; the frame is read whole and unrepaired again.
    prompts.QueueAnswer(IDYES);
    LoadFile(comments);
    EXPECT_TRUE(Map().IsEmpty());
    EXPECT_EQ(Doc().GetImageArray()->GetDimSize(0), uint32_t(kW));
    EXPECT_EQ(Shown(kHotX, kHotY), kHot);
}

// A file far larger than any defect list (a list of every pixel of a
// frame run wild): the reading stops at the most pixels a list holds, says
// so, and keeps what it read; the crop line after them is not read.
TEST_F(BadPixelRoad, AHugeListIsReadUpToItsLimitWithAWarning)
{
    constexpr size_t kLimit = size_t(1) << 22;
    constexpr size_t kBeyond = 2048;
    std::string text = "# Hotpixel, automatisch aus dem Dark\n37 52\n";
    text.reserve(text.size() + (kLimit + kBeyond) * 10 + 32);
    for (size_t i = 0; i < kLimit - 1 + kBeyond; ++i)
        text += std::to_string(1000 + i / 2048) + ' ' + std::to_string(i % 2048) + '\n';
    text += "crop 10 6 4 8\n";
    const std::string file = WriteText("alle.txt", text);
    text = std::string();

    LoadFile(file);
    ASSERT_EQ(prompts.Boxes().size(), 1u) << testing::PrintToString(BoxTexts());
    EXPECT_EQ(prompts.Boxes()[0].caption, kCaption);
    EXPECT_EQ(prompts.Boxes()[0].text, file + " :\n\nDie Badpixel-Datei listet mehr als 4194304 Pixel; die Datei "
                                              "wurde nur bis zur Zeile 4194305 gelesen!");
    EXPECT_EQ(MapPixels(), kLimit);
    EXPECT_TRUE(Crop().IsZero());
    EXPECT_LT(Shown(kHotX, kHotY), 5000) << "the pixels read are repaired";
    std::remove(file.c_str());
}

TEST_F(BadPixelRoad, AnImageProcessingSavedWithTheMapOpensWithTheSameMapAndCrop)
{
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    LoadFile(WriteText("karte.txt", "37 52 r\n90 -1\ncrop 10 6 4 8\n"));
    ASSERT_EQ(MapPixels(), 2u);

    // Saved with Strg+S as an image processing ("Speichern unter").
    const std::string qim = TestTempPath("mit-karte.qim");
    std::remove(qim.c_str());
    prompts.QueueFiles({qim});
    driver.Then([](QWidget* d) {
        ModalDriver::ClickCtrl(d, 18973);
        ModalDriver::ClickCtrl(d, SaveDialog::kSaveAsButton);
    });
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });  // the description
    Press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(std::ifstream(qim).good());

    // Opened in a new window through its file menu.
    Press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(ClientImageWindows(Client()).size(), 2u);
    BitmapView* other = ClientImageWindows(Client()).back()->ImageView();
    prompts.Clear();
    prompts.QueueFiles({qim});
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "Bildbearbeitungsdatei ö&ffnen..."}));
    const Arry& reopened = other->Document().Masters().badPixels.image;
    ASSERT_FALSE(reopened.IsEmpty()) << testing::PrintToString(BoxTexts());
    BadPixelCursor cursor(reopened);
    EXPECT_EQ(cursor.Count(), 2u);
    const CropMargins c = cursor.GetCrop();
    EXPECT_EQ(c.left, 10);
    EXPECT_EQ(c.bottom, 8);
    EXPECT_EQ(cursor.Lookup(kHotY, kHotX), 1);
    EXPECT_EQ(cursor.Lookup(3, kHotColumn), 7);
    EXPECT_EQ(other->Document().Masters().badPixels.path, Doc().Masters().badPixels.path);
    ASSERT_NE(other->Document().GetImageArray(), nullptr);
    EXPECT_EQ(other->Document().GetImageArray()->GetDimSize(0), uint32_t(kW - 16));
}

}  // namespace ORV_UNITY_ID
