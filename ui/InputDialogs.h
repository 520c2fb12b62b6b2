// The generic one-value dialogs: one number (IntInputDialog, IntScrollDialog,
// DblInputDialog), one or two texts (TxtInputDialog), up to three answers
// (ButtonDialog), and AskIndex, which asks for an element number. They share
// the descriptor and resources of InputDescr.h; an optional check box (the
// option) and an extra button travel in the descriptor.
#pragma once

#include <string>

#include "ui/HDialog.h"
#include "ui/InputDescr.h"

class DblEdit;
class IntEdit;
class NewStr;
class TxtEdit;

// What the one-value dialogs share: the prompt, the option and the extra
// button. A null parent means the main window.
class InputDialogBase : public HDialog {
public:
    int ResourceId() const { return resource_; }
    void SetupWindow() override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;

protected:
    InputDialogBase(QWidget* parent, InputDescr* descr, const InputResource& r, const char* caption,
                    const char* prompt);
    // Validates and stores the value(s); false keeps the dialog open.
    virtual bool StoreValue() = 0;
    // The extra button's effect on the bound value.
    virtual void ExtraValue() {}
    // Shows the value controls (set-up).
    virtual void ShowValueCtrls() {}
    void StoreOption();

    InputDescr* descr_;
    std::string prompt_;
    int resource_;
};

class IntInputDialog : public InputDialogBase {
public:
    IntInputDialog(InputDescr& descr, int32_t* var, int32_t min, int32_t max, QWidget* parent = nullptr);
    IntInputDialog(const char* caption, const char* prompt, int32_t* var, int32_t min, int32_t max,
                   int32_t helpCode, QWidget* parent = nullptr);
    IntEdit* Edit() const { return edit_; }

protected:
    IntInputDialog(const char* caption, const char* prompt, int32_t* var, int32_t min, int32_t max,
                   int32_t helpCode, bool scroll, QWidget* parent);
    bool StoreValue() override;
    void ExtraValue() override;
    void ShowValueCtrls() override;

private:
    void MakeEdit(bool scroll);

    int32_t* var_;
    int32_t min_, max_;
    bool scroll_ = false;
    IntEdit* edit_ = nullptr;
};

class IntScrollDialog : public IntInputDialog {
public:
    IntScrollDialog(const char* caption, const char* prompt, int32_t* var, int32_t min, int32_t max,
                    int32_t helpCode, QWidget* parent = nullptr);
};

class DblInputDialog : public InputDialogBase {
public:
    DblInputDialog(InputDescr& descr, double* var, double min, double max, QWidget* parent = nullptr);
    DblInputDialog(const char* caption, const char* prompt, double* var, double min, double max,
                   int32_t helpCode, QWidget* parent = nullptr);
    DblEdit* Edit() const { return edit_; }
    void SetDigits(int n);
    void AllowNaN();

protected:
    bool StoreValue() override;
    void ExtraValue() override;
    void ShowValueCtrls() override;

private:
    void MakeEdit(bool scroll);

    double* var_;
    double min_, max_;
    bool scroll_ = false;
    DblEdit* edit_ = nullptr;
};

class TxtInputDialog : public InputDialogBase {
public:
    // Two texts (variant 2) when second is given, else one (variant 1).
    TxtInputDialog(InputDescr& descr, NewStr& first, NewStr* second = nullptr, QWidget* parent = nullptr);
    TxtInputDialog(const char* caption, const char* prompt, NewStr& text, const char* helpText,
                   QWidget* parent = nullptr);
    TxtInputDialog(const char* caption, const char* prompt, NewStr& text, int32_t helpCode,
                   QWidget* parent = nullptr);

protected:
    bool StoreValue() override;
    void ShowValueCtrls() override;

private:
    TxtEdit* first_ = nullptr;
    TxtEdit* second_ = nullptr;
};

// Resource 1285: a text, the answer buttons 1286 to 1288 and the option; an
// answer closes the dialog as cancelled with the result in the descriptor.
class ButtonDialog : public HDialog {
public:
    ButtonDialog(QWidget* parent, ButtonDescr& descr);
    void SetupWindow() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void Choose(int n);

private:
    ButtonDescr& descr_;
};

// The zero-based element number chosen from count, starting after current;
// -1 when cancelled, -2 for the extra button. Without a dialog for count < 2.
int AskIndex(QWidget* parent, int current, int count, const char* prompt, const char* caption,
             const char* extraLabel);
int AskIndexWithDescr(QWidget* parent, InputDescr& descr, int current, int count);
