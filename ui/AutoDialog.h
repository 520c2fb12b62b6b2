// The automatic dialogs: AutoDialog answers with one of up to ten answer
// buttons and keeps a row of check boxes (BitCheck) and a radio group bound
// to its options record; AutoInputDialog adds a list of numeric items (an
// IntEdit, S32Edit or DblEdit each, or a check box); AutoNEditDialog numbers
// its items itself on a dialog of one row per item.
#pragma once

#include <array>
#include <initializer_list>
#include <vector>

#include "ui/HDialog.h"

class BitCheck;
struct DialogForm;
class RadioGroup;

// The options record of an AutoDialog.
struct AutoOptions {
    int firstAnswer = 0;   // first answer-button id; 0: only OK
    int checkId = 0;       // first check box of the row
    int radioId = 0;       // radio group
    // After closing: 1 + index of the answer button that closed the dialog,
    // else 0. Before opening, a negative value disables the answer buttons
    // whose bits it has (bit i: button first + i).
    int result = 0;
    int checkMask = 0;
    int bits = 0;
    int checkEnable = 0;
    int16_t radioCount = 0;
    int16_t radioValue = 0;
    int radioEnable = 0;
};

// A text for a control (id 0: the caption); a list ends with a null text.
struct AutoText {
    const char* text;
    int ctrlId;
};

// One item of an automatic dialog.
struct InputItem {
    enum Kind { Int = 0, S32 = 1, Dbl = 2 };
    int kind = Int;
    int ctrlId = 0;   // negative: shown disabled
    int check = 0;    // negative: a check box with that id; positive with Dbl: digits
    void* var = nullptr;  // int32_t* or double*; null ends a list
    QWidget* control = nullptr;
    int imin = 0, imax = 0;
    double dmin = 0, dmax = 0;

    void SetInt(int kind, int id, int32_t* v, int min, int max, int checkOrDigits = 0);
    void SetDouble(int id, double* v, double min, double max, int checkOrDigits = 0);
    // Makes the item's control in the dialog.
    void Create(QWidget* dialog);
    // Shows the value (a check box hides the edit with the item's id).
    void Show(QWidget* dialog);
    // Validates and stores; false when the entry is refused.
    bool Store();
};

class AutoDialog : public HDialog {
public:
    // texts may be null; the dialog keeps a copy of the list. A resource nobody registered is laid out from the
    // controls the dialog makes.
    AutoDialog(QWidget* parent, const DialogDescr& descr, AutoOptions& options, const AutoText* texts);

    // Runs a dialog of the resource and help topic modally, the button
    // defaultId (0: none) the default one; returns options.result.
    static int Run(QWidget* parent, int resourceId, int32_t helpTopic, AutoOptions& options, const AutoText* texts,
                   int defaultId);

    int ResourceId() const { return resource_; }
    // The answer buttons: first id and count.
    int AnswerCount() const;
    AutoOptions& Options() { return options_; }

    void SetupWindow() override;
    void HandleCommand(int id, int code, QObject* sender) override;

protected:
    // An answer button of the dialog's own: once every entry is accepted the
    // result is set, boxes and radio group are stored and the dialog closes
    // with closeCode; a refused entry keeps it open.
    void CloseWithAnswer(int result, int closeCode);
    // Rows of up to three controls by id (0 leaves the cell empty: a box or
    // text, then its edits) in a grid, the radio group below them and the
    // buttons right-aligned at the bottom.
    void ArrangeInGrid(const std::vector<std::array<int, 3>>& rows, std::initializer_list<int> buttons);
    // Lays the dialog out as the form says (DialogForm.h); call before the
    // base's SetupWindow, which places what the form left out.
    void Arrange(const DialogForm& form);

    AutoOptions& options_;
    std::vector<AutoText> texts_;  // a copy: the caller's list may go
    int resource_;
    BitCheck* checks_ = nullptr;
    RadioGroup* radios_ = nullptr;
};

class AutoInputDialog : public AutoDialog {
public:
    // items ends with an item whose var is null.
    AutoInputDialog(QWidget* parent, const DialogDescr& descr, AutoOptions& options, InputItem* items,
                    const AutoText* texts);
    // A dialog of a single item, owned by the caller.
    static AutoInputDialog* ForItem(QWidget* parent, const DialogDescr& descr, AutoOptions& options,
                                    InputItem& item, const AutoText* texts);

    void SetupWindow() override;
    bool CanClose() override;

protected:
    std::vector<InputItem*> items_;
};

class AutoNEditDialog : public AutoInputDialog {
public:
    // Numbers the items (edits 1221 + k, check boxes 1231 + k, labels
    // 1211 + k); resource 1200 + n unless the descriptor names one.
    AutoNEditDialog(QWidget* parent, const DialogDescr& descr, InputItem* items, const AutoText* texts);
    void SetupWindow() override;

private:
    bool hasHelp_;
};

// Whether the last AutoNEditDialog closed with OK.
bool AutoNEditOk();
