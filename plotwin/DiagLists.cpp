// The keyed axis and curve lists (see DiagLists.h).
#include "plotwin/DiagLists.h"

#include <cstdio>

#include "diagram/Diagram.h"
#include "diagram/SelectionRows.h"


// ---- axis groups

AxGrpList::AxGrpList(QWidget* parent, int ctrlId, Diagram* d, int key)
    : IdxListBox(parent, ctrlId, key, d ? -(d->Groups().Count() + 3) : 0), d_(d)
{
    // Fill asks ProvideRow for the rows. During construction that call reaches this class's
    // version at most, not one of a derived class.
    if (d_)
        Fill(0, key);
}

void AxGrpList::SetDiagram(Diagram* d, int key, int mode)
{
    // A null diagram keeps the one already set, so a call may change just the mode and the
    // selected key.
    if (d)
        d_ = d;
    mode_ = mode;
    if (d_)
        Fill(-(d_->Groups().Count() + 3), key);
}

void AxGrpList::SetMode(int mode)
{
    mode_ = mode;
    // Passing the selected key keeps the choice while the rows are made again for the new mode.
    if (d_)
        Fill(0, GetSelKey());
}

int AxGrpList::ProvideRow(int32_t key)
{
    // The row is added only for a positive answer, but the answer itself goes back to the fill in
    // every case. The other lists built on SelectionRows work the same way.
    std::string text;
    const int answer = d_ ? AxisGroupRow(*d_, key, mode_, text) : -1;
    if (answer > 0)
        AppendRow(text);
    return answer;
}

// ---- axes

AxisBox::AxisBox(QWidget* parent, int ctrlId, Diagram* d, int key)
    : IdxComboBox(parent, ctrlId, key, d ? d->CountAxes(true) : 0), d_(d)
{
    if (d_ && d_->CountAxes(true) > 0)
        Fill(0, key);
}

int AxisBox::ProvideRow(int32_t key)
{
    std::string text;
    const int answer = d_ ? AxisBoxRow(*d_, key, text) : -1;
    if (answer > 0)
        AppendRow(text);
    return answer;
}

AxisLinkBox::AxisLinkBox(QWidget* parent, int ctrlId, Diagram* d, int key, const Axis* own)
    : AxisBox(parent, ctrlId, nullptr, key), own_(own)
{
    // The base constructor got a null diagram on purpose: given the real one, it would have filled
    // the box with AxisBox's rows, as this class's ProvideRow is not reachable from there. The
    // diagram is set and the box filled once own_ is in place.
    d_ = d;
    if (d_ && d_->CountAxes(true) > 0)
        Fill(d_->CountAxes(true), key);
}

void AxisLinkBox::SetOwnAxis(const Axis* own)
{
    // own_ has to change before the fill, since ProvideRow hands it to AxisLinkRow for each row.
    own_ = own;
    if (d_ && d_->CountAxes(true) > 0)
        Fill(d_->CountAxes(true), GetSelKey());
}

int AxisLinkBox::ProvideRow(int32_t key)
{
    std::string text;
    const int answer = d_ ? AxisLinkRow(*d_, own_, key, text) : -1;
    if (answer > 0)
        AppendRow(text);
    return answer;
}

AxisList::AxisList(QWidget* parent, int ctrlId, Diagram* d, int key)
    : IdxListBox(parent, ctrlId, key, 0), d_(d)
{
    if (d_)
        Fill(-10, key);
}

void AxisList::Refill(int key)
{
    if (d_ && d_->CountAxes(true) > 0)
        Fill(d_->CountAxes(true), key);
}

int AxisList::ProvideRow(int32_t key)
{
    std::string text;
    const int answer = d_ ? AxisListRow(*d_, key, text) : -1;
    if (answer > 0)
        AppendRow(text);
    return answer;
}

// ---- curves

CrvBox::CrvBox(QWidget* parent, int ctrlId, Diagram* d, int key) : IdxComboBox(parent, ctrlId, key, 0), d_(d)
{
    if (d_)
        Fill(0, key);
}

void CrvBox::Refill()
{
    // With curves the selected key is kept over the refill; a diagram that has lost its last curve
    // gets an empty box.
    if (d_ && d_->CurveCount() > 0)
        Fill(d_->CurveCount(), GetSelKey());
    else if (d_)
        ClearRows();
}

int CrvBox::ProvideRow(int32_t key)
{
    std::string text;
    const int answer = d_ ? CurveRow(*d_, key, CLF_NUMBERED, text) : -1;
    if (answer > 0)
        AppendRow(text);
    return answer;
}

CrvList::CrvList(QWidget* parent, int ctrlId) : IdxListBox(parent, ctrlId) {}

CrvList::CrvList(QWidget* parent, int ctrlId, Diagram* d, int key)
    : IdxListBox(parent, ctrlId, key, 0), d_(d)
{
    // Fills with the default form_. A derived list with another form must use the constructor
    // without a diagram and set form_ before it fills.
    if (d_)
        Fill(0, key);
}

void CrvList::SetDiagram(Diagram* d, int key)
{
    if (d)
        d_ = d;
    if (!d_)
        return;
    if (d_->CurveCount() > 0)
        Fill(d_->CurveCount(), key);
    else
        Fill(0, key);
}

int CrvList::ProvideRow(int32_t key)
{
    if (!d_)
        return -1;
    // After key 4, key 5 is the next pointer of the curve just shown; any other jump, such as from
    // 5 to 8, is looked up from the diagram.
    const Curve* c = key == lastKey_ + 1 && lastCurve_ ? lastCurve_->next : d_->GetCurve(key);
    // Key 0 begins a new pass, so it is taken from the diagram and not from what an earlier fill
    // remembered.
    if (key == 0)
        c = d_->GetCurve(0);
    lastKey_ = key;
    lastCurve_ = c;
    std::string text;
    // Past the last curve c is null, and CurveLabelOf decides by key and form_ whether there is
    // still a row, as for the template. Its refusal gives -1 and adds nothing.
    if (!CurveLabelOf(text, *d_, c, key, form_))
        return -1;
    AppendRow(text);
    return 1;
}

// With three curves, keys 0 to 2 give the curves, 3 the template and 4 null. A negative key, as
// for no selection, gives null before the diagram is asked.
Curve* CrvList::CurveOfKey(int32_t key) const
{
    if (!d_ || key < 0)
        return nullptr;
    if (Curve* c = d_->GetCurve(key))
        return c;
    return key == d_->CurveCount() ? d_->TemplateCurve() : nullptr;
}

Curve* CrvList::GetSelectedCurve() const
{
    return CurveOfKey(GetSelKey());
}

Curve* CrvList::GetCurveAtRow(int row) const
{
    // item() is null for a row outside the list, which is answered like an unselected row.
    const QListWidgetItem* it = item(row);
    if (!d_ || !it || !it->isSelected())
        return nullptr;
    return CurveOfKey(KeyAt(row));
}

CrvXList::CrvXList(QWidget* parent, int ctrlId) : CrvList(parent, ctrlId)
{
    form_ = CLF_NUMBERED | CLF_TEMPLATE_ROW;
}

CrvXList::CrvXList(QWidget* parent, int ctrlId, Diagram* d, int key) : CrvList(parent, ctrlId)
{
    // The form is set before SetDiagram, because the fill in there already reads it for its
    // labels.
    form_ = CLF_NUMBERED | CLF_TEMPLATE_ROW;
    SetDiagram(d, key);
}

void CrvXList::SetDiagram(Diagram* d, int key)
{
    if (d)
        d_ = d;
    if (!d_)
        return;
    // One row more when there is a template: three curves and a template make 4.
    const int rows = d_->CurveCount() + (d_->TemplateCurve() ? 1 : 0);
    Fill(rows > 0 ? rows : 0, key);
}

// ---- numbered entries

EnumComboBox::EnumComboBox(QWidget* parent, int ctrlId, const std::string& format)
    : IdxComboBox(parent, ctrlId), format_(format)
{
}

int EnumComboBox::ProvideRow(int32_t key)
{
    // The key counts from 0 and the text from 1, so key 0 with "Diagramm %d" reads "Diagramm 1".
    // The format must take exactly one int; text beyond 255 characters is cut off.
    char buf[256];
    std::snprintf(buf, sizeof buf, format_.c_str(), key + 1);
    AppendRow(buf);
    // Every key gets a row, so nothing here ends a fill; the count passed to Fill has to.
    return 1;
}

// ---- the lists of the selection dialogs

AxisIList::AxisIList(QWidget* parent, int ctrlId, const Diagram& d, int key)
    : IdxListBox(parent, ctrlId, key, d.CountAxes(false) > 0 ? d.CountAxes(false) : -1), d_(d)
{
}

int AxisIList::ProvideRow(int32_t key)
{
    std::string text;
    const int answer = AxisIListRow(d_, key, text);
    if (answer > 0)
        AppendRow(text);
    return answer;
}

// The constructor leaves the list empty; CurveListGenerator::Create fills it. The diagram is held
// by reference and must outlive the list.
CurveList::CurveList(QWidget* parent, int ctrlId, const Diagram& d, int mode, int key)
    : IdxListBox(parent, ctrlId, key, d.CurveCount() + 1), d_(d), mode_(mode)
{
}

int CurveList::ProvideRow(int32_t key)
{
    std::string text;
    const int answer = CurveListRow(d_, key, mode_, text);
    if (answer > 0)
        AppendRow(text);
    return answer;
}

IdxListBox* AxisListGenerator::Create(QWidget* parent, int ctrlId) const
{
    auto* list = new AxisIList(parent, ctrlId, d_, key_);
    // Filled after construction, when calls to ProvideRow reach AxisIList's own version. The key
    // given to the generator becomes the selection.
    list->Fill(0, key_);
    return list;
}

IdxListBox* CurveListGenerator::Create(QWidget* parent, int ctrlId) const
{
    auto* list = new CurveList(parent, ctrlId, d_, mode_, key_);
    list->Fill(0, key_);
    return list;
}
