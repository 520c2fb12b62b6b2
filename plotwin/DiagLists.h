// The keyed list and combo boxes of the diagram dialogs and commands: axis
// groups, axes, axis links, curves (with or without the template row) and
// numbered entries. Each row's key is the number of the object it shows; the
// rows come from diagram/SelectionRows.h. The diagram belongs to the caller.
#pragma once

#include <string>

#include "ui/IdxComboBox.h"
#include "ui/IdxListBox.h"
#include "ui/ListSelDialog.h"

class Axis;
class Curve;
class Diagram;

class AxGrpList : public IdxListBox {
public:
    AxGrpList(QWidget* parent, int ctrlId, Diagram* d, int key);
    void SetDiagram(Diagram* d, int key, int mode);
    void SetMode(int mode);
    int ProvideRow(int32_t key) override;

private:
    Diagram* d_;
    int mode_ = 0;
};

class AxisBox : public IdxComboBox {
public:
    AxisBox(QWidget* parent, int ctrlId, Diagram* d, int key);
    int ProvideRow(int32_t key) override;

protected:
    Diagram* d_;
};

class AxisLinkBox : public AxisBox {
public:
    AxisLinkBox(QWidget* parent, int ctrlId, Diagram* d, int key, const Axis* own = nullptr);
    void SetOwnAxis(const Axis* own);
    int ProvideRow(int32_t key) override;

private:
    const Axis* own_;
};

class AxisList : public IdxListBox {
public:
    AxisList(QWidget* parent, int ctrlId, Diagram* d, int key);
    void Refill(int key);
    int ProvideRow(int32_t key) override;

private:
    Diagram* d_;
};

class CrvBox : public IdxComboBox {
public:
    CrvBox(QWidget* parent, int ctrlId, Diagram* d, int key);
    void Refill();
    int ProvideRow(int32_t key) override;

private:
    Diagram* d_;
};

class CrvList : public IdxListBox {
public:
    CrvList(QWidget* parent, int ctrlId);
    CrvList(QWidget* parent, int ctrlId, Diagram* d, int key);
    virtual void SetDiagram(Diagram* d, int key);
    int ProvideRow(int32_t key) override;
    // The curve of the selected key; the key after the last curve gives the
    // template; null without a diagram.
    Curve* GetSelectedCurve() const;
    // For lists of several choices: null when the row is not selected.
    Curve* GetCurveAtRow(int row) const;

protected:
    Curve* CurveOfKey(int32_t key) const;

    Diagram* d_ = nullptr;
    int form_ = 1;

private:
    // The curve of the last row made: a fill asks for the keys in order, so
    // the next curve is the one after it, not a walk from the first.
    const Curve* lastCurve_ = nullptr;
    int32_t lastKey_ = -1;
};

// The curves and, after them, the row "Kurvenvorlage".
class CrvXList : public CrvList {
public:
    CrvXList(QWidget* parent, int ctrlId);
    CrvXList(QWidget* parent, int ctrlId, Diagram* d, int key);
    void SetDiagram(Diagram* d, int key) override;
};

// Rows "format" with the entry number from 1; fill it with a fixed capacity.
class EnumComboBox : public IdxComboBox {
public:
    EnumComboBox(QWidget* parent, int ctrlId, const std::string& format);
    int ProvideRow(int32_t key) override;

private:
    const std::string& format_;
};

// The lists of the selection dialogs: the axes of a diagram, and its curves
// by a mode of SelectionRows.h.
class AxisIList : public IdxListBox {
public:
    AxisIList(QWidget* parent, int ctrlId, const Diagram& d, int key);
    int ProvideRow(int32_t key) override;

private:
    const Diagram& d_;
};

class CurveList : public IdxListBox {
public:
    CurveList(QWidget* parent, int ctrlId, const Diagram& d, int mode, int key);
    int ProvideRow(int32_t key) override;

private:
    const Diagram& d_;
    int mode_;
};

class AxisListGenerator : public ListGenerator {
public:
    AxisListGenerator(const Diagram& d, int key) : d_(d), key_(key) {}
    IdxListBox* Create(QWidget* parent, int ctrlId) const override;

private:
    const Diagram& d_;
    int key_;
};

class CurveListGenerator : public ListGenerator {
public:
    CurveListGenerator(const Diagram& d, int mode, int key) : d_(d), mode_(mode), key_(key) {}
    IdxListBox* Create(QWidget* parent, int ctrlId) const override;

private:
    const Diagram& d_;
    int mode_;
    int key_;
};
