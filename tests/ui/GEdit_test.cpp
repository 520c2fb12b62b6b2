// The grid's double editor in a shown grid: reading with the decimal comma,
// the range and its message, the special values, the digits, stepping by
// 1 % with Ctrl+Up and Ctrl+plus, Escape and the shared zero switch.
#include "ui/grid/GEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <limits>
#include <map>

#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "support/ScriptedPrompts.h"
#include "ui/NumEdit.h"
#include "ui/grid/GridParts.h"
#include "ui/grid/TGrid.h"

namespace ORV_UNITY_ID {

namespace {

// Two columns of doubles over ten rows.
class ValueGrid : public TGrid {
public:
    // The editor gets the same parent as the grid, not the grid itself.
    explicit ValueGrid(QWidget* parent)
        : TGrid(parent, 300, 0, 1, 0, 10, GS_VSCROLL | GS_TITLE), editor(new TGDoubleEdit(parent, 301, 200, -5))
    {
        SetEditor(editor, editor, 2, GRID_DT_RIGHT);
    }
    // A cell not yet written yields row * 10 + column, for example 32 for row 3, column 2, so a
    // wrong cell shows up by its value.
    GridCell GetCell(int row, int column) override
    {
        auto it = cells.find({row, column});
        return it != cells.end() ? GridCell(it->second) : GridCell(double(row * 10 + column));
    }
    // The counter rises on every call, even for data that is not a double, so an unchanged count
    // proves that the grid did not try to store.
    void SetCell(int row, int column, const GridCell& data) override
    {
        if (auto* d = std::get_if<double>(&data))
            cells[{row, column}] = *d;
        ++stores;
    }

    TGDoubleEdit* editor;
    std::map<std::pair<int, int>, double> cells;
    int stores = 0;
};

class Dialog : public QWidget, public PWindow {
public:
    // QWidget is the first base and is already constructed when PWindow receives the pointer.
    Dialog() : PWindow(this) {}
};

// Shows the dialog with its grid set up and the first column current.
void ShowGrid(QWidget& dialog, TGrid* grid, QRect where)
{
    grid->setGeometry(where);
    dialog.resize(where.right() + 40, where.bottom() + 40);
    dialog.show();
    // ASSERT macros return from the function they stand in, which is why this helper is void. A
    // fatal failure during SetUp makes GoogleTest skip the test body.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    QApplication::processEvents();
    ASSERT_FALSE(grid->Model().notSetUp);
    // The tests rely on starting in row 0, column 1: that is the cell they read back and type into
    // first.
    ASSERT_EQ(grid->Model().currentColumn, 1);
}

// A cell without a string gives "-", so a comparison fails with a readable text where std::get
// would throw.
std::string gridfake_Text(const GridCell& c)
{
    auto* s = std::get_if<std::string>(&c);
    return s ? *s : std::string("-");
}

class GridDoubleEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid_ = new ValueGrid(&dialog_);
        ed_ = grid_->editor;
        ShowGrid(dialog_, grid_, QRect(10, 10, 300, 200));
    }
    // The zero switch is shared by every double editor.
    void TearDown() override { ed_->SetHideZero(false); }
    // Types a text into the current cell as the user would.
    double Cell01() { return grid_->cells[{0, 1}]; }
    // The flag is set after the text because setting a Qt edit's text from code clears its
    // modified state.
    void Type(const std::string& text)
    {
        ed_->setText(QString::fromStdString(text));
        ed_->SetModified(true);
    }

    // Members are destroyed in reverse order: the dialog goes first, while the scripted prompts
    // are still installed, then the scope, then the prompts it refers to.
    ScriptedPrompts prompts_;
    PromptsScope scope_{prompts_};
    Dialog dialog_;
    ValueGrid* grid_ = nullptr;
    TGDoubleEdit* ed_ = nullptr;
};

}  // namespace

TEST_F(GridDoubleEdit, ReadsADecimalCommaButNotAThousandsPoint)
{
    Type("1,5");
    ASSERT_TRUE(ed_->ValidateValue(true));
    EXPECT_EQ(ed_->Value(), 1.5);
    EXPECT_TRUE(prompts_.Boxes().empty());

    Type("1.234,5");
    EXPECT_FALSE(ed_->ValidateValue(true));
    // A rejected text leaves the last accepted value in place, here the 1.5 from before.
    EXPECT_EQ(ed_->Value(), 1.5);
    ASSERT_EQ(prompts_.Boxes().size(), 1u);
    EXPECT_EQ(prompts_.Boxes()[0].text, "Die Eingabe stellt keine Zahl dar!");
    EXPECT_EQ(prompts_.Boxes()[0].caption, "Eingabefehler!");
    // Without show nothing is said.
    EXPECT_FALSE(ed_->ValidateValue(false));
    EXPECT_EQ(prompts_.Boxes().size(), 1u);
}

TEST_F(GridDoubleEdit, InfinityAndNanPassOnlyWithSpecialValuesAndDefaultBounds)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The texts come from the editor's own formatting, so the test feeds back exactly what the
    // editor would display.
    const std::string infText = ed_->ValueText(inf);
    const std::string minusInfText = ed_->ValueText(-inf);
    const std::string nanText = ed_->ValueText(std::numeric_limits<double>::quiet_NaN());
    ASSERT_EQ(infText, "+INF");
    for (const std::string& t : {infText, nanText, minusInfText}) {
        Type(t);
        EXPECT_FALSE(ed_->ValidateValue(false)) << t;
    }
    ed_->SetAllowSpecial(true);
    Type(infText);
    ASSERT_TRUE(ed_->ValidateValue(false));
    EXPECT_EQ(ed_->Value(), inf);
    Type(nanText);
    ASSERT_TRUE(ed_->ValidateValue(false));
    // NaN is unequal to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(ed_->Value()));
    // A bound of its own is not crossed, even with special values.
    ed_->SetRange(TGDoubleEdit::kDefaultMin, 100);
    Type(infText);
    EXPECT_FALSE(ed_->ValidateValue(false));
    // Only the upper bound was replaced. The lower one is still the default, so minus infinity
    // passes while plus infinity is refused.
    Type(minusInfText);
    EXPECT_TRUE(ed_->ValidateValue(false));
}

TEST_F(GridDoubleEdit, ARangeMessageNamesBothBounds)
{
    ed_->SetRange(0, 10);
    Type("10,5");
    EXPECT_FALSE(ed_->ValidateValue(true));
    ASSERT_EQ(prompts_.Boxes().size(), 1u);
    // The bounds are written in the editor's number format. With -5 digits they appear as "0" and
    // "10" without trailing zeros.
    EXPECT_EQ(prompts_.Boxes()[0].text, "Die Eingabe liegt außerhalb des zulässigen Wertebereichs von 0 bis 10!");
    EXPECT_EQ(prompts_.Boxes()[0].caption, "Eingabefehler!");
    // The bounds themselves belong to the range.
    Type("10");
    EXPECT_TRUE(ed_->ValidateValue(true));
}

TEST_F(GridDoubleEdit, DigitsGiveSignificantOrFixedDecimalsAndLongTextsStayWhole)
{
    // A negative digits value gives that many significant digits, as printf's %g does; zero or
    // more gives fixed decimals, as %f does.
    struct Case {
        int digits;
        double value;
        std::string text;
    };
    // 0.000123456 becomes 0.00012346 with five significant digits but 0.00 with two decimals. 2.5
    // is exact in binary, so with no decimals the tie goes to the even digit and gives "2".
    const Case cases[] = {
        {-5, 0.000123456, "0.00012346"},
        {2, 0.000123456, "0.00"},
        {-5, 123456789, "1.2346e+08"},
        {0, 2.5, "2"},
        {3, -1.5, "-1.500"},
    };
    for (const Case& c : cases) {
        ed_->SetDigits(c.digits);
        ed_->SetValue(c.value);
        EXPECT_EQ(ed_->WindowText(), c.text) << c.digits << " " << c.value;
    }
    ed_->SetDigits(2);
    ed_->SetValue(1e308);
    const std::string big = ed_->WindowText();
    // 1e308 has 309 digits before the point; the point and two decimals make 312 characters.
    EXPECT_EQ(big.size(), 312u);
    EXPECT_EQ(big.substr(0, 4), "1000");
    EXPECT_EQ(big.substr(309), ".00");
    // The range message with the default bounds and a fixed format keeps
    // both bounds whole.
    ed_->SetRange(TGDoubleEdit::kDefaultMin, TGDoubleEdit::kDefaultMax);
    // Larger than the greatest double, about 1.8e308. The input is reported as out of range and
    // not as something that is no number.
    Type("1e309");
    EXPECT_FALSE(ed_->ValidateValue(true));
    ASSERT_EQ(prompts_.Boxes().size(), 1u);
    const std::string& msg = prompts_.Boxes()[0].text;
    // The text without its numbers, twice 312 characters for the bounds and one for the minus sign
    // of the lower bound. Both sides count bytes, so the umlauts and the ß, two bytes each, cancel
    // out.
    EXPECT_EQ(msg.size(), std::string("Die Eingabe liegt außerhalb des zulässigen Wertebereichs von  bis !").size() +
                              2 * 312 + 1);
    EXPECT_EQ(msg.back(), '!');
}

TEST_F(GridDoubleEdit, CtrlUpStepsByOnePercentTowardsTheSign)
{
    grid_->cells[{0, 1}] = -10;
    // The cell was changed behind the grid's back; without a refresh the editor would still hold
    // the old value and step from that.
    grid_->Model().Refresh();
    ed_->setFocus();
    ASSERT_EQ(ed_->Value(), -10);
    QTest::keyClick(ed_, Qt::Key_Up, Qt::ControlModifier);
    // Up means a larger value, so a negative number is divided: -10 / 1.01 is about -9.901, where
    // multiplying would give -10.1.
    EXPECT_DOUBLE_EQ(Cell01(), -10 / 1.01);
    // Plain arrow keys change the row; with Ctrl the key belongs to the editor and the row stays.
    EXPECT_EQ(grid_->Model().CurrentRow(), 0);

    grid_->cells[{0, 1}] = 2;
    grid_->Model().Refresh();
    QTest::keyClick(ed_, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    // Shift makes ten steps at once: 2 * 1.01^10 is about 2.209.
    EXPECT_DOUBLE_EQ(Cell01(), 2 * std::pow(1.01, 10));
    QTest::keyClick(ed_, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    // Ten steps down undo ten steps up except for rounding, hence the tolerance.
    EXPECT_NEAR(Cell01(), 2, 1e-12);

    // Ctrl with '+' and '-', from the main keys or the keypad.
    grid_->cells[{0, 1}] = 100;
    grid_->Model().Refresh();
    QTest::keyClick(ed_, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Cell01(), 101);
    // Steps back from the 101 just stored: 101 / 1.01 = 100.
    QTest::keyClick(ed_, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(Cell01(), 100);
    QTest::keyClick(ed_, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(Cell01(), 100 * std::pow(1.01, 10));
    // The key must be used up by the step; otherwise a plus sign would be left in the number.
    EXPECT_EQ(ed_->WindowText().find('+'), std::string::npos);
}

TEST_F(GridDoubleEdit, ScrollArrowsStepOnceTenTimesOrATenth)
{
    struct Case {
        int code;
        Qt::KeyboardModifiers mods;
        double factor;
    };
    // Shift means ten steps and Ctrl a tenth of one, a factor of about 1.000995. Both together
    // cancel out, 10 * 0.1 = 1, which leaves a single step.
    const Case cases[] = {
        {SB_LINEUP, Qt::NoModifier, 1.01},
        {SB_LINEDOWN, Qt::NoModifier, 1 / 1.01},
        {SB_LINEUP, Qt::ShiftModifier, std::pow(1.01, 10)},
        {SB_LINEUP, Qt::ControlModifier, std::pow(1.01, 0.1)},
        {SB_LINEDOWN, Qt::ShiftModifier | Qt::ControlModifier, 1 / 1.01},
    };
    for (const Case& c : cases) {
        // Every case starts again from 50, so the factors do not build up.
        grid_->cells[{0, 1}] = 50;
        grid_->Model().Refresh();
        ed_->LineScroll(c.code, c.mods);
        EXPECT_NEAR(Cell01(), 50 * c.factor, 1e-12) << c.code << " " << c.mods;
    }
    // Other codes do nothing.
    const int stores = grid_->stores;
    // The store count is compared and not the value, which would also look unchanged if the same
    // number were written again.
    ed_->LineScroll(SB_LINEDOWN + 5, Qt::NoModifier);
    EXPECT_EQ(grid_->stores, stores);
}

TEST_F(GridDoubleEdit, AStepBeyondTheRangeStoresNothing)
{
    ed_->SetRange(0, 10);
    // The cell stands exactly on the upper bound, so one step would give 10 * 1.01 = 10.1.
    grid_->cells[{0, 1}] = 10;
    grid_->Model().Refresh();
    ed_->setFocus();
    // Taken after the focus change, so only the key press can alter the count.
    const int stores = grid_->stores;
    QTest::keyClick(ed_, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(grid_->stores, stores);
    EXPECT_EQ(Cell01(), 10);
    // A refused step shows the same message as a typed value outside the range.
    ASSERT_EQ(prompts_.Boxes().size(), 1u);
    EXPECT_EQ(prompts_.Boxes()[0].text, "Die Eingabe liegt außerhalb des zulässigen Wertebereichs von 0 bis 10!");
}

TEST_F(GridDoubleEdit, EscapeRestoresTheLoadedText)
{
    ed_->setFocus();
    const std::string loaded = ed_->WindowText();
    // Nothing was stored in row 0, column 1, so the grid supplies 0 * 10 + 1.
    ASSERT_EQ(loaded, "1");
    // Real key events, unlike Type(): the editor has to mark itself as modified.
    QTest::keyClicks(ed_, "77");
    ASSERT_TRUE(ed_->IsModified());
    QTest::keyClick(ed_, Qt::Key_Escape);
    EXPECT_EQ(ed_->WindowText(), loaded);
    EXPECT_FALSE(ed_->IsModified());
    // The row was not left and nothing stored.
    EXPECT_EQ(grid_->stores, 0);
}

TEST_F(GridDoubleEdit, HideZeroPaintsAndShowsZeroEmpty)
{
    // Paints one cell off screen and counts the pixels that differ from the editor's base colour.
    // The image starts black, so a cell whose background is not painted would count as inked.
    const auto paint = [&](double v) {
        QImage img(60, 20, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        ed_->DrawCell(p, QRect(0, 0, 60, 20), 1, GridCell(v), GRID_DT_RIGHT);
        // Painting has to be finished before the pixels are read from the image.
        p.end();
        int inked = 0;
        const QColor back = ed_->palette().color(QPalette::Base);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                inked += img.pixelColor(x, y) != back;
        return inked;
    };
    EXPECT_GT(paint(0), 0);
    ed_->SetHideZero(true);
    // Set through one editor and read through the class, which shows that the switch is shared;
    // TearDown therefore turns it off again for the tests that follow.
    EXPECT_TRUE(TGDoubleEdit::HideZero());
    EXPECT_EQ(paint(0), 0);
    EXPECT_GT(paint(1), 0);
    // The switch affects the editor's own text as well as the painted cells.
    ed_->SetValue(0);
    EXPECT_EQ(ed_->WindowText(), "");
}

namespace {

// Three text columns over four rows, in a grid whose bar hides while the
// columns fit.
class TextGrid : public TGrid {
public:
    explicit TextGrid(QWidget* parent)
        : TGrid(parent, 310, 0, 0, 0, 4, GS_VSCROLL | GS_HSCROLL | GS_AUTOHIDEHSCROLL), editor(new TGEdit(parent, 311, 40))
    {
        SetEditor(editor, editor, 3, 0);
    }
    GridCell GetCell(int row, int column) override
    {
        // A cell not yet written shows its position: "t12" is row 1, column 2.
        auto it = cells.find({row, column});
        return it != cells.end() ? it->second : GridCell("t" + std::to_string(row) + std::to_string(column));
    }
    void SetCell(int row, int column, const GridCell& data) override { cells[{row, column}] = data; }

    TGEdit* editor;
    std::map<std::pair<int, int>, GridCell> cells;
};

class GridTextEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid_ = new TextGrid(&dialog_);
        ed_ = grid_->editor;
        ShowGrid(dialog_, grid_, QRect(10, 10, 300, 150));
    }

    ScriptedPrompts prompts_;
    PromptsScope scope_{prompts_};
    Dialog dialog_;
    TextGrid* grid_ = nullptr;
    TGEdit* ed_ = nullptr;
};

}  // namespace

TEST_F(GridTextEdit, TabAndEnterGoToTheGridAndEscapeTakesBackTheTyping)
{
    EXPECT_EQ(ed_->WindowText(), "t01");
    // The text kept when the cell was loaded, which Escape puts back.
    EXPECT_EQ(ed_->SavedText(), std::optional<std::string>("t01"));
    QTest::keyClicks(ed_, "xy");
    QTest::keyClick(ed_, Qt::Key_Escape);
    EXPECT_EQ(ed_->WindowText(), "t01");
    EXPECT_FALSE(ed_->IsModified());
    // Tab stores nothing unmodified and moves on; no tab character is typed.
    QTest::keyClick(ed_, Qt::Key_Tab);
    EXPECT_EQ(grid_->Model().currentColumn, 2);
    EXPECT_EQ(ed_->WindowText(), "t02");
    // Selects the loaded text so that the typing replaces it; otherwise "neu" would be added to
    // "t02".
    ed_->selectAll();
    QTest::keyClicks(ed_, "neu");
    // Leaving the row with a modified text stores it in the cell being left, row 0, column 2,
    // before row 1 is loaded.
    QTest::keyClick(ed_, Qt::Key_Down);
    EXPECT_EQ(grid_->Model().CurrentRow(), 1);
    EXPECT_EQ(gridfake_Text(grid_->cells[{0, 2}]), "neu");
    // Left and Right move the caret only.
    QTest::keyClick(ed_, Qt::Key_Left);
    EXPECT_EQ(grid_->Model().currentColumn, 2);
    EXPECT_EQ(ed_->WindowText(), "t12");
}

TEST_F(GridTextEdit, TheEditorTakesTheColoursOfItsCellAndPaintsGreyWhenDisabled)
{
    // Colours are in Win32 order, 0x00BBGGRR, so 0x00FFFF is red and green at full strength:
    // yellow, not cyan.
    ed_->SetColors(0x000000, 0x00FFFF);
    grid_->Model().ShowEditor(false);
    EXPECT_EQ(ed_->palette().color(QPalette::Base), QColor(255, 255, 0));
    QImage img(40, 20, QImage::Format_RGB32);
    {
        // The block ends the painter before the pixel is read. The cell is empty, so the pixel
        // shows pure background.
        QPainter p(&img);
        ed_->DrawCell(p, QRect(0, 0, 40, 20), 1, GridCell(std::string()), 0);
    }
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 0));
    // Disabling the grid must reach its editor and its scroll bar as well.
    grid_->EnableWindow(false);
    EXPECT_FALSE(ed_->isEnabled());
    EXPECT_FALSE(grid_->VScroll()->isEnabled());
    {
        QPainter p(&img);
        ed_->DrawCell(p, QRect(0, 0, 40, 20), 1, GridCell(std::string()), 0);
    }
    // While disabled, the grey replaces the cell's own colour.
    EXPECT_EQ(img.pixel(5, 5), qRgb(0xE8, 0xE8, 0xE8));
    grid_->EnableWindow(true);
    EXPECT_TRUE(ed_->isEnabled());
}

TEST_F(GridTextEdit, WiderColumnsShowTheHiddenBarAgain)
{
    GridModel& m = grid_->Model();
    ASSERT_LT(m.totalWidth, m.cellWidth);
    EXPECT_FALSE(grid_->HScroll()->isVisible());
    // The argument is a change and not a width: subtracting the current width sets the columns to
    // 150, and three of them need 450 pixels in a grid 300 wide.
    m.ChangeColumnWidth(150 - m.colWidth);
    EXPECT_TRUE(m.totalWidth > m.cellWidth);
    EXPECT_TRUE(grid_->HScroll()->isVisible());
    EXPECT_FALSE(m.hScrollHidden);
    // Three columns of 40 fit again, so the bar is hidden once more.
    m.ChangeColumnWidth(40 - m.colWidth);
    EXPECT_FALSE(grid_->HScroll()->isVisible());
    // Hidden with the grid and shown again: the bar it hid stays hidden,
    // the other parts come back.
    grid_->hide();
    EXPECT_FALSE(grid_->VScroll()->isVisible());
    grid_->show();
    QApplication::processEvents();
    EXPECT_TRUE(grid_->VScroll()->isVisible());
    EXPECT_TRUE(grid_->Frame()->isVisible());
    EXPECT_FALSE(grid_->HScroll()->isVisible());
    // Narrowed to its columns: the vertical bar covers the cells' last
    // pixel column.
    grid_->ShrinkToColumns();
    QApplication::processEvents();
    EXPECT_EQ(m.cellWidth, m.totalWidth + 1);
    // With a total of 120 the cells are 121 wide, pixels 0 to 120, and the bar starts at pixel
    // 120, the last one.
    EXPECT_EQ(grid_->VScroll()->x(), grid_->Cells()->x() + m.totalWidth);
}

}  // namespace ORV_UNITY_ID
