// The data-range dialog (see AusschnittDialog.h).
#include "ui/AusschnittDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "base/Arry.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/MessageBoxes.h"
#include "ui/NumEditClasses.h"

namespace {

// Lets the user choose first element, last element and step on an array's first dimension, by
// index or by value limits, and writes the choice to that array and an optional second one. The
// SectionRange functions turn limits into indexes in the full dimension, not in the visible part.
// Update and ShowRange bring a range to the screen; CanClose and ApplyRange bring it to the
// arrays. The data's direction must be detected before a range is shown, because it decides which
// limit belongs to which end.
const HelpMap kRangeHelp[] = {{IDC_RANGE_ALL, 5180},  {IDC_RANGE_LOWER, 5181}, {IDC_RANGE_UPPER, 5181},
                              {IDC_RANGE_FIRST, 5182}, {IDC_RANGE_LAST, 5183}, {IDC_RANGE_STEP, 5184},
                              {0, 0}};

DialogDescr RangeDescr(int helpTopic)
{
    DialogDescr d;
    d.resourceId = 15360;
    d.helpTopic = helpTopic;
    d.helpMap = kRangeHelp;
    return d;
}

// The first index whose value passes the test; n when none does.
template <class Test>
uint32_t FirstWhere(const std::vector<double>& v, Test test)
{
    // A NaN element fails the ordering tests passed in here, so it is skipped and never becomes a
    // hit.
    for (size_t i = 0; i < v.size(); ++i)
        if (test(v[i]))
            return static_cast<uint32_t>(i);
    return static_cast<uint32_t>(v.size());
}

} // namespace

namespace SectionRange {

// Compares only the two outermost finite values, so the data in between is taken to be monotonic.
// For {NaN, 5, 3, NaN} a stops at 1 and b at 3, and 5 > 3 gives true. With fewer than two finite
// values the answer is false.
bool Descending(const std::vector<double>& v)
{
    size_t a = 0;
    while (a < v.size() && !std::isfinite(v[a]))
        ++a;
    size_t b = v.size();
    while (b > a + 1 && !std::isfinite(v[b - 1]))
        --b;
    if (b <= a + 1)
        return false;
    return v[a] > v[b - 1];
}

uint32_t LowerStart(const std::vector<double>& v, double x, bool descending)
{
    const uint32_t i = descending ? FirstWhere(v, [x](double e) { return e <= x; })
                                  : FirstWhere(v, [x](double e) { return e >= x; });
    // FirstWhere reports "no hit" as v.size(), which is not a valid index, so it is pulled back to
    // the last element. With values 1 to 10, x = 3.5 gives index 3, and x = 20 gives 10 and then
    // 9.
    if (i >= v.size())
        return v.empty() ? 0 : static_cast<uint32_t>(v.size() - 1);
    return i;
}

uint32_t UpperLast(const std::vector<double>& v, double x, bool descending)
{
    const uint32_t a = descending ? FirstWhere(v, [x](double e) { return e < x; })
                                  : FirstWhere(v, [x](double e) { return e > x; });
    // With values 1 to 10 and x = 7.5 the first value beyond is at index 7, so the result is 6.
    // The test also keeps a = 0 from wrapping around in the unsigned subtraction.
    return a < 2 ? 0 : a - 1;
}

// Counts both ends: start 2, last 9, step 3 gives 7 / 3 + 1 = 3, the elements 2, 5 and 8. A last
// before start counts as one element, and a step of 0 as 1.
uint32_t Count(uint32_t start, uint32_t last, uint32_t step)
{
    return (std::max(start, last) - start) / std::max<uint32_t>(step, 1) + 1;
}

} // namespace SectionRange

AusschnittDialog::AusschnittDialog(QWidget* parent, int helpTopic, Arry* data, Arry* second)
    : HDialog(parent, RangeDescr(helpTopic)), data_(data), second_(second)
{
    setWindowTitle(ToQ("Datenausschnitt"));
    BuildControls();
}

AusschnittDialog::AusschnittDialog(QWidget* parent, const DialogDescr& descr, Arry* data, Arry* second)
    : HDialog(parent, descr), data_(data), second_(second)
{
    // The controls go first into the dialog's layout; the derived dialog
    // adds its own below them.
    setWindowTitle(ToQ("Datenausschnitt"));
    BuildControls();
}

void AusschnittDialog::BuildControls()
{
    auto* main = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto row = [&](int r, const char* text, QWidget* edit) {
        auto* label = new QLabel(ToQ(text), this);
        label->setBuddy(edit);
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
    };
    // The limit fields are bound to their variables here; the three element fields get theirs,
    // with the valid range, in ShowRange.
    lower_ = new DblEdit(this, IDC_RANGE_LOWER, &lowerValue_);
    upper_ = new DblEdit(this, IDC_RANGE_UPPER, &upperValue_);
    first_ = new ASTEdit(this, IDC_RANGE_FIRST);
    lastEdit_ = new ASTEdit(this, IDC_RANGE_LAST);
    stepEdit_ = new ASTEdit(this, IDC_RANGE_STEP);
    row(0, "&Untergrenze", lower_);
    row(1, "&Obergrenze", upper_);
    row(2, "&Erstes Element", first_);
    row(3, "&Letztes Element", lastEdit_);
    row(4, "&Schrittweite", stepEdit_);
    main->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton(IDC_RANGE_ALL, "&Alle Elemente"));
    auto* ok = static_cast<QPushButton*>(AddButton(IDOK, "OK"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(AddButton(IDCANCEL, "Abbrechen"));
    buttons->addWidget(AddButton(CM_APPLY, "&Übernehmen"));
    buttons->addWidget(AddButton(CM_HELPBUTTON, "Hilfe"));
    main->addLayout(buttons);
}

std::vector<double> AusschnittDialog::FullValues() const
{
    std::vector<double> v;
    if (!data_ || data_->IsEmpty())
        return v;
    // ResetDim is called on a sharing copy, not on data_, whose visible range is still needed for
    // display. The indexes of the returned vector therefore match start_ and last_.
    Arry full;
    full.InitCopy(*data_, data_->ElemType(), ArryCopyMode::Share);
    full.ResetDim(0);
    const uint32_t n = full.GetDimSize(0);
    v.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        v.push_back(full.GetDouble1D(i));
    return v;
}

// The dialog keeps the bare pointers without owning them, so both arrays must outlive their use
// here. DetectOrder comes before Update because ShowRange reads descending_.
void AusschnittDialog::SetArrays(Arry* data, Arry* second)
{
    data_ = data;
    second_ = second;
    DetectOrder();
    Update(nullptr);
}

void AusschnittDialog::DetectOrder() { descending_ = SectionRange::Descending(FullValues()); }

void AusschnittDialog::SetupWindow()
{
    HDialog::SetupWindow();
    DetectOrder();
    Update(nullptr);
}

// Takes the range into the members and binds the element fields to them, so that Store in CanClose
// writes straight into start_, last_ and step_. The values are read by position within the view,
// from 0 to count_ - 1.
void AusschnittDialog::ShowRange(uint32_t start, uint32_t count, uint32_t step, uint32_t extent, const Arry* values)
{
    start_ = start;
    count_ = count;
    step_ = std::max<uint32_t>(step, 1);
    extent_ = extent;
    // Start 2, count 3 and step 3 give 2 + 2 * 3 = 8. An empty range gives last_ = start_ instead
    // of wrapping below zero.
    last_ = start_ + (count_ > 0 ? count_ - 1 : 0) * step_;
    const uint32_t top = extent_ > 0 ? extent_ - 1 : 0;
    if (lastEdit_) {
        lastEdit_->SetVarRange(&last_, 0, top);
        lastEdit_->Refresh();
        first_->SetVarRange(&start_, 0, top);
        first_->Refresh();
        stepEdit_->SetVarRange(&step_, 1, std::max<uint32_t>(extent_, 1));
        stepEdit_->Refresh();
    }
    const bool has = values && !values->IsEmpty() && count_ > 0;
    if (lower_) {
        double a = 0, b = 0;
        if (has) {
            a = values->GetDouble1D(0);
            b = values->GetDouble1D(count_ - 1);
            // In descending data the first element holds the larger value, so the two are swapped
            // to keep the smaller one in the lower field.
            if (descending_)
                std::swap(a, b);
        }
        lower_->SetVarValue(a);
        upper_->SetVarValue(b);
        lower_->setEnabled(has);
        upper_->setEnabled(has);
    }
}

void AusschnittDialog::Update(const Arry* view)
{
    const Arry* v = view ? view : data_;
    if (!v || v->IsEmpty()) {
        ShowRange(0, 0, 1, 0, nullptr);
        return;
    }
    uint32_t start, count, step, extent;
    v->GetDimInfo(0, &start, &count, &step, &extent);
    ShowRange(start, count, step, extent, v);
}

// Needs a non-null data_, which CanClose has checked, and a step_ of at least 1, since it divides
// by it.
void AusschnittDialog::ApplyRange()
{
    count_ = SectionRange::Count(start_, last_, step_);
    const uint32_t extent = data_->GetDimRecord(0).extent;
    // Limits the count to what fits behind start_, rounding up: extent 10, start 2, step 3 gives
    // (10 - 2 + 2) / 3 = 3. A start at or past the extent gives 0.
    count_ = std::min(count_, extent > start_ ? (extent - start_ + step_ - 1) / step_ : 0u);
    data_->SetDimRangeArgs(start_, count_, step_, 0);
    if (second_ && !second_->IsEmpty())
        second_->SetDimRangeArgs(start_, count_, step_, 0);
}

void AusschnittDialog::SetRange(double lower, double upper)
{
    // Puts first the limit that the data meets first. For values 10 down to 1, the limits 3 and 7
    // become 7 and 3, which gives start 3 and last 7.
    if ((lower > upper) != descending_)
        std::swap(lower, upper);
    const std::vector<double> v = FullValues();
    // Also covers a null data_, which is dereferenced below.
    if (v.empty())
        return;
    start_ = SectionRange::LowerStart(v, lower, descending_);
    last_ = SectionRange::UpperLast(v, upper, descending_);
    // The new range is set on a sharing copy and read back through Update; ApplyRange is what
    // writes it to data_.
    Arry view;
    view.InitCopy(*data_, data_->ElemType(), ArryCopyMode::Share);
    view.SetDimRangeArgs(start_, SectionRange::Count(start_, last_, step_), step_, 0);
    Update(&view);
}

bool AusschnittDialog::ReportConflict(const char* text)
{
    MessageBoxPadded(this, text, "Fehler - unverträgliche Eingaben:", MB_ICONERROR);
    // Reads the range back from data_, which discards the conflicting entries and the indexes that
    // CanClose has already stored.
    Update(nullptr);
    return false;
}

// Does more than check: on success it has applied the range to the arrays. The element fields are
// all validated before one of them is stored, and a changed limit then overrides the index it
// stands for.
bool AusschnittDialog::CanClose()
{
    if (!data_ || data_->IsEmpty())
        return false;
    for (ASTEdit* e : {first_, lastEdit_, stepEdit_})
        if (!e->Validate(false))
            return false;
    // The flags are read before Store runs, so they reflect what was entered.
    const bool firstChanged = first_->IsModified(), lastChanged = lastEdit_->IsModified();
    const bool lowerChanged = lower_->IsModified(), upperChanged = upper_->IsModified();
    for (ASTEdit* e : {first_, lastEdit_, stepEdit_})
        e->Store();
    const std::vector<double> v = FullValues();
    // The limit that meets the first element and the one that meets the last.
    DblEdit* toFirst = descending_ ? upper_ : lower_;
    DblEdit* toLast = descending_ ? lower_ : upper_;
    const bool toFirstChanged = descending_ ? upperChanged : lowerChanged;
    const bool toLastChanged = descending_ ? lowerChanged : upperChanged;
    if (toFirstChanged) {
        // Both fields determine start_, so changing both leaves no clear choice.
        if (firstChanged)
            return ReportConflict(descending_ ? "Obergrenze und erstes Element nicht zugleich angeben!"
                                              : "Untergrenze und erstes Element nicht zugleich angeben!");
        if (!toFirst->Validate(false))
            return false;
        toFirst->Store();
        // A NaN limit leaves the index from the element field in force.
        if (!std::isnan(toFirst->M().Value))
            start_ = SectionRange::LowerStart(v, toFirst->M().Value, descending_);
    }
    if (toLastChanged) {
        if (lastChanged)
            return ReportConflict(descending_ ? "Untergrenze und letztes Element nicht zugleich angeben!"
                                              : "Obergrenze und letztes Element nicht zugleich angeben!");
        if (!toLast->Validate(false))
            return false;
        toLast->Store();
        if (!std::isnan(toLast->M().Value))
            last_ = SectionRange::UpperLast(v, toLast->M().Value, descending_);
    }
    ApplyRange();
    return true;
}

// CanClose applies the range and Update reads it back, so the fields show what really took effect:
// first 2, last 9, step 3 comes back with last 8.
void AusschnittDialog::ApplyAndShow()
{
    if (CanClose())
        Update(nullptr);
}

// Only fills the fields with the full range; data_ keeps its own until the user confirms or
// applies.
void AusschnittDialog::ShowAll()
{
    if (!data_ || data_->IsEmpty())
        return;
    Arry full;
    full.InitCopy(*data_, data_->ElemType(), ArryCopyMode::Share);
    full.ResetDim(0);
    Update(&full);
}

void AusschnittDialog::HandleCommand(int id, int code, QObject* sender)
{
    if (id == IDC_RANGE_ALL) {
        ShowAll();
        return;
    }
    if (id == CM_APPLY) {
        ApplyAndShow();
        return;
    }
    HDialog::HandleCommand(id, code, sender);
}

namespace {

[[maybe_unused]] const bool kListed = ListDialog("data_range_15360", [](QWidget* p) {
    Arry data;
    const int32_t n = 10;
    data.InitN(ArryElemType::Double, 1, &n);
    for (int i = 0; i < n; ++i) {
        const double v = i + 1;
        ArryElem::Convert(&v, ArryElemType::Double, data.Elem1D(static_cast<uint32_t>(i)), ArryElemType::Double);
    }
    AusschnittDialog(p, 0, &data, nullptr).Execute();
});

} // namespace
