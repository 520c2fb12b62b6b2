// The numeric edit classes: one per value type (DblEdit, IntEdit, S32Edit,
// U32Edit, ASTEdit, S16Edit, U16Edit) with their default limits, and the
// variants with a sign check box (…ChkEdit), a scroll bar (…Scrl) or another
// step: multiplicative (DblEditPwr), by powers (DblEditSPwr) or by a factor
// taken from another edit (DblEditSFac).
#pragma once

#include "ui/NumEdit.h"

class DblEdit : public NumEdit<double> {
public:
    DblEdit(QWidget* parent, int id);
    explicit DblEdit(QWidget* parent, int id, double* var);
    // Digits 3, or 4 when |min| + |max| exceeds 1000.
    DblEdit(QWidget* parent, int id, double* var, double min, double max);

    // A new number of digits; the value is shown again with it when the edit
    // is unchanged or its text is valid.
    void SetDigits(int n);
    int Digits() const { return m_.Digits; }
    void SetNaNAllowed(bool on);
};

class DblEditPwr : public DblEdit {
public:
    DblEditPwr(QWidget* parent, int id, double* var, double min, double max);
    double Step(int n, double F) override;
};

class DblEditScrl : public DblEdit {
public:
    // A scroll bar when scrollId is not 0.
    DblEditScrl(QWidget* parent, int id, int scrollId);
    DblEditScrl(QWidget* parent, int id, int scrollId, double* var, double min, double max);
};

class DblEditSFac : public DblEditScrl {
public:
    DblEditSFac(QWidget* parent, int id, int scrollId, DblEdit* factorEdit);
    // The factor's source when there is no linked edit.
    double Step(int n, double F) override;

private:
    double* factorVar_ = nullptr;
    DblEdit* factorEdit_;
};

class DblEditSPwr : public DblEditScrl {
public:
    DblEditSPwr(QWidget* parent, int id, int scrollId);
    double Step(int n, double F) override;
};

class DblChkEdit : public DblEdit {
public:
    DblChkEdit(QWidget* parent, int id);
};

class IntEdit : public NumEdit<int32_t> {
public:
    IntEdit(QWidget* parent, int id);
    IntEdit(QWidget* parent, int id, int32_t* var, int32_t min, int32_t max);
};

class IntEditScrl : public IntEdit {
public:
    IntEditScrl(QWidget* parent, int id, int scrollId, int32_t* var, int32_t min, int32_t max);
};

class S32Edit : public NumEdit<int32_t> {
public:
    S32Edit(QWidget* parent, int id, int32_t* var);
    S32Edit(QWidget* parent, int id, int32_t* var, int32_t min, int32_t max);
};

class S32ChkEdit : public S32Edit {
public:
    S32ChkEdit(QWidget* parent, int id);
};

class U32Edit : public NumEdit<uint32_t> {
public:
    U32Edit(QWidget* parent, int id);
};

class ASTEdit : public NumEdit<uint32_t> {
public:
    ASTEdit(QWidget* parent, int id);
};

class S16Edit : public NumEdit<int16_t> {
public:
    S16Edit(QWidget* parent, int id, int16_t* var = nullptr);
    S16Edit(QWidget* parent, int id, int16_t* var, int16_t min, int16_t max);
};

class S16ChkEdit : public S16Edit {
public:
    S16ChkEdit(QWidget* parent, int id);
};

class U16Edit : public NumEdit<uint16_t> {
public:
    U16Edit(QWidget* parent, int id, uint16_t* var = nullptr);
    U16Edit(QWidget* parent, int id, uint16_t* var, uint16_t min, uint16_t max);
};
