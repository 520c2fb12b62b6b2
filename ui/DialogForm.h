// The layout rules every dialog of the program follows. A dialog describes its
// controls by id as a form (groups of rows: a box or text leading, the fields
// it asks for beside it), and the rules build the layout from it: each edit
// beside its label (a label of its own where the controls have none), groups
// framed, the buttons in one row at the bottom, two columns where one column
// would pass the screen. Controls that no form places are placed by the same
// rules, in the order they were made.
#pragma once

#include <vector>

#include <QString>

class HDialog;
class QLabel;
class QWidget;

// One row: a lead control (box, text or group) and the fields beside it. A
// row without lead gets a label of its own with text; a lead that is a box or
// text names its fields.
struct FormRow {
    int lead = 0;
    std::vector<int> fields;
    const char* text = nullptr;
};

// A group of rows, framed with its title when it has one.
struct FormGroup {
    const char* title = nullptr;
    std::vector<FormRow> rows;
};

struct DialogForm {
    std::vector<FormGroup> groups;
    // The buttons in order, right-aligned below the groups; buttons of the
    // dialog not named here follow them.
    std::vector<int> buttons;
};

// The height a dialog may take before its groups go into two columns (the
// size the program's dialogs fit is 1280 x 720 with the window's frame).
constexpr int kDialogMaxHeight = 660;
constexpr int kDialogMaxWidth = 1260;

// Builds the dialog's layout from the form (the dialog must have none yet).
void ArrangeForm(HDialog* dialog, const DialogForm& form);
// Places the dialog's controls that no layout holds: boxes and texts each
// leading a row, an edit beside the box or text made just before it, group
// controls across the rows, the buttons in the row at the bottom.
void ArrangeLooseCtrls(HDialog* dialog);
// The rules applied once the dialog's texts are set, before it first shows:
// a push button without text is not shown; a text marking an access key
// names the control after it; every label, box and button keeps
// its full text; each field carries the name of its label; where the dialog
// would pass kDialogMaxHeight its groups share two columns.
void ApplyDialogRules(HDialog* dialog);

// Marks the field as named by the lead (a box or text; a text with no buddy
// yet takes the field as its buddy).
void LabelField(QWidget* lead, QWidget* field);
// The new control in an old one's place keeps its label.
void TakeFieldLabel(QWidget* from, QWidget* to);
// Whether the label shows an access mark '&' as it is (no control to name).
bool ShowsLiteralAmpersand(const QLabel* label);
// The text a field is labelled with (its label's text without access mark
// and colon); empty when it has none.
QString FieldLabelText(const QWidget* field);
