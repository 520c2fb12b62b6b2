// The generic dialogs' resources (see InputResources.h).
#include "ui/InputResources.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <map>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/DialogForm.h"
#include "ui/HDialog.h"
#include "ui/InputDescr.h"

namespace {

// Builds the controls of the generic dialogs in code, chosen by resource number.
// BuildDialogResource asks the registry first and then falls back on three built-in layouts: value
// entry, answer buttons and numbered rows. Each control is added under a fixed id by which the
// dialog classes reach it; many start empty or hidden until SetupWindow fills or shows them. The
// registry is a function-local static, so it is ready at its first use, even during static
// initialisation.
std::map<int, ResourceBuilder>& Registry()
{
    static std::map<int, ResourceBuilder> registry;
    return registry;
}

// The dialog is the Qt parent and thus deletes the control; AddCtrl makes it known under its id.
template <class W>
W* Make(HDialog* d, int id)
{
    auto* w = new W(d);
    d->AddCtrl(w, id);
    return w;
}

QLabel* MakeLabel(HDialog* d, int id)
{
    auto* l = Make<QLabel>(d, id);
    // Without this QLabel guesses the format, and a caller's text that looks like markup would be
    // rendered as such.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

QCheckBox* MakeHiddenCheck(HDialog* d, int id)
{
    auto* c = Make<QCheckBox>(d, id);
    // A child hidden explicitly stays hidden when its dialog is shown, so a check box appears only
    // if someone asks for it.
    c->setVisible(false);
    return c;
}

QHBoxLayout* ButtonRow(HDialog* d, bool help, bool extra)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = static_cast<QPushButton*>(d->AddButton(IDOK, "OK"));
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(d->AddButton(IDCANCEL, "A&bbrechen"));
    // The empty label is filled from the descriptor in InputDialogBase::SetupWindow.
    if (extra)
        row->addWidget(d->AddButton(IDC_INPUT_EXTRA, ""));
    QAbstractButton* h = d->AddButton(CM_HELPBUTTON, "&Hilfe");
    // The Help button exists in each of these dialogs; when hidden it takes no space in the row.
    h->setVisible(help);
    row->addWidget(h);
    return row;
}

void BuildInputDialog(HDialog* d, int res)
{
    bool number = res == DLG_INPUT_NUMBER || res == DLG_INPUT_NUMBER_HELP || res == DLG_INPUT_NUMBER_EXTRA;
    bool two = res == DLG_INPUT_TWO || res == DLG_INPUT_TWO_HELP || res == DLG_INPUT_TWO_EXTRA;
    bool help = res == DLG_INPUT_NUMBER_HELP || res == DLG_INPUT_TEXT_HELP || res == DLG_INPUT_TWO_HELP;
    bool extra = res == DLG_INPUT_NUMBER_EXTRA || res == DLG_INPUT_TEXT_EXTRA || res == DLG_INPUT_TWO_EXTRA;
    auto* main = new QVBoxLayout(d);
    QLabel* prompt = MakeLabel(d, IDC_INPUT_PROMPT);
    main->addWidget(prompt);
    if (number) {
        auto* row = new QHBoxLayout;
        auto* edit = Make<QLineEdit>(d, IDC_INPUT_EDIT);
        // The resource number does not tell which edit will be used, so both are built; the
        // dialog's MakeEdit and ShowValueCtrls choose later.
        auto* scrolled = Make<QLineEdit>(d, IDC_INPUT_EDIT2);
        auto* bar = new QScrollBar(Qt::Vertical, d);
        d->AddCtrl(bar, IDC_INPUT_SCROLL);
        scrolled->setVisible(false);
        bar->setVisible(false);
        row->addWidget(edit, 1);
        row->addWidget(scrolled, 1);
        row->addWidget(bar);
        main->addLayout(row);
        // The prompt names whichever of the two edits shows.
        prompt->setBuddy(edit);
        LabelField(prompt, scrolled);
    } else {
        auto* edit = Make<QLineEdit>(d, IDC_INPUT_EDIT);
        edit->setMinimumWidth(320);
        main->addWidget(edit);
        prompt->setBuddy(edit);
        if (two) {
            auto* second = Make<QLineEdit>(d, IDC_INPUT_EDIT2);
            // The id of the second label is also that of the extra button. Layouts with the button
            // therefore get no second label, and the prompt names both lines.
            if (!extra) {
                QLabel* label = MakeLabel(d, IDC_INPUT_EXTRA);
                label->setBuddy(second);
                main->addWidget(label);
            } else {
                LabelField(prompt, second);
            }
            main->addWidget(second);
        }
    }
    main->addWidget(MakeHiddenCheck(d, IDC_INPUT_OPTION));
    main->addLayout(ButtonRow(d, help, extra));
}

void BuildButtonDialog(HDialog* d, int)
{
    auto* main = new QVBoxLayout(d);
    QLabel* text = MakeLabel(d, IDC_INPUT_PROMPT);
    text->setAlignment(Qt::AlignCenter);
    main->addWidget(text);
    main->addWidget(MakeHiddenCheck(d, IDC_INPUT_OPTION));
    auto* row = new QHBoxLayout;
    for (int i = 0; i < 3; ++i)
        row->addWidget(d->AddButton(IDC_BUTTON_FIRST + i, ""));
    main->addLayout(row);
}

void BuildRowsDialog(HDialog* d, int res)
{
    // The number of rows is coded in the resource: 1203 gives three, with labels 1211 to 1213,
    // edits 1221 to 1223 and check boxes 1231 to 1233. More than ten rows would make label ids run
    // into those of the edits.
    int n = res - DLG_NEDIT_BASE;
    auto* main = new QVBoxLayout(d);
    auto* grid = new QGridLayout;
    for (int k = 0; k < n; ++k) {
        QLabel* label = MakeLabel(d, IDC_NEDIT_LABEL + k);
        auto* edit = Make<QLineEdit>(d, IDC_NEDIT_EDIT + k);
        LabelField(label, edit);
        grid->addWidget(label, k, 0);
        grid->addWidget(edit, k, 1);
        grid->addWidget(MakeHiddenCheck(d, IDC_NEDIT_CHECK + k), k, 2);
    }
    main->addLayout(grid);
    main->addLayout(ButtonRow(d, false, false));
}

} // namespace

// A later registration for the same number replaces the earlier one.
void RegisterDialogResource(int resource, ResourceBuilder build) { Registry()[resource] = build; }

bool BuildDialogResource(HDialog* dialog, int resource)
{
    auto it = Registry().find(resource);
    // Registered builders come first, so they can also take the place of a built-in layout.
    if (it != Registry().end()) {
        it->second(dialog, resource);
        return true;
    }
    switch (resource) {
    case DLG_INPUT_NUMBER:
    case DLG_INPUT_NUMBER_HELP:
    case DLG_INPUT_NUMBER_EXTRA:
    case DLG_INPUT_TEXT:
    case DLG_INPUT_TEXT_HELP:
    case DLG_INPUT_TEXT_EXTRA:
    case DLG_INPUT_TWO:
    case DLG_INPUT_TWO_HELP:
    case DLG_INPUT_TWO_EXTRA: BuildInputDialog(dialog, resource); return true;
    case DLG_BUTTONS: BuildButtonDialog(dialog, resource); return true;
    default: break;
    }
    // Accepts 1201 to 1210, that is one to ten rows.
    if (resource > DLG_NEDIT_BASE && resource <= DLG_NEDIT_BASE + 10) {
        BuildRowsDialog(dialog, resource);
        return true;
    }
    // Nothing was built. A dialog of its own, chosen by a negative help code, needs a registered
    // builder unless its number is handled above.
    return false;
}

void PlaceLooseCtrls(HDialog* dialog)
{
    ArrangeLooseCtrls(dialog);
}
