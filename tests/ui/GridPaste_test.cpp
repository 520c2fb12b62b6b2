// Pasting a copied block of values: the Part's cases on the grid model, the
// batched row insertion against a line-by-line driver written here, and the
// clipboard errors and the question of the control.
#include "ui/grid/GridModel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <map>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include "GridFakes.h"
#include "fuzz/GridPasteCompare.h"
#include "base/NanInf.h"
#include "data/FakeClipboard.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "support/ScriptedPrompts.h"
#include "ui/grid/GEdit.h"
#include "ui/grid/TGrid.h"

namespace ORV_UNITY_ID {

namespace {

using namespace gridpaste;

// One paste and its outcome. Rows count from 0 and columns from 1, so 0,1 is the first cell. The
// grid starts with rows by columns cells and may widen up to maxColumns. The value pasted last is
// still in the editor afterwards, so it shows up in editorText and not in cells.
struct BlockCase {
    const char* name;
    const char* text;
    int rows, columns, maxColumns;
    int row, column;
    // The cells expected afterwards: "r,c=value"; the editor's text.
    std::vector<std::string> cells;
    const char* editorText;
    int endRow, endColumn;
};

// GoogleTest finds this overload through the namespace of BlockCase and then prints the case's
// name in place of the struct's raw bytes, so it has to stay in that namespace.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class GridBlockPaste : public ::testing::TestWithParam<BlockCase> {};

TEST_P(GridBlockPaste, SpreadsTheValuesOverTheCells)
{
    const BlockCase& c = GetParam();
    PasteGrid g(c.rows, c.columns, c.row, c.column);
    // Set before the paste, because the limit decides whether values to the right of the last
    // column add columns or are dropped.
    g.host.maxColumns = c.maxColumns;
    g.model.PasteBlockText(c.text);
    std::vector<std::string> stored;
    // Each stored cell becomes a string such as "1,2=1". The vectors are compared element by
    // element, so a case has to list its cells in the order host.cells yields them.
    for (const auto& [at, data] : g.host.cells)
        stored.push_back(std::to_string(at.first) + "," + std::to_string(at.second) + "=" + gridfake::CellText(data));
    EXPECT_EQ(stored, c.cells);
    EXPECT_EQ(g.editor.Text(), c.editorText);
    // The value in the editor is not stored yet, so the editor has to count as modified. This
    // holds for the refused x as well.
    EXPECT_TRUE(g.editor.modified);
    EXPECT_EQ(g.model.CurrentRow(), c.endRow);
    EXPECT_EQ(g.model.currentColumn, c.endColumn);
}

// DropsTheRestOfTheLine, traced: from 1,2 the values 1 and 2 go to columns 2 and 3, and 3 is lost
// because maxColumns is 3. The next line starts again at column 2, so 4 goes to 2,2 and 5 stays in
// the editor at 2,3. TwoRows shows that a line break at the end adds no row. AddsRowsAtTheEnd
// starts in the last of two rows and ends in row 3, two rows further down than the grid reached.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridBlockPaste,
    ::testing::Values(
        BlockCase{"ThreeColumns", "1\t2\t3", 5, 3, 3, 0, 1, {"0,1=1", "0,2=2"}, "3", 0, 3},
        BlockCase{"AddsColumns", "1\t2\t3", 5, 3, 5, 0, 3, {"0,3=1", "0,4=2"}, "3", 0, 5},
        BlockCase{"DropsTheRestOfTheLine", "1\t2\t3\n4\t5", 5, 3, 3, 1, 2, {"1,2=1", "1,3=2", "2,2=4"}, "5", 2, 3},
        BlockCase{"TwoRows", "1\r\n2\r\n", 5, 3, 3, 0, 2, {"0,2=1"}, "2", 1, 2},
        BlockCase{"LineFeedCarriageReturnIsOneBreak", "1\n\r2", 5, 3, 3, 0, 1, {"0,1=1"}, "2", 1, 1},
        BlockCase{"LeadingBlanksSkipped", "  7\t   8", 5, 3, 3, 0, 1, {"0,1=7"}, "8", 0, 2},
        BlockCase{"AnEmptyTokenLeavesItsCell", "1\t\t3", 5, 3, 3, 0, 1, {"0,1=1"}, "3", 0, 3},
        BlockCase{"ARefusedValueStops", "1\t2\tx\t4", 5, 5, 5, 0, 1, {"0,1=1", "0,2=2"}, "x", 0, 3},
        BlockCase{"AddsRowsAtTheEnd", "1\n2\n3", 2, 3, 3, 1, 1, {"1,1=1", "2,1=2"}, "3", 3, 1}));

TEST(GridBlockText, IsABlockOnlyWithMoreValuesAfterASeparator)
{
    // A block needs a tab or a line break with something other than blanks after it. What follows
    // need not be a number, as the x below shows.
    EXPECT_TRUE(GridModel::IsBlockText("1\t2"));
    EXPECT_TRUE(GridModel::IsBlockText("1\r\n2\r\n"));
    EXPECT_TRUE(GridModel::IsBlockText("1\n  x"));
    // One value with a trailing tab or line break is still a single value and is left to the
    // editor's ordinary paste.
    EXPECT_FALSE(GridModel::IsBlockText("12\t"));
    EXPECT_FALSE(GridModel::IsBlockText("12\r\n"));
    EXPECT_FALSE(GridModel::IsBlockText("1\t   "));
    // Blanks do not separate values, so this is one text for one cell.
    EXPECT_FALSE(GridModel::IsBlockText("1 2 3"));
    EXPECT_FALSE(GridModel::IsBlockText(""));
}

TEST(GridBlockPasteBatched, EqualsTheLineByLineDriverAndInsertsOnce)
{
    // Lines past the end of the grid, stops by a refused value and by a
    // grid that cannot grow any more, and a start column other than 1.
    struct Run {
        std::string text;
        int maxRows;
        int column;
    };
    // 200 lines of two values. Pasted from row 1 they need rows 0 to 200, which is 198 more than
    // the three the grid starts with.
    std::string many;
    for (int i = 0; i < 200; ++i)
        many += std::to_string(i) + "\t" + std::to_string(-i) + "\r\n";
    // The limit of 150 rows ends the second paste part way through. In the last run, rows 1 to 3
    // take three values and the fourth would need a fifth row, but only four are allowed.
    const Run runs[] = {
        {many, 1 << 20, 1},
        {many, 150, 2},
        {"1\n2\n3\nx\n5\n6\n7", 1 << 20, 1},
        {"1\t2\n\n3\t4\n5", 1 << 20, 1},
        {"1\n2\n3\n4\n", 4, 2},
    };
    for (const Run& r : runs) {
        // Both grids start with the same shape and current cell, so a difference afterwards can
        // come only from the way of pasting.
        PasteGrid batched(3, 2, 1, r.column), naive(3, 2, 1, r.column);
        batched.host.maxRows = naive.host.maxRows = r.maxRows;
        batched.model.PasteBlockText(r.text);
        NaivePaste(naive.model, naive.host, naive.editor, r.text);
        EXPECT_EQ(batched.model.rowCount, naive.model.rowCount) << r.text.substr(0, 20);
        EXPECT_EQ(batched.model.CurrentRow(), naive.model.CurrentRow());
        EXPECT_EQ(batched.model.currentColumn, naive.model.currentColumn);
        EXPECT_EQ(batched.editor.Text(), naive.editor.Text());
        EXPECT_EQ(batched.editor.modified, naive.editor.modified);
        // The cells are compared as text, keyed by row and column, so a mismatch prints readable
        // values.
        std::map<std::pair<int, int>, std::string> a, b;
        for (const auto& [at, data] : batched.host.cells)
            a[at] = gridfake::CellText(data);
        for (const auto& [at, data] : naive.host.cells)
            b[at] = gridfake::CellText(data);
        EXPECT_EQ(a, b);
        // The insertion count is checked only where the row limit is out of reach, not in the runs
        // limited to 150 and 4 rows.
        if (r.maxRows > 1000) {
            EXPECT_LE(batched.host.rowInsertions, 1);
        }
    }
}

// The fuzz target of the block paste run as a test: seed texts (values,
// tabs, every kind of line break, blanks, refused values) and seeded
// mutations of them, on grids of random shape, start cell and room to
// grow, paste alike batched and line by line.
TEST(GridBlockPasteFuzz, SeededTextsEqualTheLineByLinePaste)
{
    const std::string seeds[] = {"1\t2\t3\r\n4\t5\t6\r\n", "1\n2\n3\nx\n5", "  7\t   8\n\r9\t\t10",
                                 "1\t2\n\n3\t4\n5", "x\t1\r\n\r\n2", "1\r\r2\n\n\t3"};
    static const char kPieces[] = {'\t', '\r', '\n', ' ', 'x', '1', '-', '.'};
    // The seed is fixed and the standard defines the sequence of mt19937, so a failing text comes
    // up again in the next run.
    std::mt19937 rng(20261221);
    for (int i = 0; i < 3000; ++i) {
        std::string text = seeds[rng() % std::size(seeds)];
        // One to six changes per text. The loop ends early on an empty text, because the erase
        // below computes size() - 1, which would wrap around at size 0.
        for (int c = 1 + int(rng() % 6); c > 0 && !text.empty(); --c) {
            // The position may equal the size. That is valid for insert and means appending; erase
            // pulls it back to the last character.
            const size_t at = rng() % (text.size() + 1);
            switch (rng() % 3) {
            case 0: text.insert(at, 1, kPieces[rng() % std::size(kPieces)]); break;
            case 1: text.erase(std::min(at, text.size() - 1), 1); break;
            // Appends a prefix of the text to itself, up to the whole of it. This repeats lines,
            // so that pastes run past the last row more often.
            default: text += text.substr(0, rng() % (text.size() + 1)); break;
            }
        }
        PasteShape shape;
        shape.rows = 1 + int(rng() % 5);
        shape.columns = 1 + int(rng() % 4);
        // The start cell lies inside the grid: rows run from 0 to rows - 1, columns from 1 to
        // columns.
        shape.row = int(rng() % unsigned(shape.rows));
        shape.column = 1 + int(rng() % unsigned(shape.columns));
        // About half of the grids have practically unlimited rows. The others may grow by 0 to 3
        // rows, so that pastes also stop for lack of room.
        shape.maxRows = rng() % 2 ? 1 << 20 : shape.rows + int(rng() % 4);
        shape.maxColumns = shape.columns + int(rng() % 3);
        // The first mismatch ends the test. PrintToString writes tabs and line breaks as escapes,
        // so the text can be copied from the message into a test of its own.
        ASSERT_TRUE(BatchedEqualsLineByLine(text, shape))
            << ::testing::PrintToString(text) << " rows " << shape.rows << " columns " << shape.columns << " at "
            << shape.row << "," << shape.column << " max " << shape.maxRows << "," << shape.maxColumns;
    }
}

namespace {

class Dialog : public QWidget, public PWindow {
public:
    Dialog() : PWindow(this) {}
};

// A text grid of three columns and five rows with the program's text editor.
class TextGrid : public TGrid {
public:
    explicit TextGrid(QWidget* parent) : TGrid(parent, 400, 0, 0, 0, 5, GS_VSCROLL), editor(new TGEdit(parent, 401, 80))
    {
        // The one editor object is passed for both editor arguments; 3 is the number of columns.
        SetEditor(editor, editor, 3, 0);
    }
    GridCell GetCell(int row, int column) override
    {
        // Looks up with find, since operator[] would add an entry on a mere read and the tests
        // take an empty map as proof that nothing was stored.
        auto it = cells.find({row, column});
        return it != cells.end() ? it->second : GridCell(std::string());
    }
    void SetCell(int row, int column, const GridCell& data) override { cells[{row, column}] = data; }

    TGEdit* editor;
    std::map<std::pair<int, int>, GridCell> cells;
};

// Members are destroyed in reverse order, so the dialog goes first, while the scripted prompts and
// the fake clipboard still exist. scope_ refers to prompts_ and has to be declared after it.
class GridPasteQuestion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clipboard port is global to the grids. The previous one is kept for TearDown,
        // because clip_ dies with the fixture and must not stay installed.
        previous_ = SetGridClipboard(&clip_);
        grid_ = new TextGrid(&dialog_);
        grid_->setGeometry(5, 5, 300, 150);
        dialog_.resize(320, 170);
        dialog_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_, 30000));
        QApplication::processEvents();
        ASSERT_EQ(grid_->Model().currentColumn, 1);
    }
    void TearDown() override { SetGridClipboard(previous_); }
    void Offer(const std::string& text)
    {
        clip_.text = text;
        // A clipboard that offers an empty text differs from one that offers no text: only the
        // second leads to the message about the data format.
        clip_.hasText = true;
    }

    FakeClipboard clip_;
    ClipboardPort* previous_ = nullptr;
    ScriptedPrompts prompts_;
    PromptsScope scope_{prompts_};
    Dialog dialog_;
    TextGrid* grid_ = nullptr;
};

}  // namespace

TEST_F(GridPasteQuestion, ClipboardFailuresAreShownAndNothingIsPasted)
{
    clip_.busy = true;
    // True means that the paste has been dealt with and the editor must not paste as well. A
    // failure that was shown counts as dealt with.
    EXPECT_TRUE(grid_->PasteBlock());
    clip_.busy = false;
    EXPECT_TRUE(grid_->PasteBlock());
    ASSERT_EQ(prompts_.Boxes().size(), 2u);
    EXPECT_EQ(prompts_.Boxes()[0].text, "Die Zwischenablage wird momentan von einer anderen Applikation blockiert!");
    EXPECT_EQ(prompts_.Boxes()[1].text, "Die Zwischenablage enthält kein geeignetes Datenformat!");
    // Empty text: taken, nothing pasted, nothing asked.
    Offer("");
    EXPECT_TRUE(grid_->PasteBlock());
    EXPECT_EQ(prompts_.Boxes().size(), 2u);
    EXPECT_TRUE(grid_->cells.empty());
}

TEST_F(GridPasteQuestion, TheUserChoosesBetweenBlockCellAndNothing)
{
    // No block: the editor pastes, nobody is asked.
    Offer("12\t");
    EXPECT_FALSE(grid_->PasteBlock());
    EXPECT_TRUE(prompts_.Boxes().empty());

    Offer("1\t2\r\n3\t4");
    // The answer is queued before the call, because the question is asked and answered inside
    // PasteBlock.
    prompts_.QueueAnswer(IDCANCEL);
    EXPECT_TRUE(grid_->PasteBlock());
    ASSERT_EQ(prompts_.Boxes().size(), 1u);
    // The padded box keeps the text between blanks.
    EXPECT_EQ(QString::fromStdString(prompts_.Boxes()[0].text).trimmed().toStdString(),
              "Block über mehrere Zellen einfügen?");
    EXPECT_EQ(prompts_.Boxes()[0].caption, "Einfügen aus der Zwischenablage:");
    // The mask leaves only the choice of buttons, so an icon or other style bits do not matter
    // here.
    EXPECT_EQ(prompts_.Boxes()[0].style & MB_TYPEMASK, static_cast<unsigned>(MB_YESNOCANCEL));
    EXPECT_EQ(grid_->editor->WindowText(), "");

    // No: the whole text goes into the one cell, by the editor.
    prompts_.QueueAnswer(IDNO);
    grid_->editor->PasteText();
    // Only the part before the line break is compared.
    EXPECT_TRUE(grid_->editor->text().startsWith("1\t2"));
    EXPECT_TRUE(grid_->cells.empty());

    // Empties the editor, so that the text of the No answer cannot be mistaken for the result of
    // the next paste.
    grid_->editor->setText("");
    prompts_.QueueAnswer(IDYES);
    // The paste of the context menu goes the same way.
    std::unique_ptr<QMenu> menu(grid_->editor->CreateContextMenu());
    QAction* paste = nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == "edit-paste")
            paste = a;
    ASSERT_NE(paste, nullptr);
    // trigger() does nothing on a disabled action, so the item is enabled here whatever state the
    // menu gave it.
    paste->setEnabled(true);
    paste->trigger();
    // One question for each of the three answers: Cancel, No and Yes.
    EXPECT_EQ(prompts_.Boxes().size(), 3u);
    EXPECT_EQ(gridfake::CellText(grid_->cells[{0, 1}]), "1");
    EXPECT_EQ(gridfake::CellText(grid_->cells[{0, 2}]), "2");
    EXPECT_EQ(gridfake::CellText(grid_->cells[{1, 1}]), "3");
    EXPECT_EQ(grid_->Model().CurrentRow(), 1);
    EXPECT_EQ(grid_->Model().currentColumn, 2);
    // The fourth value waits in the editor at 1,2 as a modified text, like the last value of every
    // block.
    EXPECT_EQ(grid_->editor->WindowText(), "4");
    EXPECT_TRUE(grid_->editor->IsModified());
}

}  // namespace ORV_UNITY_ID
