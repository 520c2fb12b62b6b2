// The numeric edits: an HEdit bound to a variable of one numeric type through
// its value model (NumEditModel). It shows the value, reads a typed number or
// formula, validates it with the "Eingabefehler" box (focus back to the
// edit), stores it, tells its dialog of changes (code 317), and steps by
// keys, its companion scroll bar and message 318. The optional sign box (the
// check-box classes) carries the sign of the value.
#pragma once

#include <QScrollBar>

#include "platform/PWindow.h"
#include "ui/Check16.h"
#include "ui/HEdit.h"
#include "ui/NumEditModel.h"

// Scroll codes delivered to an edit by its scroll bar.
enum : int {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBTRACK = 5,
    SB_ENDSCROLL = 8,
};

// Virtual keys that message 318 carries.
enum : int {
    VK_RETURN = 0x0D,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_UP = 0x26,
    VK_DOWN = 0x28,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
};

// Sign modes of the check-box edits.
enum : uint32_t {
    InvertedSense = 1,
    AutoCheck = 2,
};

// The companion check box of the check-box edits, with its initial state.
class edCheck : public Check16 {
public:
    edCheck(QWidget* parent, int id, bool checked);
    bool Initial() const { return initial_; }
    void SetInitial(bool on) { initial_ = on; }

private:
    bool initial_;
};

class NumEditBase;

// The companion scroll bar: every scroll action goes to its edit as a scroll
// code; the upper arrow increases the value.
class edScrollBar : public QScrollBar {
public:
    edScrollBar(QWidget* parent, int id, NumEditBase* edit);

private:
    NumEditBase* edit_;
};

// What all numeric edits share, whatever their type: keys, scroll codes,
// message 318, focus, notification.
class NumEditBase : public HEdit, public PWindow {
public:
    NumEditBase(QWidget* parent, int id, int textLimit);

    // One step of n (its sign the direction) times F step sizes; F = 0 goes
    // to a limit.
    virtual void StepBy(int n, double F) = 0;
    // Focus loss and Enter: validates a changed text, stores it with
    // WriteThrough and notifies.
    virtual void ValidateOnLeave() = 0;
    // A scroll code from the companion scroll bar.
    virtual void Scroll(int code);
    // Records the origin (1 step, 2 typed) and tells the dialog when the
    // flags ask for it.
    void NotifyChange(int origin);

    uint16_t EditFlags() const { return *flags_; }
    void SetEditFlags(uint16_t f) { *flags_ = f; }
    // Shift gives 10, Ctrl 0.1 (both together 1).
    static double ModifierFactor(Qt::KeyboardModifiers mods);

    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

    // The companions (null when none).
    edCheck* SignBox() const { return signBox_; }
    edScrollBar* ScrollBar() const { return scrollBar_; }
    // Enables or disables the edit with its scroll bar, shows or hides both.
    void Show(bool on);
    // The text shown now is where Strg+Z stops (the dialog filled the field
    // afresh); the modified mark and the cursor stay.
    void StartUndoHere();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    // Shows the value when the edit is blank (and clears Blank).
    virtual void Unblank() = 0;
    // With AutoCheck: the sign box to the positive state (negating Value).
    virtual void AutoPositive(bool negateValue) = 0;

    void MakeSignBox();
    void MakeScrollBar(int scrollId);
    bool SignPositive() const;
    void SetSignPositive(bool positive);

    uint16_t* flags_ = nullptr;
    edCheck* signBox_ = nullptr;
    edScrollBar* scrollBar_ = nullptr;
    uint32_t signMode_ = 0;
    bool leaving_ = false;      // a validation on leaving is running
    bool leaveFailed_ = false;  // the last one refused the text

private:
    // Runs the validation of Enter; true when it refused the text.
    bool LeaveFails();

public:
    // Sign modes: inverts the meaning of the sign box (once, after making).
    void InvertSense();
    void SetAutoCheck() { signMode_ |= AutoCheck; }
    uint32_t SignMode() const { return signMode_; }
};

template <class T>
class NumEdit : public NumEditBase {
public:
    using Model = NumEditModel<T>;

    NumEdit(QWidget* parent, int id, T* var, T lo, T hi);

    Model& M() { return m_; }
    const Model& M() const { return m_; }

    // The three operations of every value class.
    virtual void ShowValue(T v);
    virtual T Parse(double* out = nullptr);
    virtual T Step(int n, double F) { return m_.StepLinear(n, F); }

    void SetVar(T* var);
    void SetVarRange(T* var, T lo, T hi);
    void SetValue(T v);
    void SetValueRange(T v, T lo, T hi);
    void SetRange(T lo, T hi);
    void SetStep(typename Model::StepType step) { m_.StepSize = step; }
    void Refresh();
    void SetVarValue(T v);
    void Display(T v);
    T GetValue();
    void Store();
    void ParseAndStore();
    bool Validate(bool quiet);
    bool Apply();
    void SetBlank(bool on);

    void StepBy(int n, double F) override;
    void ValidateOnLeave() override;

protected:
    void Unblank() override;
    void AutoPositive(bool negateValue) override;
    Model m_;
};

extern template class NumEdit<double>;
extern template class NumEdit<int32_t>;
extern template class NumEdit<uint32_t>;
extern template class NumEdit<int16_t>;
extern template class NumEdit<uint16_t>;
