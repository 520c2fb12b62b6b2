// The colour buttons on rendered pixels: the swatch frame by colour and
// flags, "no colour" with and without its cross, the line sample and the
// short swatch; the popup's choices reaching the button and its dialog
// (kind 2's "Keine Farbe", a cancelled colour dialog, palette indices), the
// small-font rule, and a picture of every kind and flag set.
#include "ui/ColorPickButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QTest>
#include <deque>
#include <utility>
#include <vector>

#include "data/ColorPalette.h"
#include "support/ScriptedPrompts.h"
#include "ui/DialogMessages.h"
#include "ui/HDialog.h"
#include "ui/RecordingDialog.h"
#include "ui/PickerWindow.h"

namespace ORV_UNITY_ID {

namespace {

// Reads red from the low byte, so 0x2080F0 becomes red 240, green 128, blue 32. QRgb keeps red at
// the high end and qRgb() adds alpha 255, so a bound colour number must pass through here before
// it is compared with a pixel.
QRgb RgbOf(uint32_t colorRef)
{
    return qRgb(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

void SavePicture(QWidget& w, const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts/controls";
    // save() creates no folders, so the path has to exist first; mkpath() also succeeds when it is
    // already there. Its result isn't tested, since a missing folder makes the save below fail.
    QDir().mkpath(dir);
    EXPECT_TRUE(w.grab().save(dir + "/" + name + ".png", "PNG")) << name;
}

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGrey = qRgb(0x80, 0x80, 0x80);

struct ColorButtons : testing::Test {
    ScriptedPrompts prompts;
    // Takes prompts in its initialiser, so it must stay declared below it.
    PromptsScope scope{prompts};
    RecordingDialog dlg;

    // A control of that flags on the colour, shown at 60 x 24, as a picture.
    QImage Render(uint32_t flags, uint32_t color, bool enabled, QRect* swatch, ColorPickControl** out = nullptr)
    {
        // The id uses the count before the push, so the first control is 700, the next 701. The
        // dialog owns the control as its Qt parent; the vector just counts and remembers the
        // pointers.
        auto* c = new ColorPickControl(&dlg, 700 + int(controls.size()), flags, 2);
        controls.push_back(c);
        vars.push_back(color);
        // push_back() on a deque leaves earlier elements where they are, so controls from previous
        // calls keep pointing at their own colour. A vector could move them when it grows.
        c->Bind(&vars.back());
        c->setFixedSize(60, 24);
        c->setEnabled(enabled);
        c->show();
        // grab() paints the control even while the dialog itself has not been shown, so tests
        // using this helper need no visible window.
        const QImage image = c->grab().toImage();
        *swatch = c->SwatchRect();
        if (out)
            *out = c;
        return image;
    }
    // The expected face and edge colours come from the dialog's palette, so the checks hold under
    // whichever style the tests run.
    QRgb Face() const { return dlg.palette().color(QPalette::Button).rgb(); }
    QRgb Shadow() const { return dlg.palette().color(QPalette::Dark).rgb(); }
    std::vector<ColorPickControl*> controls;
    std::deque<uint32_t> vars;  // the bound colours, each at a fixed place
};

}  // namespace

TEST_F(ColorButtons, TheFrameFollowsColourFlagsAndState)
{
    struct Case {
        const char* name;
        uint32_t flags;
        uint32_t color;
        bool enabled;
        // Zero is free as a marker because qRgb() sets alpha to 255: even black is 0xFF000000.
        QRgb frame;  // 0: the fill colour (no frame)
    };
    // The blackFrame colour adds up to 48, which by the sum alone would give a white frame, so
    // black proves that the flag wins. With both frame flags set the fill reaches into the
    // corners.
    const Case cases[] = {
        {"light", 0, 0x404040, true, kBlack},    // R + G + B = 192
        {"dark", 0, 0x3F4040, true, kWhite},     // 191
        {"blackFrame", CPB_BLACKFRAME, 0x101010, true, kBlack},
        {"disabled", 0, 0xFFFFFF, false, kGrey},
        {"noFrame", CPB_BLACKFRAME | CPB_SUNKEN, 0x2080F0, true, 0},
    };
    for (const Case& c : cases) {
        QRect s;
        const QImage image = Render(c.flags, c.color, c.enabled, &s);
        // Stops the test here, as an empty rectangle has no corner pixels to read.
        ASSERT_FALSE(s.isEmpty()) << c.name;
        EXPECT_EQ(image.pixel(s.topLeft()), c.frame ? c.frame : RgbOf(c.color)) << c.name;
        EXPECT_EQ(image.pixel(s.bottomRight()), c.frame ? c.frame : RgbOf(c.color)) << c.name;
        // A disabled swatch is not filled evenly, so its centre can't be compared with one colour;
        // the last block of this test covers it.
        if (c.enabled) {
            EXPECT_EQ(image.pixel(s.center()), RgbOf(c.color)) << c.name;
        }
    }
    // Sunken: the dark edge at the top left, the light one at the bottom right.
    QRect s;
    const QImage sunken = Render(CPB_SUNKEN, 0x2080F0, true, &s);
    EXPECT_EQ(sunken.pixel(s.topLeft()), Shadow());
    EXPECT_EQ(sunken.pixel(s.bottomRight()), dlg.palette().color(QPalette::Light).rgb());
    // A disabled swatch mixes its colour with the face.
    const QImage off = Render(0, 0x0000FF, false, &s);
    // Takes two neighbouring pixels because the mix is a pattern of whole pixels, not a blended
    // tone. Which of the two carries the colour depends on the position, so both orders are
    // accepted.
    const QRgb a = off.pixel(s.center()), b = off.pixel(s.center() + QPoint(1, 0));
    EXPECT_NE(a, b);
    EXPECT_TRUE((a == RgbOf(0x0000FF) && b == Face()) || (b == RgbOf(0x0000FF) && a == Face()));
}

TEST_F(ColorButtons, NoColourShowsTheFaceWithACrossUnlessAskedNot)
{
    QRect s;
    const QImage cross = Render(0, kNoColor, true, &s);
    // The cross lies in the swatch inset by 4 at the sides and 2 above and below. The probe is its
    // bottom row, one pixel in from the left; the face is probed at left + 2, outside that inset.
    const QRect c = s.adjusted(4, 2, -4, -2);
    const QPoint start(c.left() + 1, c.top() + c.height() - 1);
    EXPECT_EQ(cross.pixel(start), Shadow());
    EXPECT_EQ(cross.pixel(s.left() + 2, s.top() + 1), Face());
    const QImage plain = Render(CPB_NOCROSS, kNoColor, true, &s);
    // Reuses the point from the first picture, which works because both controls have the same
    // size.
    EXPECT_EQ(plain.pixel(start), Face());
}

TEST_F(ColorButtons, LineSampleAndShortSwatch)
{
    QRect s;
    const QImage line = Render(CPB_LINESAMPLE, 0x0000C0, true, &s);
    // The middle row is rounded down: a swatch 16 high has its line at top + 7. One row below the
    // top edge the background must still be white.
    const int mid = s.top() + (s.height() - 1) / 2;
    EXPECT_EQ(line.pixel(s.left() + 5, mid), RgbOf(0x0000C0));
    EXPECT_EQ(line.pixel(s.left() + 5, s.top() + 1), kWhite);
    // 0x0000C0 has the sum 192, the lowest that still gets a black frame.
    EXPECT_EQ(line.pixel(s.topLeft()), kBlack);

    ColorPickControl* wide = nullptr;
    Render(CPB_SHORTSWATCH, 0x00FF00, true, &s, &wide);
    wide->setFixedSize(200, 20);
    QApplication::processEvents();
    wide->grab();
    const QRect shortened = wide->SwatchRect();
    // Together the two bounds allow a width of 4 * height or one less: for a height of 12 that is
    // 48 or 47.
    EXPECT_LE(shortened.width(), 4 * shortened.height());
    EXPECT_GT(shortened.width(), 4 * shortened.height() - 2);
    // s was measured at a width of 60. At 200 the right edge moves by the full 140, so whatever
    // the swatch loses is taken at its left.
    EXPECT_EQ(shortened.right(), s.right() + 140);  // shortened from the left
}

TEST_F(ColorButtons, KeineFarbeHoldsMinus5UntilStore)
{
    uint32_t var = 0x0000FF;
    auto* c = new ColorPickControl(&dlg, 710, 0, 2, &var);
    dlg.move(300, 200);
    dlg.show();
    QTest::mouseClick(c, Qt::LeftButton);
    ColorPicker* popup = c->Popup();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->TopText(), "Keine Farbe (unsichtbar)");
    // The popup's right edge at the button's lower right corner.
    EXPECT_EQ(popup->geometry().topRight() + QPoint(1, 0), c->mapToGlobal(QPoint(c->width(), c->height())));
    // The choice changes the shown colour and sends one preview message with the control's id, but
    // the bound variable keeps its old value until Store() writes it.
    popup->Select(kPickTopButton);
    EXPECT_EQ(c->ShownColor(), kNoColor);
    EXPECT_EQ(var, 0x0000FFu);
    EXPECT_EQ(dlg.commands, (std::vector<std::pair<int, int>>{{710, int(UM_PREVIEWCHANGED)}}));
    c->Store();
    EXPECT_EQ(var, kNoColor);
}

TEST_F(ColorButtons, ACancelledColourDialogLeavesTheColour)
{
    uint32_t var = 0x123456;
    auto* c = new ColorPickControl(&dlg, 711, 0, 0, &var);
    dlg.show();
    // The space key opens the popup just as a click does.
    QTest::keyClick(c, Qt::Key_Space);
    ColorPicker* popup = c->Popup();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_FALSE(popup->HasTop());
    EXPECT_EQ(popup->GetPickedItem(), kPickBottomButton);
    // No colour answer is queued, so the colour dialog counts as cancelled: the popup stays open
    // and the dialog hears nothing.
    popup->Select(kPickBottomButton);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(c->ShownColor(), 0x123456u);
    EXPECT_TRUE(dlg.commands.empty());
    // A cell is taken at once.
    popup->Select(4);
    EXPECT_EQ(c->ShownColor(), ColorPicker::kCellColors[4]);
    // The cell is shown and reported, yet the variable is unchanged because Store() was not
    // called.
    EXPECT_EQ(var, 0x123456u);
    EXPECT_EQ(dlg.commands.size(), 1u);
}

TEST_F(ColorButtons, IndexPickerShowsTheCrossAndTakesCells)
{
    ColorPalette palette;
    auto* p = new ColorIndexPicker(&dlg, 720, 0, &palette);
    p->setFixedSize(60, 24);
    // Index -1 stands for no entry: the swatch draws the cross and the popup opens with no item
    // picked.
    p->SetIndex(-1);
    dlg.show();
    QApplication::processEvents();
    QImage image = p->grab().toImage();
    const QRect s = p->SwatchRect();
    const QRect c = s.adjusted(4, 2, -4, -2);
    EXPECT_EQ(image.pixel(c.left() + 1, c.top() + c.height() - 1), Shadow());

    QTest::mouseClick(p, Qt::LeftButton);
    ASSERT_TRUE(p->Popup()->isVisible());
    EXPECT_EQ(p->Popup()->GetPickedItem(), -1);
    // Clicks the real cell position instead of calling Select(), so the popup's own hit test is
    // covered as well. Indices count from 0, hence GetColor(3) below.
    QTest::mouseClick(p->Popup(), Qt::LeftButton, {}, p->Popup()->ItemRect(3).center());
    EXPECT_FALSE(p->Popup()->isVisible());
    EXPECT_EQ(p->ColorIndex(), 3);
    EXPECT_EQ(dlg.commands, (std::vector<std::pair<int, int>>{{720, int(UM_PREVIEWCHANGED)}}));
    image = p->grab().toImage();
    EXPECT_EQ(image.pixel(p->SwatchRect().center()), RgbOf(palette.GetColor(3)));

    // An entry from "Farben bearbeiten" loses the palette-changed bit.
    prompts.QueueColorDialog(true, 0x00ABCDEF, {{11, 0x00ABCDEF}});
    // The queued answer puts the returned colour into entry 11, and the picker must end up on
    // exactly 11.
    p->Popup()->Select(kPickBottomButton);
    EXPECT_EQ(p->ColorIndex(), 11);
    EXPECT_EQ(prompts.ColorQuestions().at(0).helpTopic, kColorIndexHelp);
}

TEST_F(ColorButtons, LowButtonsTakeTheSmallFont)
{
    // The example: a dialog font 16 pixels high gives t = 14.
    EXPECT_TRUE(ColorPickButton::WantsSmallFont(0, 10, 16));
    EXPECT_TRUE(ColorPickButton::WantsSmallFont(0, 14, 16));
    EXPECT_FALSE(ColorPickButton::WantsSmallFont(0, 15, 16));
    EXPECT_TRUE(ColorPickButton::WantsSmallFont(CPB_SMALLFONT, 40, 16));

    auto* low = new ColorPickControl(&dlg, 730, 0, 0);
    low->setFixedSize(40, 8);
    auto* high = new ColorPickControl(&dlg, 731, 0, 0);
    high->setFixedSize(40, 40);
    QFont own("Liberation Serif");
    own.setPixelSize(30);
    // Set before the dialog is shown, so that the check afterwards can see it replaced.
    high->setFont(own);
    dlg.show();
    EXPECT_EQ(low->font().pixelSize(), SmallControlFont().pixelSize());
    EXPECT_EQ(high->font(), dlg.font());  // a font of its own gives way to the dialog's
}

TEST_F(ColorButtons, PictureOfEveryKindAndFlagSet)
{
    const char* const kinds[] = {"ohne", "Standardfarbe", "Keine Farbe", "Transparent", "Keine eigene"};
    struct Shown {
        const char* name;
        uint32_t flags;
        uint32_t color;
        bool enabled;
    };
    const Shown shown[] = {
        {"0", 0, 0x2080F0, true},           {"0x01", CPB_NOSWATCH, 0x2080F0, true},
        {"0x02", CPB_SHORTSWATCH, 0x00A000, true}, {"0x04", CPB_LINESAMPLE, 0x0000C0, true},
        {"0x08", CPB_BLACKFRAME, 0x202020, true},  {"0x10", CPB_SUNKEN, 0xC0FFFF, true},
        {"0x18", CPB_BLACKFRAME | CPB_SUNKEN, 0x800080, true}, {"-5", 0, kNoColor, true},
        {"-5 0x20", CPB_NOCROSS, kNoColor, true}, {"0x40", CPB_NOARROW, 0x808000, true},
        {"0x80", CPB_SMALLFONT, 0xFFFFFF, true},   {"aus", 0, 0x0000FF, false},
    };
    auto* grid = new QGridLayout(&dlg);
    // Sized in full before the loop, 12 rows of 5, because each control keeps the address of its
    // element and a growing vector would move them.
    std::vector<uint32_t> colors(std::size(shown) * 5);
    for (int k = 0; k < 5; ++k)
        grid->addWidget(new QLabel(kinds[k]), 0, k + 1);
    int row = 1;
    for (const Shown& s : shown) {
        grid->addWidget(new QLabel(s.name), row, 0);
        for (int k = 0; k < 5; ++k) {
            // Row 0 holds the headings, so the colours start at row - 1; the last one is 11 * 5 +
            // 4 = 59.
            uint32_t& var = colors[(row - 1) * 5 + k];
            var = s.color;
            // Ids run from 810 to 924, clear of the index picker's 990.
            auto* c = new ColorPickControl(&dlg, 800 + row * 10 + k, s.flags, k, &var);
            c->setText(k == 0 ? "Farbe" : "");
            c->setMinimumSize(90, 22);
            c->setEnabled(s.enabled);
            grid->addWidget(c, row, k + 1);
        }
        ++row;
    }
    ColorPalette palette;
    auto* index = new ColorIndexPicker(&dlg, 990, CPB_SHORTSWATCH, &palette);
    index->SetIndex(4);
    grid->addWidget(new QLabel("Index"), row, 0);
    grid->addWidget(index, row, 1);
    dlg.adjustSize();
    dlg.show();
    QApplication::processEvents();
    SavePicture(dlg, "ColorPickControls");
}

}  // namespace ORV_UNITY_ID
