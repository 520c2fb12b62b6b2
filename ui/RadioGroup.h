// A group of radio buttons bound to a 16-bit value, whose choice enables or
// shows dependent controls by rules. Its buttons have the ids group id + 1 to
// group id + n; choice i is button group id + 1 + i.
#pragma once

#include <QGroupBox>
#include <QPointer>
#include <cstdint>
#include <vector>

class QButtonGroup;
class QRadioButton;

// Rule flags.
enum : int {
    RULE_SHOW = 1,      // show or hide the target (else enable or disable)
    RULE_MASK = 2,      // the value is a mask of choices (bit i = choice i)
    RULE_INVERT = 4,    // active when the choice does not match
    RULE_CTRL_ID = 8,   // the target is a control id of the dialog
};

class RadioGroup : public QGroupBox {
public:
    // With createButtons the n buttons are made inside the group box;
    // otherwise the dialog's existing buttons with those ids are used.
    RadioGroup(QWidget* parent, int groupId, int n, bool createButtons, int16_t* bound = nullptr);

    QRadioButton* Button(int choice) const;
    int Count() const { return n_; }
    // Lays the group's buttons out in rows of `columns` (a group that made
    // its own buttons shows them one under the other).
    void ArrangeInColumns(int columns);
    // Puts a field that belongs to one choice right beside its button, inside
    // the group (call after ArrangeInColumns).
    void PlaceBeside(int choice, QWidget* field);

    // The first checked button; -1 when none.
    int GetValue() const;
    // Checks that choice only (none for a choice out of range); with notify
    // SelectionChanged runs, otherwise the rules for the choice.
    void SetValue(int choice, bool notify);
    void TransferOut();

    void AddCtrlRule(int ctrlId, int value, int flags);
    void AddWindowRule(QWidget* window, int value, int flags);

    // mode 1 enables, mode 0 shows button i exactly when bit i of the mask is
    // set; a choice no longer allowed moves to the nearest allowed one.
    void EnableButtons(int mode, uint32_t mask);
    void EnableAll(uint32_t mask);
    // first -2: the group box and all buttons; other negative: all buttons;
    // otherwise button first only.
    void EnableRange(int first, bool enable);
    // Enables or shows the whole group with its buttons.
    void SetGroupEnabled(bool enable);
    void SetGroupVisible(bool show);

    // After the user chose: reports the change to the dialog and applies the
    // rules for the checked choice.
    void SelectionChanged(int choice);
    // Applies the rules for choice c (the checked one when c < 0).
    void ApplyRules(int c);

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct Rule {
        int ctrlId;
        QPointer<QWidget> window;
        int value;
        int flags;
    };

    void CheckOnly(int choice);

    int groupId_;
    int n_;
    int16_t* bound_ = nullptr;
    bool notifyAtSetup_;
    bool setupDone_ = false;
    std::vector<QPointer<QRadioButton>> buttons_;
    std::vector<Rule> rules_;
};
