// The colour popups: geometry and hit tests worked out by hand, the key table
// with and without buttons, placement at the screen's edges, the colour
// dialog behind the bottom button (cancelled, no match, a match, an edited
// palette), the ways the popup closes, help and tooltips, and pictures of
// both popups with hot and picked items.
#include "ui/PickerWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <utility>
#include <vector>

#include "data/ColorPalette.h"
#include "platform/PWindow.h"
#include "support/RecordingHelpPort.h"
#include "support/ScriptedPrompts.h"
#include "ui/DialogMessages.h"

namespace ORV_UNITY_ID {

namespace {

// The fixture's two pickers report under kNotify and kNotify + 1, so a recorded command shows
// which popup sent it.
constexpr int kNotify = 4321;

// The popups' owner, recording the commands it receives.
class Owner : public QWidget, public PWindow {
public:
    Owner() : PWindow(this) {}
    void HandleCommand(int id, int code, QObject*) override { commands.emplace_back(id, code); }
    std::vector<std::pair<int, int>> commands;
};

void SavePicture(QWidget& w, const char* name)
{
    // The directory has to exist before save() is called, because saving a pixmap does not create
    // missing folders. A failed save is reported with the picture's name and the test goes on.
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts/controls";
    QDir().mkpath(dir);
    EXPECT_TRUE(w.grab().save(dir + "/" + name + ".png", "PNG")) << name;
}

QRgb RgbOf(uint32_t colorRef)
{
    // The low byte is red and the third byte blue, the reverse of QRgb. For example 0x00123456
    // becomes red 0x56, green 0x34, blue 0x12. qRgb also sets full alpha, which the pixel
    // comparisons rely on.
    return qRgb(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

// The pickers take the addresses of owner, color and palette, so those members must be declared
// before them; they are then built first and destroyed last. The prompts scope comes ahead of the
// pickers too, so scripted answers stand in for real dialogs during a picker's whole life.
struct Popups : testing::Test {
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    Owner owner;
    uint32_t color = 0x00C0C0;  // cell 10
    ColorPicker picker{&owner, &color, 5011, kNotify, IDS_STANDARDCOLOR, IDS_OTHERCOLOR};
    ColorPalette palette;
    PalettePicker palettePicker{&owner, &palette, 5012, kNotify + 1, IDS_NOCOLOR, IDS_EDITCOLORS};

    void Open() { picker.Popup(QPoint(400, 100)); }
    // Builds an entry in the form Owner records it: first the control's id, then the notification
    // code.
    std::pair<int, int> Picked(int notify) const { return {notify, int(UM_COLORPICKED)}; }
};

}  // namespace

// The expected numbers add up from cells of 18 pixels in 8 columns and a margin of 6. The width is
// 6 + 8 * 18 + 6 = 156. The height with both buttons is 6 + 22 (top button) + 4 + 5 * 18 + 8 + 20
// (bottom button) + 6 = 156. The palette popup has 2 rows instead of 5, so it is 3 * 18 = 54
// lower: 102.
TEST_F(Popups, GeometryOfBothPopups)
{
    EXPECT_EQ(picker.Margin(), 6);
    EXPECT_EQ(picker.PopupSize(), QSize(156, 156));
    EXPECT_EQ(picker.ItemRect(9), QRect(24, 50, 18, 18));
    // A QRect built from two points includes the second one, hence the - 1: the button covers x 6
    // to 149 and is 144 wide.
    EXPECT_EQ(picker.ItemRect(kPickTopButton), QRect(QPoint(6, 6), QPoint(150 - 1, 28 - 1)));
    EXPECT_EQ(picker.ItemRect(kPickBottomButton), QRect(QPoint(6, 130), QPoint(150 - 1, 150 - 1)));
    EXPECT_EQ(palettePicker.PopupSize(), QSize(156, 102));
    EXPECT_EQ(palettePicker.ItemRect(15), QRect(6 + 7 * 18, 6 + 26 + 18, 18, 18));

    uint32_t c = 0;
    // Text ids of 0 leave out both buttons and their gaps, so the cells start right at the margin
    // and the button rectangles are empty.
    ColorPicker bare(&owner, &c, 0, kNotify, 0, 0);
    EXPECT_EQ(bare.PopupSize(), QSize(156, 5 * 18 + 12));
    EXPECT_EQ(bare.ItemRect(0), QRect(6, 6, 18, 18));
    EXPECT_TRUE(bare.ItemRect(kPickTopButton).isEmpty());
    EXPECT_TRUE(bare.ItemRect(kPickBottomButton).isEmpty());
}

// In the results -1 is the top button, -3 the bottom button and -2 no item. Cell 9 covers x 24 to
// 41 and y 50 to 67, so x 42 already belongs to cell 10 and y 68 to cell 17. The gaps between
// buttons and cells, from y 28 and from y 122, hit nothing.
TEST_F(Popups, HitTestsTakeLeftAndTopEdgesOnly)
{
    const std::pair<QPoint, int> cases[] = {
        {{24, 50}, 9},   {{41, 67}, 9},    {{42, 50}, 10},  {{24, 68}, 17},   {{23, 50}, 8},
        {{6, 6}, -1},    {{149, 27}, -1},  {{150, 6}, -2},  {{6, 28}, -2},    {{6, 32}, 0},
        {{6, 130}, -3},  {{149, 149}, -3}, {{150, 140}, -2}, {{6, 150}, -2},  {{5, 40}, -2},
        {{150, 40}, -2}, {{6, 122}, -2},
    };
    for (const auto& [point, item] : cases)
        EXPECT_EQ(picker.HitTest(point), item) << point.x() << "," << point.y();
}

namespace {

struct KeyCase {
    // This becomes part of the generated test name, so it must be unique in the table and consist
    // of letters and digits only.
    const char* name;
    int key;
    int hot;
    // One flag for both buttons: the test passes it twice to NextHotItem.
    bool buttons;
    int expected;
};

// googletest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of KeyCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class PickerKeys : public testing::TestWithParam<KeyCase> {};

}  // namespace

TEST_P(PickerKeys, MoveTheHotItem)
{
    const KeyCase& c = GetParam();
    // NextHotItem is static and gets all it needs as arguments, so no popup has to be open. The 40
    // cells form 5 rows of 8.
    EXPECT_EQ(PickerWindow::NextHotItem(c.key, c.hot, 40, c.buttons, c.buttons), c.expected);
}

// The items form a ring: top button, cells 0 to 39, bottom button, and round again; without
// buttons cell 39 is followed by cell 0. Up and Down move by 8. When that leaves the cells they go
// to the neighbouring button, or without buttons to the far end of the ring and not to the same
// column: Down on 35 would be 43 and gives 0, Up on 3 gives 39.
INSTANTIATE_TEST_SUITE_P(
    Popups, PickerKeys,
    testing::Values(KeyCase{"RightOnLastCell", Qt::Key_Right, 39, true, -3},
                    KeyCase{"RightOnLastCellWithout", Qt::Key_Right, 39, false, 0},
                    KeyCase{"RightOnBottom", Qt::Key_Right, -3, true, -1},
                    KeyCase{"RightOnNothing", Qt::Key_Right, -2, false, 0},
                    KeyCase{"RightOnTop", Qt::Key_Right, -1, true, 0},
                    KeyCase{"RightOnCell", Qt::Key_Right, 5, true, 6},
                    KeyCase{"LeftOnTop", Qt::Key_Left, -1, true, -3},
                    KeyCase{"LeftOnBottom", Qt::Key_Left, -3, true, 39},
                    KeyCase{"LeftOnFirstCell", Qt::Key_Left, 0, true, -1},
                    KeyCase{"LeftOnFirstCellWithout", Qt::Key_Left, 0, false, 39},
                    KeyCase{"LeftOnNothingWithout", Qt::Key_Left, -2, false, 39},
                    KeyCase{"UpOnFirstRow", Qt::Key_Up, 3, true, -1},
                    KeyCase{"UpOnFirstRowWithout", Qt::Key_Up, 3, false, 39},
                    KeyCase{"UpOnCell", Qt::Key_Up, 11, false, 3},
                    KeyCase{"UpOnBottom", Qt::Key_Up, -3, true, 39},
                    KeyCase{"UpOnTop", Qt::Key_Up, -1, true, -3},
                    KeyCase{"DownOnLastRow", Qt::Key_Down, 35, true, -3},
                    KeyCase{"DownOnLastRowWithout", Qt::Key_Down, 35, false, 0},
                    KeyCase{"DownOnCell", Qt::Key_Down, 27, false, 35},
                    KeyCase{"DownOnTop", Qt::Key_Down, -1, true, 0},
                    KeyCase{"DownOnNothing", Qt::Key_Down, -2, true, -1},
                    KeyCase{"Home", Qt::Key_Home, 17, true, -1},
                    KeyCase{"HomeWithout", Qt::Key_Home, 17, false, 0},
                    KeyCase{"End", Qt::Key_End, 17, true, -3},
                    KeyCase{"EndWithout", Qt::Key_End, 17, false, 39}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(Popups, KeysDriveTheOpenPopupAndEnterRightAfterOpeningChoosesNothing)
{
    Open();
    ASSERT_TRUE(picker.isVisible());
    // The picked item is found from the colour, while the hot item starts empty. Return acts on
    // the hot item only, so it has nothing to choose yet.
    EXPECT_EQ(picker.GetPickedItem(), 10);
    EXPECT_EQ(picker.HotItem(), kPickNoItem);
    QTest::keyClick(&picker, Qt::Key_Return);
    EXPECT_TRUE(picker.isVisible());
    EXPECT_TRUE(owner.commands.empty());

    QTest::keyClick(&picker, Qt::Key_Down);   // the top button
    QTest::keyClick(&picker, Qt::Key_Down);   // cell 0
    QTest::keyClick(&picker, Qt::Key_Right);  // cell 1
    QTest::keyClick(&picker, Qt::Key_Down);   // cell 9
    EXPECT_EQ(picker.HotItem(), 9);
    // Space chooses the hot item; the popup closes, writes the cell's colour through the pointer
    // and sends one command.
    QTest::keyClick(&picker, Qt::Key_Space);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(color, ColorPicker::kCellColors[9]);
    EXPECT_EQ(picker.GetPickedItem(), 9);
    EXPECT_EQ(owner.commands, (std::vector<std::pair<int, int>>{Picked(kNotify)}));
}

TEST_F(Popups, MouseMovesTheHotItemAndAClickChooses)
{
    Open();
    QTest::mouseMove(&picker, QPoint(30, 55));
    EXPECT_EQ(picker.HotItem(), 9);
    // The point lies in the top button (x 6 to 149, y 6 to 27). The click chooses what is under
    // it, not cell 9, which was hot before.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_FALSE(picker.isVisible());
    // The top button writes nothing: its owner decides what it means.
    EXPECT_EQ(color, 0x00C0C0u);
    EXPECT_EQ(picker.GetPickedItem(), kPickTopButton);
    EXPECT_EQ(owner.commands.size(), 1u);
}

TEST_F(Popups, TheWholePopupStaysOnTheScreenOfItsAnchor)
{
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    picker.Popup(QPoint(300, 200));
    // The anchor is the popup's top right corner as long as there is room, so x is 300 - 156 =
    // 144.
    EXPECT_EQ(picker.pos(), QPoint(300 - 156, 200));
    // QRect::right() and bottom() are the last pixels inside, so + 1 is the first point off the
    // screen. The third anchor lies at the left edge and above the top, where an unshifted popup
    // would stick out on both sides.
    const QPoint corners[] = {
        {avail.right() + 1, avail.bottom() + 1}, {avail.right() - 3, avail.bottom() - 3}, {avail.left(), avail.top() - 40},
    };
    for (const QPoint& anchor : corners) {
        picker.Popup(anchor);
        EXPECT_TRUE(avail.contains(picker.geometry())) << anchor.x() << "," << anchor.y();
    }
}

TEST_F(Popups, AColourOutsideTheTableOpensOnAndereFarbeWithItsSwatch)
{
    uint32_t own = 0x00123456;
    // With no top button the cells start at y 6 and end at 96; after the gap of 8 the bottom
    // button begins at 104.
    ColorPicker plain(&owner, &own, 5011, kNotify, 0, IDS_OTHERCOLOR);
    plain.Popup(QPoint(400, 300));
    EXPECT_EQ(plain.GetPickedItem(), kPickBottomButton);
    EXPECT_EQ(plain.BottomText(), "   Andere Farbe");
    const QImage image = plain.grab().toImage();
    // The bottom button (6,104)-(150,124); inside its borders the swatch
    // square begins at (10,108), 12 pixels high, framed in the shadow colour.
    EXPECT_EQ(plain.ItemRect(kPickBottomButton), QRect(6, 104, 144, 20));
    // The swatch spans 12 pixels each way, x 10 to 21 and y 108 to 119. This point is inside its
    // frame; the next two are opposite corners of the frame. Image pixels match widget coordinates
    // only at a device pixel ratio of 1.
    EXPECT_EQ(image.pixel(15, 113), RgbOf(own));
    EXPECT_EQ(image.pixel(10, 108), plain.palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(image.pixel(21, 119), plain.palette().color(QPalette::Dark).rgb());
    SavePicture(plain, "ColorPickerOtherColour");
    // A negative colour with a top button opens on the top button.
    color = kNoColor;
    // The picker was built while color held the value of cell 10. The new value counts because the
    // popup looks the colour up again when it opens.
    Open();
    EXPECT_EQ(picker.GetPickedItem(), kPickTopButton);
}

TEST_F(Popups, AColourDialogWithoutAnswerKeepsThePopupOpen)
{
    Open();
    // No answer is queued, and the scripted dialog then counts as cancelled.
    picker.Select(kPickBottomButton);  // cancelled
    EXPECT_TRUE(picker.isVisible());
    prompts.QueueColor(0x00010203);  // none of the 16
    picker.Select(kPickBottomButton);
    EXPECT_TRUE(picker.isVisible());
    EXPECT_FALSE(picker.DialogRunning());
    EXPECT_EQ(color, 0x00C0C0u);
    EXPECT_TRUE(owner.commands.empty());
    // The dialog ran over the shared palette with the current colour first.
    ASSERT_EQ(prompts.ColorQuestions().size(), 2u);
    EXPECT_EQ(prompts.ColorQuestions()[0].custom[0], 0x00C0C0u);
    EXPECT_EQ(prompts.ColorQuestions()[0].helpTopic, 5011);

    // A colour of the palette is taken.
    const uint32_t chosen = ColorPicker::SharedPalette().GetColor(13);
    prompts.QueueColor(chosen);
    picker.Select(kPickBottomButton);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(color, chosen);
    EXPECT_EQ(owner.commands, (std::vector<std::pair<int, int>>{Picked(kNotify)}));
}

TEST_F(Popups, EditedPaletteReportsTheEntryWithBit31)
{
    palettePicker.Popup(QPoint(400, 300), 2);
    EXPECT_EQ(palettePicker.GetPickedItem(), 2);
    // The scripted dialog is accepted with this colour and changes palette entry 6 to it. The
    // picker then reports 0x80000000 | 6, where bit 31 tells the owner that the palette was
    // edited.
    prompts.QueueColorDialog(true, 0x000A0B0C, {{6, 0x000A0B0C}});
    QTest::keyClick(&palettePicker, Qt::Key_End);
    QTest::keyClick(&palettePicker, Qt::Key_Return);
    EXPECT_FALSE(palettePicker.isVisible());
    // The picked item is a signed int and negative with bit 31 set, so it is compared as unsigned.
    EXPECT_EQ(static_cast<uint32_t>(palettePicker.GetPickedItem()), 0x80000006u);
    EXPECT_EQ(palette.GetColor(6), 0x000A0B0Cu);
    EXPECT_EQ(owner.commands, (std::vector<std::pair<int, int>>{Picked(kNotify + 1)}));
}

namespace {

// Prompts under which the application goes inactive while the colour dialog
// is open; the dialog is then cancelled.
class DeactivatingPrompts : public ScriptedPrompts {
public:
    using ScriptedPrompts::ChooseColor;
    // sendEvent delivers at once, so the popup sees the deactivation while its colour dialog is
    // still open. Only then does the base class answer, and with nothing queued it cancels. The
    // using-declaration keeps the base overloads visible, which this override would otherwise
    // hide.
    bool ChooseColor(QWidget* owner, ColorQuestion& q) override
    {
        QEvent e(QEvent::ApplicationDeactivate);
        QCoreApplication::sendEvent(qApp, &e);
        return ScriptedPrompts::ChooseColor(owner, q);
    }
};

}  // namespace

TEST_F(Popups, EscapeAClickOutsideAndDeactivationClose)
{
    Open();
    QTest::keyClick(&picker, Qt::Key_Escape);
    EXPECT_FALSE(picker.isVisible());
    Open();
    // The position is relative to the popup, so x = -5 is a click left of its edge.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(-5, 40));
    EXPECT_FALSE(picker.isVisible());
    Open();
    QEvent e(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &e);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_TRUE(owner.commands.empty());
    EXPECT_EQ(color, 0x00C0C0u);

    // Not while the colour dialog runs.
    DeactivatingPrompts deactivating;
    // Declared after the prompts it installs, so the scope ends before they are destroyed.
    PromptsScope inner(deactivating);
    Open();
    picker.Select(kPickBottomButton);
    EXPECT_TRUE(picker.isVisible());
}

TEST_F(Popups, F1ShowsTheHelpTopicAndButtonsShowTheirTexts)
{
    RecordingHelpPort help;
    HelpScope helpScope(help);
    Open();
    QTest::keyClick(&picker, Qt::Key_F1);
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].topic, 5011);
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(picker.ToolTipAt(QPoint(10, 10)), "Standardfarbe");
    EXPECT_EQ(picker.ToolTipAt(QPoint(10, 140)), "   Andere Farbe");
    // The point is in cell 9; cells have no tooltip.
    EXPECT_EQ(picker.ToolTipAt(QPoint(30, 55)), "");
    EXPECT_EQ(palettePicker.TopText(), "Keine Farbe (unsichtbar)");
    EXPECT_EQ(palettePicker.BottomText(), "Farben bearbeiten");
}

TEST_F(Popups, PicturesOfBothPopups)
{
    Open();
    picker.SetHotItem(20);
    const QImage image = picker.grab().toImage();
    // Cells are filled with their colours inside their frames.
    const QRect cell = picker.ItemRect(20);
    // The centre keeps clear of the cell's frame, also while the cell is drawn hot.
    EXPECT_EQ(image.pixel(cell.center()), RgbOf(ColorPicker::kCellColors[20]));
    SavePicture(picker, "ColorPickerOpen");
    palettePicker.Popup(QPoint(400, 300), 3);
    palettePicker.SetHotItem(kPickBottomButton);
    const QImage pal = palettePicker.grab().toImage();
    // Entry 9 is neither the picked item, 3, nor the hot one, so its plain fill is compared.
    EXPECT_EQ(pal.pixel(palettePicker.ItemRect(9).center()), RgbOf(palette.GetColor(9)));
    SavePicture(palettePicker, "PalettePickerOpen");
}

}  // namespace ORV_UNITY_ID
