// The weights of the fit data (9760 "Gewichtung der Fitdaten"): equal, by
// one of two rules over y, or individual weights edited in a grid, taken
// from the clipboard or a data set, or computed by a formula.
#pragma once

#include <functional>
#include <memory>

#include "fit/FitWeightEdit.h"
#include "ui/HDialog.h"

class ClipboardPort;
class DblGrid;
class FitDocument;
class QLineEdit;
class QRadioButton;

class FitWeightDialog : public HDialog {
public:
    enum : int {
        kResource = 9760,
        kFromDataSet = 9761,
        kFromClipboard = 9762,
        kCompute = 9763,
        kFormula = 9764,
        kFill = 9765,
        kGrid = 9770,
        kGroup = 9772,
        kEqual = 9773,
        kIndividual = 9776,
        kHelpTopic = 8240,
    };

    FitWeightDialog(QWidget* parent, FitDocument& doc, ClipboardPort* clipboard = nullptr);
    ~FitWeightDialog() override;

    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;

    // The checked choice (0..3).
    int Choice() const;
    void SetChoice(int choice);
    // Stores the choice into the window; false when the dialog is to stay.
    bool Accept();
    FitWeightEdit& Weights() { return *edit_; }
    DblGrid* Grid() const { return grid_; }

private:
    void EnableChoice();
    void RedrawGrid();
    // A data source's array of the weights' shape into the weights.
    void TakeSource(int mode);

    FitDocument& doc_;
    ClipboardPort* clipboard_;
    std::unique_ptr<FitWeightEdit> edit_;
    QRadioButton* buttons_[4] = {};
    DblGrid* grid_ = nullptr;
    QLineEdit* formula_ = nullptr;
};
