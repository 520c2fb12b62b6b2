// What the settings dialogs of one diagram's curves share: the curve list
// that chooses the curve shown, storing the shown values into the curve
// left before another one is shown, and going back to it when they are
// refused.
#pragma once

#include "plotwin/DiagDialogBase.h"

class CrvList;
class Curve;

class DiagCurveDialog : public DiagDialogBase {
public:
    DiagCurveDialog(QWidget* parent, const DialogDescr& descr, Diagram* d, uint32_t changeCode, int listId);

    void HandleCommand(int id, int code, QObject* sender) override;

protected:
    // Shows the curve the list has chosen; shown_ becomes that curve.
    virtual void LoadCurve() = 0;
    // Stores the shown values into shown_; false, with the edit's report,
    // when one is invalid.
    virtual bool StoreCurve() = 0;
    // Fills the list with the diagram's curves choosing that index, then
    // shows the chosen curve.
    void FillChooser(int index);
    void ChooseCurve();
    // The chosen curve of the list (null when none).
    Curve* ChosenCurve() const;

    CrvList* curves_ = nullptr;
    Curve* shown_ = nullptr;
    bool loading_ = false;
    int listId_;
};
