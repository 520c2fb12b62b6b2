#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QMdiSubWindow>
#include <filesystem>
#include <string>

#include "ImageWindows.h"
#include "app/ClientCommands.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "image/PngWriter.h"
#include "image/TiffWriter.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/PromptQuestions.h"
#include "imagewin/StarFieldFits.h"
#include "platform/Commands.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// The star field as FITS, and the same picture as a 16-bit PNG and TIFF.
struct StarFiles {
    std::string fits, png, tif;
};

StarFiles MakeStarFiles()
{
    StarFiles f{TestTempPath("feld.fits"), TestTempPath("feld.png"), TestTempPath("feld.tif")};
    EXPECT_EQ(WriteStarField(f.fits, 320, 240, 40), nullptr);
    PromptQuestions questions(nullptr);
    ImageDocument doc(questions);
    EXPECT_TRUE(doc.LoadImageFile(f.fits.c_str(), 0));
    Arry rgb;
    EXPECT_TRUE(doc.CopyCurrentImage(rgb, true, false));
    EXPECT_EQ(WritePngImage(f.png.c_str(), rgb, true, false, false), nullptr);
    EXPECT_EQ(WriteTiffImage(f.tif.c_str(), rgb, true, false, false, nullptr), nullptr);
    return f;
}

// Share of the picture's pixels far brighter than its median: the stars.
double BrightShare(const QImage& img)
{
    int bright = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            bright += qGray(img.pixel(x, y)) > 128;
    return static_cast<double>(bright) / (img.width() * img.height());
}

class ImageFilesTest : public testing::Test {
protected:
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
};

TEST_F(ImageFilesTest, CommandLineImagesOpenInImageWindowsShowingTheirStars)
{
    const StarFiles f = MakeStarFiles();
    const std::string other = TestTempPath("notiz.txt");
    {
        // A fresh profile names no type for these extensions.
        ProfileSection links(GetProductKey(), "Links");
        for (const char* ext : {"fits", "png", "tif", "txt"})
            links.Store().Delete(links.KeyPath(), ext);
    }
    QuelmoApp app{{"orvanex", f.fits, f.png, f.tif, other}};
    app.InitMainWindow();
    app.Frame()->resize(1000, 800);
    app.Frame()->show();
    app.ProcessStartFiles();
    QApplication::processEvents();

    std::vector<BitmapFrame*> windows = ClientImageWindows(*app.Client());
    ASSERT_EQ(windows.size(), 3u);  // the text file opens no image window
    for (size_t i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(windows[i]->WindowId(), 20303 + static_cast<int>(i));
        // Each named by its file, as a picture opened by Strg+O is.
        const std::string file = std::filesystem::path(i == 0 ? f.fits : i == 1 ? f.png : f.tif).filename().string();
        EXPECT_EQ(windows[i]->windowTitle().toStdString(), "Bild " + std::to_string(i + 1) + ": " + file);
        BitmapView* view = windows[i]->ImageView();
        const QImage shot = view->viewport()->grab().toImage();
        ASSERT_FALSE(view->Shown().isNull()) << i;
        EXPECT_EQ(view->Shown().size(), QSize(320, 240)) << i;
        const double stars = BrightShare(view->Shown());
        EXPECT_GT(stars, 0.002) << i;
        EXPECT_LT(stars, 0.2) << i;
    }
    // The text file goes to the data import, which finds no such file.
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find("notiz.txt :\n\nPfad/Datei nicht gefunden"), std::string::npos)
        << prompts.Boxes()[0].text;

    // The screenshot of the program with the FITS window on top.
    app.Client()->ActivateChild(windows[0]);
    QApplication::processEvents();
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    const QImage screen = app.Frame()->grab().toImage();
    EXPECT_TRUE(screen.save(dir + "/image_window_star_field.png"));
    EXPECT_GT(BrightShare(windows[0]->grab().toImage()), 0.001);
}

TEST_F(ImageFilesTest, ALinksTypeDecidesWhereAFileGoes)
{
    const std::string path = TestTempPath("feld2.fits");
    ASSERT_EQ(WriteStarField(path, 64, 48, 5), nullptr);
    const std::string renamed = TestTempPath("feld2.bild");
    ASSERT_EQ(std::rename(path.c_str(), renamed.c_str()), 0);
    {
        ProfileSection links(GetProductKey(), "Links");
        links.WriteInt("bild", 80);
        links.WriteInt("fits", 5);
    }
    const std::string fits = TestTempPath("feld3.fits");
    ASSERT_EQ(WriteStarField(fits, 64, 48, 5), nullptr);
    QuelmoApp app{{"orvanex", renamed, fits}};
    app.InitMainWindow();
    app.Frame()->show();
    app.ProcessStartFiles();
    // Type 80 opens in an image window whatever the extension; a type of
    // another window keeps a FITS file out of the image windows.
    std::vector<BitmapFrame*> windows = ClientImageWindows(*app.Client());
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_FALSE(windows[0]->ImageView()->Document().IsEmpty());
    ProfileSection links(GetProductKey(), "Links");
    links.Store().Delete(links.KeyPath(), "bild");
    links.Store().Delete(links.KeyPath(), "fits");
}

TEST_F(ImageFilesTest, ImagesDroppedOnTheProgramOpenInImageWindows)
{
    const std::string fits = TestTempPath("drop.fits");
    ASSERT_EQ(WriteStarField(fits, 80, 60, 8), nullptr);
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    app.Frame()->resize(900, 700);
    app.Frame()->show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(fits))});
    QApplication::processEvents();
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app.Frame(), &enter);
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app.Frame(), &drop);
    std::vector<BitmapFrame*> windows = ClientImageWindows(*app.Client());
    ASSERT_EQ(windows.size(), 1u);
    windows[0]->ImageView()->viewport()->grab();
    EXPECT_EQ(windows[0]->ImageView()->Shown().size(), QSize(80, 60));
    // The frame's list is empty again: a later drop starts afresh.
    EXPECT_EQ(app.Frame()->Files().Left(), 0);
}

TEST_F(ImageFilesTest, TheNewImageWindowCommandTakesTheNextIdAndBecomesActive)
{
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    app.Frame()->show();
    Quelmo& client = *app.Client();
    const int32_t before = client.Counter(WK_IMAGE);
    client.HandleCommand(CM_NEWIMAGEWINDOW, 0, nullptr);
    std::vector<BitmapFrame*> windows = ClientImageWindows(client);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->WindowId(), before + 1);
    EXPECT_EQ(client.Counter(WK_IMAGE), before + 1);
    EXPECT_EQ(client.ActiveChild(), windows[0]);
    EXPECT_TRUE(windows[0]->isVisible());
    // 640 x 480, but no larger than the client.
    EXPECT_EQ(windows[0]->size(), QSize(640, 480).boundedTo(client.viewport()->size()));
    // A hidden one is kept in the background, and the registry opens the kind too.
    BitmapFrame* hidden = windows[0]->ImageView()->NewImageWindow(-1, nullptr, true);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->WindowId(), before + 2);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_TRUE(hidden->State() & CHILD_BACKGROUND);
    // After the last id of the range the ids start again at 20303.
    *client.IdCounter(WK_IMAGE) = 25301;
    BitmapFrame* wrapped = client.CreateImageWindow(-1, nullptr, false, nullptr);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->WindowId(), 20303);
    EXPECT_EQ(wrapped->windowTitle().toStdString(), "Bild 1");
}

} // namespace

}  // namespace ORV_UNITY_ID
