// Radio groups with dependency rules (see RadioGroup.h).
#include "ui/RadioGroup.h"

#include <QRadioButton>
#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/Controls.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"

// Keeps a set of radio buttons exclusive, ties the choice to an optional 16-bit value and lets it
// enable or show other controls. A click checks its button alone and then goes through
// SelectionChanged, which tells the dialog before ApplyRules updates the dependent controls. The
// bound value is read at the first show and written back only by TransferOut. Rules also look at
// the state of the chosen button, so the methods that enable or show buttons apply them again. The
// buttons are held by guarded pointers, and a missing one is skipped.
RadioGroup::RadioGroup(QWidget* parent, int groupId, int n, bool createButtons, int16_t* bound)
    : QGroupBox(parent), groupId_(groupId), n_(n), bound_(bound), notifyAtSetup_(createButtons)
{
    SetCtrlId(this, groupId);
    QVBoxLayout* layout = createButtons ? new QVBoxLayout(this) : nullptr;
    for (int i = 0; i < n; ++i) {
        QRadioButton* b = nullptr;
        if (createButtons) {
            b = new QRadioButton(this);
            SetCtrlId(b, groupId + 1 + i);
            layout->addWidget(b);
        } else {
            b = FindCtrlAs<QRadioButton>(parent, groupId + 1 + i);
        }
        if (b) {
            // Exclusivity is kept by the group itself, which may also leave
            // every button unchecked.
            b->setAutoExclusive(false);
            // clicked comes from the user and not from setChecked, so CheckOnly cannot start this
            // again. CheckOnly also checks a button again that a second click has just unchecked.
            QObject::connect(b, &QRadioButton::clicked, this, [this, i] {
                CheckOnly(i);
                SelectionChanged(i);
            });
        }
        buttons_.emplace_back(b);
    }
}

QRadioButton* RadioGroup::Button(int choice) const
{
    return choice >= 0 && choice < n_ ? buttons_[static_cast<size_t>(choice)].data() : nullptr;
}

int RadioGroup::GetValue() const
{
    for (int i = 0; i < n_; ++i)
        if (QRadioButton* b = Button(i); b && b->isChecked())
            return i;
    return -1;
}

void RadioGroup::CheckOnly(int choice)
{
    for (int i = 0; i < n_; ++i)
        if (QRadioButton* b = Button(i))
            b->setChecked(i == choice);
}

void RadioGroup::SetValue(int choice, bool notify)
{
    CheckOnly(choice);
    if (notify)
        SelectionChanged(choice);
    else
        ApplyRules(choice < 0 ? GetValue() : choice);
}

// Writes -1 when no button is checked.
void RadioGroup::TransferOut()
{
    if (bound_)
        *bound_ = static_cast<int16_t>(GetValue());
}

void RadioGroup::AddCtrlRule(int ctrlId, int value, int flags)
{
    // The flag is forced here and cleared in AddWindowRule, so it always tells which of the two
    // target fields is valid, whatever the caller passed.
    rules_.push_back({ctrlId, nullptr, value, flags | RULE_CTRL_ID});
}

void RadioGroup::AddWindowRule(QWidget* window, int value, int flags)
{
    rules_.push_back({0, window, value, flags & ~RULE_CTRL_ID});
}

void RadioGroup::ApplyRules(int c)
{
    if (c < 0)
        c = GetValue();
    QRadioButton* own = Button(c);
    for (const Rule& rule : rules_) {
        // With RULE_MASK a value of 5 (binary 101) matches choices 0 and 2; without it, only
        // choice 5.
        bool active = (rule.flags & RULE_MASK) ? (c >= 0 && c < 32 && ((rule.value >> c) & 1))
                                               : c == rule.value;
        if (rule.flags & RULE_INVERT)
            active = !active;
        else
            active = active && own && ((rule.flags & RULE_SHOW) ? !own->isHidden() : own->isEnabled());
        // A control id is looked up at each use, so the control may be created after the rule. A
        // window that was destroyed reads as null and is skipped.
        QWidget* target = (rule.flags & RULE_CTRL_ID) ? FindCtrl(window(), rule.ctrlId) : rule.window.data();
        if (!target)
            continue;
        if (rule.flags & RULE_SHOW)
            target->setVisible(active);
        else
            target->setEnabled(active);
    }
}

void RadioGroup::EnableButtons(int mode, uint32_t mask)
{
    for (int i = 0; i < n_; ++i) {
        QRadioButton* b = Button(i);
        if (!b)
            continue;
        bool on = i < 32 && ((mask >> i) & 1);
        if (mode == 1)
            b->setEnabled(on);
        else
            b->setVisible(on);
    }
    // An empty mask turns all buttons off but keeps the choice, so it is still there when the
    // group is turned on again.
    if (mask == 0)
        return;
    int checked = GetValue();
    // With no button checked, 31 stands in: a mask with bit 31 set, such as 0xFFFFFFFF, leaves the
    // group without a choice, while a smaller mask picks the highest allowed button.
    int c = checked < 0 ? 31 : checked;
    if ((mask >> c) & 1)
        return;
    auto allowed = [&](int i) { return i < 32 && ((mask >> i) & 1); };
    int pick = -1;
    // Lower choices are tried first. With choice 2 checked and mask 9 (choices 0 and 3) the result
    // is 0; choice 3 would be taken only if nothing below 2 were allowed.
    for (int i = std::min(c, n_) - 1; i >= 0 && pick < 0; --i)
        if (allowed(i))
            pick = i;
    for (int i = c + 1; i < n_ && pick < 0; ++i)
        if (allowed(i))
            pick = i;
    // If the mask allows no existing button, pick is -1, which unchecks all of them without a
    // notice.
    CheckOnly(pick);
    if (pick >= 0)
        SelectionChanged(pick);
}

void RadioGroup::EnableAll(uint32_t mask)
{
    EnableButtons(1, mask);
    ApplyRules(-1);
}

void RadioGroup::EnableRange(int first, bool enable)
{
    // The box goes first, because a button inside a disabled box reports itself disabled and the
    // rules below read that state.
    if (first == -2)
        setEnabled(enable);
    for (int i = 0; i < n_; ++i)
        if (QRadioButton* b = Button(i); b && (first < 0 || i == first))
            b->setEnabled(enable);
    ApplyRules(-1);
}

void RadioGroup::SetGroupEnabled(bool enable)
{
    EnableButtons(1, enable ? 0xFFFFFFFFu : 0u);
    ApplyRules(-1);
    setEnabled(enable);
}

void RadioGroup::SetGroupVisible(bool show)
{
    EnableButtons(0, show ? 0xFFFFFFFFu : 0u);
    ApplyRules(-1);
    setVisible(show);
}

void RadioGroup::SelectionChanged(int choice)
{
    int c = GetValue();
    if (PWindow* pw = AsPWindow(window()))
        pw->HandleCommand(groupId_, BN_CLICKED, this);
    // Applied after the dialog's handler, so the rules have the last word on their targets.
    ApplyRules(c);
}

void RadioGroup::showEvent(QShowEvent* e)
{
    QGroupBox::showEvent(e);
    if (setupDone_)
        return;
    // Set before the work, so a further show event caused by the rules or the dialog's handler
    // does not repeat the setup.
    setupDone_ = true;
    for (int i = 0; i < n_; ++i)
        if (QRadioButton* b = Button(i))
            b->setVisible(true);
    ApplyRules(-1);
    // Groups that made their own buttons report the bound value to the dialog like a click; the
    // others only apply the rules.
    if (bound_)
        SetValue(*bound_, notifyAtSetup_);
}

void RadioGroup::PlaceBeside(int choice, QWidget* field)
{
    QRadioButton* b = Button(choice);
    QLayout* l = layout();
    if (!b || !field || !l)
        return;
    const int index = l->indexOf(b);
    if (index < 0)
        return;
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    if (auto* grid = qobject_cast<QGridLayout*>(l)) {
        int row = 0, col = 0, rows = 0, cols = 0;
        grid->getItemPosition(index, &row, &col, &rows, &cols);
        // takeAt hands over the layout item, and deleting it leaves the button itself alive. The
        // position has to be read before, as the index is void afterwards.
        delete grid->takeAt(index);
        line->addWidget(b);
        line->addWidget(field);
        line->addStretch(1);
        grid->addLayout(line, row, col, rows, cols);
    } else if (auto* box = qobject_cast<QBoxLayout*>(l)) {
        delete box->takeAt(index);
        line->addWidget(b);
        line->addWidget(field);
        line->addStretch(1);
        box->insertLayout(index, line);
    } else {
        delete line;
    }
}

void RadioGroup::ArrangeInColumns(int columns)
{
    if (columns < 1)
        return;
    // A widget holds one layout, so the old one must go before the grid is made; the buttons stay
    // children of the group. With 3 columns, choice 4 lands in row 1, column 1.
    delete layout();
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < n_; ++i)
        if (QRadioButton* b = Button(i))
            grid->addWidget(b, i / columns, i % columns);
}
