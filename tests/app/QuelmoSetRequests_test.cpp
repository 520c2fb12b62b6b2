// The programs' saves and clipboard operations on data sets, served by the
// client's set service: a set copied and pasted into another is the same
// set, a bitmap of another program becomes a set's Z with index axes, a
// pasted array asks for its field, and a save writes the set's own xdf file.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ClientDibQuestion.h"
#include "app/Quelmo.h"
#include "app/WindowPasteHost.h"
#include "base/Arry.h"
#include "data/DataSetStore.h"
#include "data/XdfEntryType.h"
#include "data/xdfile.h"
#include "image/Dib.h"
#include "image/DibConvert.h"
#include "image/SetBitmap.h"
#include "platform/WinDefs.h"
#include "script/SetPort.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "ui/InputDialogs.h"
#include "ui/NumEditClasses.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<double> Values(const Arry& a)
{
    std::vector<double> out(a.GetElemCount());
    if (!out.empty())
        std::memcpy(out.data(), a.FirstElemAddress(), out.size() * sizeof(double));
    return out;
}

void Fill(Arry& a, std::vector<double> values)
{
    a.Init1D(ArryElemType::Double, uint32_t(values.size()));
    std::memcpy(a.FirstElemAddress(), values.data(), values.size() * sizeof(double));
}

class SetRequestsTest : public testing::Test {
protected:
    SetRequestsTest()
    {
        app.InitMainWindow();
        (void)Sets().EnsureSet(5);
    }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    DataSetStore& Sets() { return app.Client()->Sets(); }
    // The client's set service, as the programs reach it.
    SetPort& Port() { return ClientSetPort(*app.Client()); }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    QuelmoApp app{{"orvanex"}};
};

}  // namespace

TEST_F(SetRequestsTest, ASetCopiedAndPastedIntoAnotherIsTheSame)
{
    QuelmoData& two = *Sets().GetSet(2);
    Fill(two.X, {1, 2, 3});
    Fill(two.Y, {-0.5, 1e300, 7});
    (void)Sets().SetSetName(2, "Spannung µV ä");
    two.SetComment("/daten/messung.txt");
    // Nothing on the clipboard: nothing pasted, and no box.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Port().PasteIntoSet(4));
    ASSERT_TRUE(Port().CopySet(2));
    ASSERT_TRUE(Port().PasteIntoSet(5));
    const QuelmoData& five = *Sets().GetSet(5);
    EXPECT_EQ(Values(five.X), Values(two.X));
    EXPECT_EQ(Values(five.Y), Values(two.Y));
    EXPECT_EQ(five.Z.GetElemCount(), 0u);
    EXPECT_STREQ(five.Title(), "Spannung µV ä");
    EXPECT_STREQ(five.Comment(), "/daten/messung.txt");
    // Sets beyond the store are refused without a box.
    EXPECT_FALSE(Port().CopySet(9));
    EXPECT_FALSE(Port().PasteIntoSet(9));
    EXPECT_TRUE(prompts.Boxes().empty());
}

// A picture of another program: Z holds the packed pixels, X and Y count
// the columns and rows, and the set's bitmap is the picture again.
TEST_F(SetRequestsTest, ABitmapOfAnotherProgramBecomesZWithIndexAxes)
{
    QImage picture(3, 2, QImage::Format_RGB32);
    const QRgb pixels[2][3] = {{qRgb(1, 0, 0), qRgb(0, 1, 0), qRgb(0, 0, 1)},
                               {qRgb(255, 255, 255), qRgb(12, 34, 56), qRgb(0, 0, 0)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixel(x, y, pixels[y][x]);
    QGuiApplication::clipboard()->setImage(picture);
    Sets().GetSet(1)->SetComment("alt.txt");
    ASSERT_TRUE(Port().PasteIntoSet(1));
    const QuelmoData& set = *Sets().GetSet(1);
    EXPECT_EQ(Values(set.X), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(Values(set.Y), (std::vector<double>{0, 1}));
    std::vector<double> z = Values(set.Z);
    std::sort(z.begin(), z.end());
    EXPECT_EQ(z, (std::vector<double>{0, 1, 256, 65536, 12 + 256 * 34 + 65536 * 56, 0xFFFFFF}));
    EXPECT_EQ(set.Comment(), nullptr);

    std::unique_ptr<Dib> dib = DataSetToDib(set);
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(dib->Width(), 3);
    ASSERT_EQ(dib->Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const uint8_t* p = dib->Row(1 - y) + 3 * x;
            EXPECT_EQ(qRgb(p[2], p[1], p[0]), pixels[y][x]) << x << "," << y;
        }
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(SetRequestsTest, AnEmptyPictureIsNoBitmap)
{
    Arry z;
    EXPECT_STREQ(ImageToSetArray(QImage(), z, nullptr), "Keine Bitmap gefunden!");
    EXPECT_EQ(z.GetElemCount(), 0u);
}

// The bitmap conversion asks over the client's window whether a bitmap of
// grey pixels becomes grey values; Yes converts.
TEST_F(SetRequestsTest, TheGreyBitmapQuestionIsAskedOverTheClientsWindow)
{
    auto dib = Dib::Create(9, 2, 1);
    dib->SetPalette({0x000000, 0xFFFFFF});
    dib->Row(0)[0] = 0x80;  // pixel (0, 0) white
    ClientDibQuestion question(app.Client());
    prompts.QueueAnswer(IDYES);
    Arry a;
    ASSERT_EQ(DibToImageArray(&question, a, *dib, kDibOfferGreyConversion), nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].owner, app.Client());
    EXPECT_EQ(prompts.Boxes()[0].caption, "Bitmap-Import:");
    EXPECT_EQ(prompts.Boxes()[0].text, "Bitmap-Grafik mit 2 Farben (oder Grauwerten) gelesen.\n"
                                       "RGB-Farbwerte in 256 Graustufen umrechnen?");
    EXPECT_EQ(prompts.Boxes()[0].style & 0xF, unsigned(MB_YESNO));
    const uint32_t at[2] = {0, 0};
    EXPECT_DOUBLE_EQ(*reinterpret_cast<double*>(a.ElemAddress(at, 1)), 765 * 0.3333333333333333) << "white as grey";
    // No: the packed colour.
    prompts.QueueAnswer(IDNO);
    ASSERT_EQ(DibToImageArray(&question, a, *dib, kDibOfferGreyConversion), nullptr);
    EXPECT_DOUBLE_EQ(*reinterpret_cast<double*>(a.ElemAddress(at, 1)), double(0xFFFFFF));
}

// The field of a pasted array: the number input proposes X and takes 0 to 2.
TEST_F(SetRequestsTest, ThePastedArraysFieldIsAskedAsANumber)
{
    WindowPasteHost host(app.Client());
    std::string caption, value;
    driver.Then([&](QWidget* d) {
        caption = d->windowTitle().toStdString();
        value = static_cast<IntInputDialog*>(d)->Edit()->text().toStdString();
        static_cast<IntInputDialog*>(d)->Edit()->setText("2");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    EXPECT_EQ(host.AskArrayField(), 2);
    EXPECT_EQ(caption, "Datenfeld in einen Datensatz einfügen:");
    EXPECT_EQ(value, "0");
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDCANCEL); });
    EXPECT_EQ(host.AskArrayField(), -1);
}

// SAVE writes the set into the file it came from; mode index 3 only clears
// its unsaved mark.
TEST_F(SetRequestsTest, ASaveRequestWritesTheSetsOwnFile)
{
    const std::string path = TestTempPath("anfrage.xdf");
    std::remove(path.c_str());
    QuelmoData& set = *Sets().GetSet(1);
    Fill(set.X, {1, 2});
    Fill(set.Y, {3, 4});
    set.SetComment(path.c_str());
    set.flags |= CSF_Modified;
    EXPECT_TRUE(Port().Save(1, nullptr, 3));
    EXPECT_FALSE(set.flags & CSF_Modified);
    EXPECT_FALSE(std::ifstream(path).good());

    set.flags |= CSF_Modified;
    EXPECT_TRUE(Port().Save(1, nullptr, 1));
    xdfile file;
    ASSERT_EQ(file.Open(path.c_str(), 0), nullptr);
    EXPECT_EQ(file.CountEntries(XdfDataSet), 1u);
    EXPECT_FALSE(set.flags & CSF_Modified);
    EXPECT_FALSE(Port().Save(9, nullptr, 1));
    EXPECT_TRUE(prompts.FileQuestions().empty());
    EXPECT_TRUE(prompts.Boxes().empty());
}

// What the client adds to the store's answers: its error box for sets it
// cannot make and for ADDTOPLOT on a set (no set plots itself), and its
// project file (none here) as the import name of a set without a file.
TEST_F(SetRequestsTest, TheClientShowsItsBoxesAndGivesItsImportName)
{
    const uint32_t before = Sets().SetCount();
    EXPECT_EQ(Port().CreateSets(-1, 2000000), -1);
    EXPECT_EQ(Sets().SetCount(), before);
    EXPECT_EQ(Port().AddToPlot(1, 0, -1, -1), 0);
    ASSERT_EQ(prompts.Boxes().size(), 2u);
    // The boxes pad their texts.
    EXPECT_NE(prompts.Boxes()[0].text.find("Zu viele Datensätze!"), std::string::npos);
    EXPECT_NE(prompts.Boxes()[1].text.find("Dieser Befehl ist im aktuellen Kontext nicht verfügbar!"), std::string::npos);
    std::string name = "alt";
    EXPECT_FALSE(Port().FileName(1, name));
    EXPECT_EQ(name, "");
    Sets().GetSet(1)->SetComment("/daten/eins.xdf");
    EXPECT_TRUE(Port().FileName(1, name));
    EXPECT_EQ(name, "/daten/eins.xdf");
}

}  // namespace ORV_UNITY_ID
