// The floating fit dialog (9620) of a curve-fit window: seven rows of
// parameter values with their free check boxes and a scroll bar for larger
// models, the variation factor, digit and iteration counts, "x  &Iterieren",
// "&Wiederherstellen", "Fitkurve &berechnen", the chi-square, the data-curve
// style, the model's formula lines and the menu 9600. It is a top-level tool
// window that follows its fit window (FitDialogPlace holds the rules).
#pragma once

#include <cstdint>
#include <string>

#include "fit/FitDialogPlace.h"
#include "fit/FitPorts.h"
#include "ui/HDialog.h"

class DblEditSFac;
class DblEditSPwr;
class FitDocument;
class IntEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QScrollBar;

// What the dialog asks of its fit window.
class FitDialogHost {
public:
    virtual ~FitDialogHost() = default;
    virtual FitDocument& Doc() = 0;
    // The fit window's and the screen's rectangles.
    virtual FitDialogRect FitWindowRect() const = 0;
    virtual void ScreenSize(int32_t& width, int32_t& height) const = 0;
    // Commands of the dialog's menu and buttons carried out by the window.
    virtual void DialogCommand(int id) = 0;
    virtual bool DialogCommandEnabled(int id, bool& checked) = 0;
    // The data-curve style (-1 asks); the previous one.
    virtual int SetDataCurveStyle(int style) = 0;
    // The dialog window was closed (OK, close box or Cancel).
    virtual void DialogClosed() = 0;
};

class FitDialog : public HDialog, public FitDialogHook {
public:
    enum : int {
        kResource = 9620,
        kRecompute = 9621,
        kFactorScroll = 9622,
        kFactor = 9623,
        kRowScroll = 9624,
        kFormulaList = 9625,
        kIterate = 9626,
        kIterations = 9627,
        kChiSquare = 9628,
        kStyleLine = 9629,
        kStyleDots = 9630,
        kStyleCrosses = 9631,
        kRestore = 9632,
        kDigits = 9633,
        kBeforeValues = 9639,
        kFirstValue = 9640,
        kAfterValues = 9647,
        kBackToValues = 9648,
        kBackToBoxes = 9658,
        kBeforeBoxes = 9659,
        kFirstBox = 9660,
        kAfterBoxes = 9667,
        kHelpTopic = 8205,
        kRows = kFitDialogRows,
    };
    static constexpr const char* kCreateFailed = "Kann Fit-Dialog nicht erzeugen!";

    FitDialog(QWidget* parent, FitDialogHost& host);
    ~FitDialog() override;

    // ---- FitDialogHook
    int TakeValues() override;
    void ShowParameters(int code) override;
    void SaveState(uint8_t state[8]) const override;
    void RestoreState(const uint8_t state[8]) override;

    // The dialog's place relative to its fit window.
    FitDialogPlace& Placement() { return place_; }
    void RememberPosition();
    void Place(bool force);
    // Closes when the edited values are valid (OK and the close box).
    void Close();
    bool IsOpen() const;
    int FirstRow() const { return first_; }
    // A hidden edit took the focus (keyboard stepping through the rows).
    void StepFocus(int hiddenId);

    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;

    QScrollBar* RowScroll() const { return scroll_; }
    DblEditSFac* ValueEdit(int row) const { return values_[row]; }
    QCheckBox* FreeBox(int row) const { return boxes_[row]; }
    QMenuBar* Menu() const { return menu_; }

protected:
    void moveEvent(QMoveEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* e) override;

private:
    void Build();
    void BuildMenu();
    void ShowRows();
    void SetRowDigits(int digits);
    void ValueChanged();
    // A settings edit changed: its value into the model.
    void StoreSettings(int id);
    // The settings the fields show into the model; false (the field's
    // message shown unless quiet) when one cannot be read.
    bool TakeSettings(bool quiet);

    FitDialogHost& host_;
    FitDialogPlace place_;
    int first_ = 0;
    std::string chiText_;
    double rowValues_[kRows] = {};
    double factorValue_ = 1.01;
    int32_t digitsValue_ = 5;
    int32_t iterationsValue_ = 3;
    DblEditSFac* values_[kRows] = {};
    QCheckBox* boxes_[kRows] = {};
    DblEditSPwr* factor_ = nullptr;
    IntEdit* digits_ = nullptr;
    IntEdit* iterations_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    QComboBox* formulas_ = nullptr;
    QLineEdit* chi_ = nullptr;
    QPushButton* iterate_ = nullptr;
    QMenuBar* menu_ = nullptr;
    bool filling_ = false;
};
