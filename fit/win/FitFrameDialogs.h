// The fit window's dialogs and the commands that open them: the floating
// fit dialog (created on first use, its window opened and closed many
// times, following the fit window), the model choice with its count prompt
// and function editor, the point density, the weights, the parameter
// display options and the model description.
#pragma once

#include <functional>
#include <memory>

#include "fit/FitModelChoice.h"
#include "fit/win/FitDialog.h"

class FitFrame;
class QObject;
class QEvent;
struct CommandEnabler;

class FitFrameDialogs : public QObject, public FitDialogHost, public FitModelChoicePort {
public:
    enum : int {
        kParameterDisplay = 9330,
        kChooseModel = 9315,
        kFitDialog = 9358,
        kEditFunction = 9359,
        kWeights = 9360,
        kPointDensity = 9364,
        kModelDescription = 9382,
    };

    explicit FitFrameDialogs(FitFrame& frame);
    ~FitFrameDialogs() override;

    bool HandleCommand(int id);
    bool EnableCommand(CommandEnabler& ce);
    static bool HandlesCommand(int id);

    // ---- the floating fit dialog
    void ShowFitDialog(bool showCurve, bool noPlacement);
    void CloseFitDialog();
    bool IsFitDialogOpen() const;
    void CloseModel();
    // The iteration count of the open dialog; the previous one (0: none).
    int32_t SetIterationCount(int32_t n);
    FitDialog* Dialog() const { return dialog_.get(); }
    // The main window moved (UM_FRAMEMOVED): the dialog goes to its offset.
    void FrameMoved();

    // ---- commands
    void ChooseModelAndShow();
    void EditPointDensity();
    void ShowModelDescription();
    void EditWeights();
    void EditParameterDisplay();

    // The window's menus for a model or none (the frame's own menus).
    std::function<void()> switchMenu;
    // The curve dialog for a plot curve pattern of the display options
    // (data, model, difference); none: the three buttons stay disabled.
    std::function<void(int curve, const char* caption)> editPlotCurve;

    // ---- FitDialogHost
    FitDocument& Doc() override;
    FitDialogRect FitWindowRect() const override;
    void ScreenSize(int32_t& width, int32_t& height) const override;
    void DialogCommand(int id) override;
    bool DialogCommandEnabled(int id, bool& checked) override;
    int SetDataCurveStyle(int style) override;
    void DialogClosed() override;

    // ---- FitModelChoicePort
    int ChooseFromList(int currentId) override;
    bool AskCount(const char* caption, const char* prompt, int32_t& value, int32_t min, int32_t max) override;
    bool EditFunction(UserFitFunction& function) override;
    void ShowErrorCaption(const char* text, const char* caption) override;
    void SwitchMenu() override
    {
        if (switchMenu)
            switchMenu();
    }
    bool FitDialogOpen() const override { return IsFitDialogOpen(); }
    void ShowFitDialog() override { ShowFitDialog(true, false); }

protected:
    // The fit window's activation, moves, sizes and showing.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Activation of MDI children (once the window is in its area).
    void WatchActivation();
    void FrameActivated(bool self);
    void FrameResized();

    FitFrame& frame_;
    std::unique_ptr<FitDialog> dialog_;
    int dataCurveStyle_ = 0;
    bool watching_ = false;
    bool hiddenWithFrame_ = false;
};
