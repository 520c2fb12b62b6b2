// The dialogs' layout rules (see DialogForm.h). A form body holds the groups
// in one or two columns; the rules balance them once the texts are known.
#include "ui/DialogForm.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/Controls.h"
#include "ui/HDialog.h"

namespace {

const char* const kFormBodyName = "formBody";
const char* const kLabelProperty = "fieldLabel";
const char* const kButtonRowName = "buttonRow";

// A control that asks for a value and needs a label: edits, combo boxes,
// spin boxes and sliders (not the scroll bar a number edit steps with).
bool IsField(const QWidget* w)
{
    if (qobject_cast<const QScrollBar*>(w))
        return false;
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

// A control that can name the fields beside it.
bool CanLead(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QCheckBox*>(w) ||
           qobject_cast<const QRadioButton*>(w);
}

QString PlainText(QString t)
{
    t.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    t.replace(QStringLiteral("&&"), QStringLiteral("&"));
    t = t.simplified();
    while (t.endsWith(':') || t.endsWith('.'))
        t.chop(1);
    return t.trimmed();
}

QString TextOf(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    return {};
}

// The groups of a form in one or two columns.
class FormBody : public QWidget {
public:
    explicit FormBody(QWidget* parent) : QWidget(parent)
    {
        setObjectName(kFormBodyName);
        row_ = new QHBoxLayout(this);
        row_->setContentsMargins(0, 0, 0, 0);
        // The second column takes a share of the width only once it holds
        // groups; empty, it would squeeze the fields of the first.
        for (QVBoxLayout*& c : columns_) {
            c = new QVBoxLayout;
            row_->addLayout(c, c == columns_[0] ? 1 : 0);
        }
        columns_[0]->addStretch(1);
        columns_[1]->addStretch(1);
    }

    void Add(QWidget* group) { columns_[0]->insertWidget(columns_[0]->count() - 1, group); groups_.push_back(group); }

    // Puts the later groups into the second column while the first is
    // higher than the limit, keeping the order.
    void Balance(int limit)
    {
        std::vector<int> heights;
        int total = 0;
        for (QWidget* g : groups_) {
            const bool hidden = g->isHidden() && g->testAttribute(Qt::WA_WState_ExplicitShowHide);
            heights.push_back(hidden ? 0 : g->sizeHint().height());
            total += heights.back();
        }
        if (total <= limit || groups_.size() < 2)
            return;
        // The split that makes the higher column lowest.
        size_t best = 1;
        int bestHeight = total;
        int first = 0;
        for (size_t k = 1; k < groups_.size(); ++k) {
            first += heights[k - 1];
            const int h = std::max(first, total - first);
            if (h < bestHeight) {
                bestHeight = h;
                best = k;
            }
        }
        for (size_t k = best; k < groups_.size(); ++k)
            columns_[1]->insertWidget(columns_[1]->count() - 1, groups_[k]);
        row_->setStretch(1, 1);
        // The layouts keep their sizes until told (this window is not shown yet).
        for (QLayout* l : findChildren<QLayout*>())
            l->invalidate();
        updateGeometry();
    }

private:
    QHBoxLayout* row_;
    QVBoxLayout* columns_[2];
    std::vector<QWidget*> groups_;
};

// A group: a frame with title, or a plain widget.
QWidget* MakeGroup(HDialog* d, const char* title, QGridLayout*& grid)
{
    QWidget* box = title ? new QGroupBox(ToQ(title), d) : new QWidget(d);
    grid = new QGridLayout(box);
    if (!title)
        grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    return box;
}

// Places one row into the grid at line r: a lead with fields takes column 0
// and the fields the columns after it; a lead alone spans the row.
void PlaceRow(QGridLayout* grid, int r, QWidget* lead, const std::vector<QWidget*>& fields)
{
    if (lead && fields.empty()) {
        grid->addWidget(lead, r, 0, 1, -1);
        return;
    }
    // Boxes side by side (colour planes) stay together on their line.
    if (lead && std::none_of(fields.begin(), fields.end(), [](const QWidget* f) { return IsField(f); })) {
        auto* line = new QHBoxLayout;
        line->addWidget(lead);
        for (QWidget* f : fields)
            line->addWidget(f);
        line->addStretch(1);
        grid->addLayout(line, r, 0, 1, -1);
        return;
    }
    if (lead)
        grid->addWidget(lead, r, 0);
    int c = 1;
    for (QWidget* f : fields) {
        grid->addWidget(f, r, c++);
        if (lead && IsField(f))
            LabelField(lead, f);
    }
}

QHBoxLayout* ButtonRow(HDialog* d, const std::vector<int>& ids)
{
    auto* row = new QHBoxLayout;
    row->setObjectName(QString::fromLatin1(kButtonRowName));
    row->addStretch(1);
    std::vector<QWidget*> placed;
    for (int id : ids)
        if (QWidget* w = d->Item(id); w && qobject_cast<QPushButton*>(w)) {
            row->addWidget(w);
            placed.push_back(w);
        }
    for (QPushButton* b : d->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (CtrlId(b) != 0 && std::find(placed.begin(), placed.end(), b) == placed.end())
            row->addWidget(b);
    return row;
}

bool LayoutHolds(const QLayout* layout, const QWidget* w)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w)
            return true;
        if (item->layout() && LayoutHolds(item->layout(), w))
            return true;
    }
    return false;
}

// Labels keep their lines: texts beside fields do not wrap, and no label,
// box or button becomes narrower than its text.
void KeepTextsWhole(QWidget* dialog)
{
    for (QLabel* l : dialog->findChildren<QLabel*>()) {
        if (l->buddy() || l->property(kLabelProperty).isValid() || l->text().size() < 60)
            l->setWordWrap(false);
        if (!l->wordWrap())
            l->setMinimumWidth(l->sizeHint().width());
    }
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        b->setMinimumWidth(b->sizeHint().width());
}

// Whether a label's text marks an access key: an '&' that is not doubled.
bool MarksAccessKey(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'&') {
            if (text[i + 1] != u'&')
                return true;
            ++i;
        }
    return false;
}

// Hidden on purpose (before the dialog first shows, every control is hidden).
bool KeptHidden(const QWidget* w)
{
    return w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

bool TakesFocus(const QWidget* w)
{
    return !qobject_cast<const QLabel*>(w) && !KeptHidden(w) &&
           (w->focusProxy() || (w->focusPolicy() & Qt::TabFocus));
}

// The control of an item that takes the focus from a label's access key:
// the widget itself, or the first one inside it or inside the item's layout.
QWidget* FocusTaker(QWidget* w)
{
    if (!w || qobject_cast<QLabel*>(w) || KeptHidden(w))
        return nullptr;
    if (TakesFocus(w))
        return w;
    for (QWidget* c : w->findChildren<QWidget*>())
        if (TakesFocus(c))
            return c;
    return nullptr;
}

QWidget* FocusTaker(QLayoutItem* item)
{
    if (!item)
        return nullptr;
    if (QWidget* w = item->widget())
        return FocusTaker(w);
    if (QLayout* l = item->layout())
        for (int i = 0; i < l->count(); ++i)
            if (QWidget* w = FocusTaker(l->itemAt(i)))
                return w;
    return nullptr;
}

// The layout that holds w directly, searched from layout down.
QLayout* HoldingLayout(QLayout* layout, const QWidget* w)
{
    if (!layout)
        return nullptr;
    if (layout->indexOf(const_cast<QWidget*>(w)) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* found = HoldingLayout(layout->itemAt(i)->layout(), w))
            return found;
    return nullptr;
}

// The control after a label: the field the form gave it, else the next one
// on its line of a grid or in its row or column, else the next one in the
// dialog's tab order.
QWidget* ControlAfter(QWidget* dialog, QLabel* label)
{
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (w->property(kLabelProperty).value<QObject*>() == label)
            if (QWidget* f = FocusTaker(w))
                return f;
    QWidget* parent = label->parentWidget();
    if (QLayout* l = parent ? HoldingLayout(parent->layout(), label) : nullptr) {
        const int index = l->indexOf(label);
        if (auto* grid = qobject_cast<QGridLayout*>(l)) {
            int row = 0, col = 0, rows = 0, cols = 0;
            grid->getItemPosition(index, &row, &col, &rows, &cols);
            for (int c = col + cols; c < grid->columnCount(); ++c)
                if (QWidget* w = FocusTaker(grid->itemAtPosition(row, c)))
                    return w;
            if (QWidget* w = FocusTaker(grid->itemAtPosition(row + rows, col)))
                return w;
        } else {
            for (int i = index + 1; i < l->count(); ++i)
                if (QWidget* w = FocusTaker(l->itemAt(i)))
                    return w;
        }
    }
    for (QWidget* w = label->nextInFocusChain(); w && w != label; w = w->nextInFocusChain())
        if (dialog->isAncestorOf(w) && TakesFocus(w))
            return w;
    return nullptr;
}

// A text with an access key names the control after it, so that the key
// shows underlined and moves the focus there instead of showing an '&'.
void BindAccessKeys(QWidget* dialog)
{
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (!l->buddy() && l->textFormat() != Qt::RichText && MarksAccessKey(l->text()))
            if (QWidget* field = ControlAfter(dialog, l))
                l->setBuddy(field);
}

} // namespace

void ArrangeForm(HDialog* d, const DialogForm& form)
{
    auto* main = new QVBoxLayout(d);
    auto* body = new FormBody(d);
    main->addWidget(body, 1);
    for (const FormGroup& g : form.groups) {
        QGridLayout* grid = nullptr;
        QWidget* box = MakeGroup(d, g.title, grid);
        int r = 0;
        for (const FormRow& row : g.rows) {
            QWidget* lead = row.lead ? d->Item(row.lead) : nullptr;
            if (!lead && row.text) {
                auto* label = new QLabel(ToQ(row.text), d);
                label->setTextFormat(Qt::PlainText);
                lead = label;
            }
            std::vector<QWidget*> fields;
            for (int id : row.fields)
                if (QWidget* f = d->Item(id))
                    fields.push_back(f);
            if (lead || !fields.empty())
                PlaceRow(grid, r++, lead, fields);
        }
        body->Add(box);
    }
    main->addLayout(ButtonRow(d, form.buttons));
}

void ArrangeLooseCtrls(HDialog* dialog)
{
    std::vector<QWidget*> loose;
    QLayout* existing = dialog->layout();
    for (QWidget* w : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (CtrlId(w) != 0 && !w->isWindow() && !qobject_cast<QPushButton*>(w) &&
            !(existing && LayoutHolds(existing, w)))
            loose.push_back(w);
    // Rows in the order the controls were made: a box or text, then the
    // fields made after it.
    std::vector<FormRow> rows;
    for (size_t i = 0; i < loose.size();) {
        FormRow row;
        if (CanLead(loose[i]))
            row.lead = CtrlId(loose[i++]);
        while (i < loose.size() && IsField(loose[i]))
            row.fields.push_back(CtrlId(loose[i++]));
        if (row.lead == 0 && row.fields.empty())
            row.lead = CtrlId(loose[i++]);
        rows.push_back(row);
    }
    if (!existing) {
        // Groups of a few rows each, so that a long dialog can share them
        // out over two columns.
        DialogForm form;
        constexpr size_t kRowsPerGroup = 6;
        for (size_t k = 0; k < rows.size(); k += kRowsPerGroup)
            form.groups.push_back({nullptr, std::vector<FormRow>(rows.begin() + static_cast<long>(k),
                                                                 rows.begin() + static_cast<long>(std::min(rows.size(), k + kRowsPerGroup)))});
        ArrangeForm(dialog, form);
        return;
    }
    auto* main = qobject_cast<QBoxLayout*>(existing);
    if (!main)
        return;
    if (!rows.empty()) {
        // Into the form's body when the dialog has one, else above the
        // buttons at the end.
        auto* body = static_cast<FormBody*>(dialog->findChild<QWidget*>(QString::fromLatin1(kFormBodyName)));
        QGridLayout* grid = nullptr;
        QWidget* group = body ? MakeGroup(dialog, nullptr, grid) : nullptr;
        if (!body) {
            grid = new QGridLayout;
            grid->setColumnStretch(1, 1);
        }
        int r = 0;
        for (const FormRow& row : rows) {
            std::vector<QWidget*> fields;
            for (int id : row.fields)
                fields.push_back(dialog->Item(id));
            PlaceRow(grid, r++, row.lead ? dialog->Item(row.lead) : nullptr, fields);
        }
        if (body)
            body->Add(group);
        else
            main->addLayout(grid);
    }
    // The buttons' row, once.
    bool hasRow = false;
    for (QPushButton* b : dialog->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (CtrlId(b) != 0 && !LayoutHolds(main, b))
            hasRow = true;
    if (hasRow)
        main->addLayout(ButtonRow(dialog, {}));
}

// A group of many radio buttons lays them out in rows of four.
void SpreadRadioButtons(QWidget* dialog)
{
    constexpr int kPerRow = 4;
    for (QGroupBox* g : dialog->findChildren<QGroupBox*>()) {
        auto* column = qobject_cast<QVBoxLayout*>(g->layout());
        const QList<QRadioButton*> buttons = g->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
        if (!column || buttons.size() <= kPerRow || column->count() != buttons.size())
            continue;
        delete column;
        auto* grid = new QGridLayout(g);
        for (int i = 0; i < buttons.size(); ++i)
            grid->addWidget(buttons[i], i / kPerRow, i % kPerRow);
    }
}

// A row of buttons wider than a dialog may be becomes a column.
void StackWideButtonRows(QWidget* dialog)
{
    for (QBoxLayout* row : dialog->findChildren<QBoxLayout*>(QString::fromLatin1(kButtonRowName))) {
        int width = 0;
        for (int i = 0; i < row->count(); ++i)
            if (QWidget* w = row->itemAt(i)->widget(); w && !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)))
                width += w->sizeHint().width() + row->spacing();
        if (width > kDialogMaxWidth - 40)
            row->setDirection(QBoxLayout::TopToBottom);
    }
}

void ApplyDialogRules(HDialog* dialog)
{
    SpreadRadioButtons(dialog);
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text().trimmed().isEmpty() && b->icon().isNull())
            b->setVisible(false);
    BindAccessKeys(dialog);
    KeepTextsWhole(dialog);
    StackWideButtonRows(dialog);
    if (auto* body = static_cast<FormBody*>(dialog->findChild<QWidget*>(QString::fromLatin1(kFormBodyName)))) {
        if (QLayout* l = dialog->layout())
            l->activate();
        if (dialog->sizeHint().height() > kDialogMaxHeight)
            body->Balance(body->sizeHint().height() - (dialog->sizeHint().height() - kDialogMaxHeight));
    }
}

void LabelField(QWidget* lead, QWidget* field)
{
    field->setProperty(kLabelProperty, QVariant::fromValue(static_cast<QObject*>(lead)));
    if (auto* l = qobject_cast<QLabel*>(lead); l && !l->buddy())
        l->setBuddy(field);
}

void TakeFieldLabel(QWidget* from, QWidget* to)
{
    const QVariant v = from->property(kLabelProperty);
    if (v.isValid())
        to->setProperty(kLabelProperty, v);
    if (QWidget* top = from->window())
        for (QLabel* l : top->findChildren<QLabel*>())
            if (l->buddy() == from)
                l->setBuddy(to);
}

bool ShowsLiteralAmpersand(const QLabel* label)
{
    if (!MarksAccessKey(label->text()))
        return false;
    return !label->buddy() || label->textFormat() == Qt::RichText ||
           (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

QString FieldLabelText(const QWidget* field)
{
    const QVariant v = field->property(kLabelProperty);
    if (auto* lead = qobject_cast<QWidget*>(v.value<QObject*>()))
        return PlainText(TextOf(lead));
    if (const QWidget* top = field->window())
        for (const QLabel* l : top->findChildren<QLabel*>())
            if (l->buddy() == field && !l->isHidden())
                return PlainText(l->text());
    // A field inside a titled group box is named by its group.
    for (QWidget* p = field->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (auto* g = qobject_cast<QGroupBox*>(p); g && !g->title().isEmpty())
            return PlainText(g->title());
    return {};
}
