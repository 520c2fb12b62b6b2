// The program's check boxes: Check16, a check box a 16-bit flag drives (the
// base of the numeric edits' sign box), V16Check, one bound to a 16-bit flag,
// and the small operations dialogs call on any check box.
#pragma once

#include <QCheckBox>
#include <cstdint>

class Check16 : public QCheckBox {
public:
    // Takes the place of the parent's control with that id, if there is one.
    Check16(QWidget* parent, int id, const char* text = nullptr);

    // 1 when checked, else 0.
    int GetCheck() const { return checkState() == Qt::Checked ? 1 : 0; }
    // Checked exactly when the flag is not 0.
    void SetCheck(int16_t flag) { setChecked(flag != 0); }
    // The same on any check box.
    static void SetCheck(QAbstractButton* box, int16_t flag);
};

class V16Check : public Check16 {
public:
    V16Check(QWidget* parent, int id, int16_t* flag = nullptr);

    // Binds the flag and shows it.
    void Bind(int16_t* flag);
    // Stores 1 when checked, else 0; nothing when unbound.
    void TransferOut();

private:
    int16_t* flag_;
};

void CheckBoxUncheck(QAbstractButton* box);
// True only in the checked state (a partial state counts as unchecked).
bool CheckBoxChecked(const QAbstractButton* box);
