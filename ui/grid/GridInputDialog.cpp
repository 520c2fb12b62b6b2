// The table input dialog (see GridInputDialog.h).
#include "ui/grid/GridInputDialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "data/d2DSet.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/grid/DSetGrid.h"
#include "ui/grid/DblGrid.h"
#include "ui/grid/GridMessages.h"
#include "ui/grid/GridModel.h"

namespace {

// The grid's editor is looked up as kGridId + 1, so 1293 must not be given to another control.
enum : int {
    kPlainResource = 1290,
    kHelpResource = 1291,
    kPromptId = 1275,
    kGridId = 1292,
};

// The address of element (i0, i1) of a two-dimensional array. The cast holds for Double elements
// only, which is why SetArray converts its copy to that type.
double* At2(const Arry& a, uint32_t i0, uint32_t i1)
{
    const uint32_t idx[2] = {i0, i1};
    return reinterpret_cast<double*>(a.ElemAddress(idx, 1));
}

}  // namespace

// The resource with the help button is chosen only if there is a help text; the constructor with a
// topic does the same for a topic other than 0.
GridInputDialog::GridInputDialog(QWidget* parent, const char* caption, const char* prompt, Arry& array,
                                 const char* helpText)
    : HDialog(parent, DialogDescr{0, helpText ? kHelpResource : kPlainResource, helpText, nullptr})
{
    Build(caption, prompt, helpText != nullptr);
    SetArray(array);
}

GridInputDialog::GridInputDialog(QWidget* parent, const char* caption, const char* prompt, Arry& array,
                                 int32_t helpTopic)
    : HDialog(parent, DialogDescr{helpTopic, helpTopic ? kHelpResource : kPlainResource, nullptr, nullptr})
{
    Build(caption, prompt, helpTopic != 0);
    SetArray(array);
}

GridInputDialog::GridInputDialog(QWidget* parent, const char* caption, const char* prompt, d2DSet& set,
                                 const char* helpText)
    : HDialog(parent, DialogDescr{0, kHelpResource, helpText, nullptr})
{
    Build(caption, prompt, true);
    SetDataSet(set);
}

GridInputDialog::~GridInputDialog() = default;

// Puts the prompt at layout position 0 and the buttons at 1. It has to run before SetArray or
// SetDataSet, whose grid is inserted between the two. The prompt's text is only kept here and set
// in SetupWindow.
void GridInputDialog::Build(const char* caption, const char* prompt, bool withHelp)
{
    if (caption)
        setWindowTitle(ToQ(caption));
    prompt_ = prompt ? prompt : "";
    auto* main = new QVBoxLayout(this);
    auto* label = new QLabel(this);
    AddCtrl(label, kPromptId);
    main->addWidget(label);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(AddButton(IDOK, "OK"));
    row->addWidget(AddButton(IDCANCEL, "Abbrechen"));
    if (withHelp)
        row->addWidget(AddButton(CM_HELPBUTTON, "&Hilfe"));
    main->addLayout(row);
}

// The array grid works on the memory of table_, so it has to be gone before SetArray refills that
// vector. The caller's pointers are cleared too, so that at most one target is set for the
// write-back.
void GridInputDialog::DropGrid()
{
    delete arrayGrid_;
    delete setGrid_;
    arrayGrid_ = nullptr;
    setGrid_ = nullptr;
    callerArray_ = nullptr;
    callerSet_ = nullptr;
}

// The grid edits table_, filled from a Double copy of the array; the caller's array itself changes
// only in CanClose. Its address is kept, so it has to live as long as the dialog may write back.
void GridInputDialog::SetArray(Arry& array)
{
    DropGrid();
    callerArray_ = &array;
    copy_.Free();
    // An empty array is shown as a single zero, so that there is a cell to type in.
    if (array.IsEmpty() || array.GetElemCount() == 0) {
        const double zero = 0;
        copy_.InitScalar(ArryElemType::Double, 1, &zero);
    } else {
        copy_.InitCopy(array, ArryElemType::Double, 0);
    }
    const bool matrix = copy_.Rank() == 2;
    if (matrix) {
        // Shown transposed: one column per index of the first dimension.
        columns_ = static_cast<int32_t>(copy_.GetDimSize(0));
        rows_ = static_cast<int32_t>(copy_.GetDimSize(1));
    } else {
        // An array that is not two-dimensional becomes one column with a row for each element.
        columns_ = 1;
        rows_ = static_cast<int32_t>(copy_.GetElemCount());
    }
    // The table is stored row by row: with 3 columns, row 2 and column 1 are at 2 * 3 + 1 = 7,
    // which holds element (1, 2) of the array.
    table_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), 0.0);
    if (matrix) {
        for (int32_t r = 0; r < rows_; ++r)
            for (int32_t c = 0; c < columns_; ++c)
                table_[static_cast<size_t>(r) * columns_ + c] = *At2(copy_, c, r);
    } else {
        const double* p = reinterpret_cast<const double*>(copy_.Data());
        std::copy(p, p + rows_, table_.begin());
    }
    // The grid gets the bare pointer, so table_ must not be resized while the grid exists. Only a
    // matrix gets column titles.
    arrayGrid_ = new DblGrid(this, kGridId, table_.data(), columns_, rows_, false, matrix ? "%1d" : nullptr, " %1d ");
    arrayGrid_->SetDigits(digits_);
    InsertGrid(arrayGrid_);
}

void GridInputDialog::InsertGrid(QWidget* grid)
{
    // The grid keeps room for a few rows and columns however small the
    // dialog starts.
    grid->setMinimumSize(kGridMinWidth, kGridMinHeight);
    // Position 1 lies between the prompt and the buttons; the stretch of 1 gives the grid the
    // extra height.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, grid, 1);
    // The prompt names the values the grid's editor takes.
    if (QWidget* editor = Item(kGridId + 1))
        LabelField(Item(kPromptId), editor);
}

void GridInputDialog::SetDataSet(d2DSet& set)
{
    // A set the data-set grid cannot show is edited through its first two-dimensional array, tried
    // in the order Z, Y, X. SetArray then writes back into that array directly and callerSet_
    // stays null. Without such an array the data-set grid is used after all.
    if (!DSetGrid::IsGridShape(set.GetShape())) {
        for (Arry* a : {&set.Z, &set.Y, &set.X})
            if (a->Rank() == 2) {
                SetArray(*a);
                return;
            }
    }
    DropGrid();
    callerSet_ = &set;
    setGrid_ = new DSetGrid(this, kGridId, &set, true);
    setGrid_->SetDigits(digits_);
    InsertGrid(setGrid_);
}

void GridInputDialog::SetDigits(int n)
{
    // Kept as well, so that a grid built later starts with the same digits.
    digits_ = n;
    if (arrayGrid_)
        arrayGrid_->SetDigits(n);
    if (setGrid_)
        setGrid_->SetDigits(n);
}

void GridInputDialog::SetupWindow()
{
    HDialog::SetupWindow();
    if (QWidget* prompt = Item(kPromptId))
        static_cast<QLabel*>(prompt)->setText(ToQ(prompt_));
}

// Writes the values back to the caller once the grid agrees to close. A refusal returns false
// before anything is written.
bool GridInputDialog::CanClose()
{
    if (setGrid_) {
        if (!setGrid_->Model().CanClose())
            return false;
        if (callerSet_)
            callerSet_->SetArrays(setGrid_->Get(0), setGrid_->Get(1), setGrid_->Get(2), 0);
        return true;
    }
    if (!arrayGrid_ || !arrayGrid_->CanClose())
        return false;
    // Undoes the transposition made in SetArray: table row r, column c goes back to element (c,
    // r).
    if (copy_.Rank() == 2) {
        for (int32_t r = 0; r < rows_; ++r)
            for (int32_t c = 0; c < columns_; ++c)
                *At2(copy_, c, r) = table_[static_cast<size_t>(r) * columns_ + c];
    } else {
        double* p = reinterpret_cast<double*>(copy_.Data());
        std::copy(table_.begin(), table_.end(), p);
    }
    if (callerArray_) {
        // An array that came in empty takes over the copy's shape and Double type; one with
        // elements is assigned to instead of being set up anew.
        if (callerArray_->IsEmpty() || callerArray_->GetElemCount() == 0)
            callerArray_->InitCopy(copy_, ArryElemType::Double, 0);
        else
            callerArray_->BinaryOp(ArryOp::Assign, copy_);
    }
    return true;
}

intptr_t GridInputDialog::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    // The grid's context menu is the data-set grid's.
    if (msg == UM_GRIDCONTEXTMENU && setGrid_) {
        // Without a point no menu appears, but the message still counts as handled.
        if (const QPoint* screen = MessagePayload<const QPoint>(lParam))
            setGrid_->ShowContextMenu(*screen, nullptr);
        return 1000;
    }
    return HDialog::HandleMessage(msg, wParam, lParam);
}

namespace {

// A sample run: a matrix of 3 by 4 values, the first index across.
[[maybe_unused]] const bool kListed = ListDialog("grid_input_1291", [](QWidget* p) {
    Arry a;
    const int32_t extents[2] = {3, 4};
    a.InitN(ArryElemType::Double, 2, extents);
    // The values show their indices: element (2, 3) is 23 and appears in the third column, fourth
    // row.
    for (uint32_t c = 0; c < 3; ++c)
        for (uint32_t r = 0; r < 4; ++r)
            *At2(a, c, r) = 10.0 * c + r;
    GridInputDialog dialog(p, "Tabelle", "Werte der Tabelle:", a, 7715);
    dialog.resize(360, 240);
    dialog.Execute();
});

}  // namespace
