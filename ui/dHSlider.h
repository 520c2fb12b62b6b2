// A horizontal slider bound to a double or a 16-bit integer through its scale
// (SliderScaler), with an optional companion edit or value text beside it
// (control id + 1). The owner's horizontal-scroll handler (WM_HSCROLL, sent
// by the slider on every move) calls UpdateValue.
#pragma once

#include <QSlider>
#include <cstdint>

#include "platform/PWindow.h"
#include "ui/SliderScaler.h"

class DblEdit;
class S16Edit;

class dHSlider : public QSlider, public PWindow, public SliderScaler {
public:
    dHSlider(QWidget* parent, int id, double* bound, int scale, int offset, uint16_t flags);
    // The slider of a short (dHSlider2).
    dHSlider(QWidget* parent, int id, int16_t* bound, int scale, int offset, uint16_t flags);

    // Range from the positions of the two values with n ticks; the
    // companion edit gets the limits.
    void SetRange(double low, double high, int n);
    void SetEditRange(double low, double high);
    // After the program changed the bound variable.
    void Refresh();
    // True when the bound variable changed.
    bool UpdateValue();
    // Moves the companion edit's text right by a / 200 of its width.
    void ShiftEditText(int a);
    void Enable(bool on);
    void Show(bool on);

    // -1 nothing new in the companion, 0 unchanged, 1 stored.
    int SyncFromEdit();
    void SetPosFromValue();
    void ShowValue();
    void UpdateStep();
    void EditChanged();

    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    DblEdit* DoubleCompanion() const { return dblEdit_; }
    S16Edit* ShortCompanion() const { return intEdit_; }

private:
    void MakeCompanion(QWidget* parent, int id);
    double BoundValue() const;
    // Stores v into the bound variable (a short clamped and truncated);
    // true when it changed.
    bool StoreBound(double v);

    double* boundDouble_ = nullptr;
    int16_t* boundShort_ = nullptr;
    DblEdit* dblEdit_ = nullptr;
    S16Edit* intEdit_ = nullptr;
    double editDouble_ = 0;
    int16_t editShort_ = 0;
};
