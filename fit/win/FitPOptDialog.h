// The display options of the fitted parameters (9680 "Anzeigeoptionen für
// Fit-Parameter"): whether plots show them, the template of the parameter
// text with its two defaults, and the curve patterns of fit plots.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/HDialog.h"

class FitModel;
class QCheckBox;
class QPlainTextEdit;

class FitPOptDialog : public HDialog {
public:
    enum : int {
        kResource = 9680,
        kShowInPlots = 9681,
        kSource = 9682,
        kTemplate = 9683,
        kName = 9684,
        kLineDefault = 9685,
        kColumnDefault = 9686,
        kOk = 9687,
        kDataCurve = 9688,
        kModelCurve = 9689,
        kDiffCurve = 9690,
        kHelpTopic = 8225,
        kTemplateLimit = 511,
    };

    // editCurve opens the curve dialog on a plot curve pattern (0 data, 1
    // model, 2 difference) with its caption; without it the three curve
    // buttons are disabled.
    FitPOptDialog(QWidget* parent, int16_t& plotOptions, FitModel& model,
                  std::function<void(int curve, const char* caption)> editCurve);

    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;

    QPlainTextEdit* Template() const { return template_; }
    QCheckBox* ShowInPlots() const { return show_; }

private:
    // The template keeps at most 511 characters, a line break counting two.
    void LimitTemplate();

    int16_t& plotOptions_;
    FitModel& model_;
    std::function<void(int, const char*)> editCurve_;
    QCheckBox* show_ = nullptr;
    QPlainTextEdit* template_ = nullptr;
    bool limiting_ = false;
};
