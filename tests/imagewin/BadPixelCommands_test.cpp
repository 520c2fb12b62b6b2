// The bad-pixel commands of the image window driven offscreen: loading the
// bad-pixel file (chosen among text and data-field files) with and without
// the question for an image not from a file, and repairing the master dark
// through its menu command.
#include "imagewin/BitmapView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <string>

#include "image/BadPixelMap.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "imagedoc/DocTestSupport.h"

namespace ORV_UNITY_ID {

namespace {

const char* const kNotFromFile =
    "Crop und Badpixel-Korrektur können nur an Bildern aus Dateien durchgeführt werden!\n\nTrotzdem fortfahren?";

class BadPixelCommandTest : public testing::Test {
protected:
    BadPixelCommandTest()
    {
        client.resize(800, 600);
        client.show();
    }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    BitmapView* Open()
    {
        auto* view = new BitmapView(&client, -1, std::string());
        auto* frame = new BitmapFrame(&client, &counter, view);
        lastFrame = frame;
        frame->SetupWindow();
        frame->CreateInLayer(640, 480, -1);
        QApplication::processEvents();
        return view;
    }

    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    QMdiArea client;
    BitmapFrame* lastFrame = nullptr;
    int32_t counter = 20402;
};

}  // namespace

TEST_F(BadPixelCommandTest, LoadAsksOnlyOverAnImageNotFromAFile)
{
    struct Case {
        bool computedImage;
        int answer;
        size_t boxes;
        size_t fileDialogs;
    };
    const Case cases[] = {
        {false, 0, 0, 1},       // no image: straight to the file dialog
        {true, IDNO, 1, 0},     // declined
        {true, IDYES, 1, 1},
    };
    for (const Case& c : cases) {
        ScriptedPrompts local;
        PromptsScope localScope{local};
        BitmapView* view = Open();
        if (c.computedImage)
            view->Document().SetLocalImage(GreyDocImage(16, 12, 500), true);
        if (c.answer)
            local.QueueAnswer(c.answer);
        view->HandleCommand(CM_BADPIXLOAD, 0, nullptr);
        ASSERT_EQ(local.Boxes().size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(local.Boxes()[0].text, kNotFromFile);
            EXPECT_EQ(local.Boxes()[0].caption, "Crop & Badpixel-Korrektur konfigurieren");
            EXPECT_EQ(local.Boxes()[0].style & 0xF0u, static_cast<unsigned>(MB_ICONQUESTION));
        }
        ASSERT_EQ(local.FileQuestions().size(), c.fileDialogs);
        if (c.fileDialogs) {
            // The list is a text or data-field file, not an image.
            const FileQuestion& q = local.FileQuestions()[0].question;
            EXPECT_EQ(q.caption, "Bad-Pixel Datei auswählen");
            EXPECT_EQ(q.filter, "Textdateien (*.txt, *.asc)|*.txt;*.asc|Datenfelder (*.xdf)|*.xdf|Alle Dateien (*.*)|*.*|");
        }
        EXPECT_FALSE(view->Document().Masters().badPixels.HasImage());
    }
}

TEST_F(BadPixelCommandTest, RepairCommandFixesTheDarkAndMarksTheWindow)
{
    BitmapView* view = Open();
    ImageDocument& doc = view->Document();
    doc.Masters().dark.image = GreyDocImage(8, 8, 700);
    PutDocPixel(doc.Masters().dark.image, 2, 5, dRGB16Pixel(50000, 50000, 50000));
    doc.Masters().dark.description = "dark";
    BadPixel bp;
    bp.x = 2;
    bp.y = 8 - 1 - 5;  // picture rows run top-down
    BadPixelCursor cursor(doc.Masters().badPixels.image);
    cursor.Build({bp}, nullptr, doc.Masters().badPixels.image);

    lastFrame->StateRequest(0);  // clears the modified mark
    view->HandleCommand(CM_BADPIXONDARK, 0, nullptr);
    EXPECT_EQ(DocPixel(doc.Masters().dark.image, 2, 5).Red(), 700);
    EXPECT_EQ(doc.Masters().dark.description, "BadPix(1)dark");
    EXPECT_TRUE(lastFrame->StateRequest(0));
    // Nothing for a flat that is not there.
    view->HandleCommand(CM_BADPIXONFLAT, 0, nullptr);
    EXPECT_FALSE(doc.Masters().flat.HasImage());
    EXPECT_TRUE(prompts.Boxes().empty());
}

}  // namespace ORV_UNITY_ID
