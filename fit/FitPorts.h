// What the fit document needs of the world around it: the questions it asks
// the user (the window answers them with its message boxes and dialogs,
// tests from a script), the notices it gives its diagram view, the client's
// data sets, and the floating fit dialog.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/FileQuestions.h"

class Diagram;

class FitQuestions : public FileQuestions {
public:
    enum class Answer { Yes, No, Cancel };

    // A warning with OK and Cancel; true for OK.
    virtual bool AskOkCancel(const char* text, const char* caption) = 0;
    // A question with Yes, No and Cancel.
    virtual Answer AskYesNoCancel(const char* text, const char* caption) = 0;
    // The choice of one of count items (0-based, preset given); -1 when
    // cancelled.
    virtual int AskIndex(const char* text, const char* caption, int count, int preset) = 0;
    // The comment dialog of a save: the description, and the check box.
    // False when cancelled.
    virtual bool EditComment(std::string& description, bool& checked, const char* prompt, const char* checkText,
                             const char* caption) = 0;
};

class FitView {
public:
    // Curve numbers of the view.
    static constexpr int kDataCurve = 0, kModelCurve = 1, kDiffCurve = 2;

    virtual ~FitView() = default;

    virtual std::string ViewTitle() const = 0;
    virtual void SetWindowTitle(const std::string& title) = 0;
    virtual void MarkStale() = 0;
    virtual void FreeImage() = 0;
    virtual void Redraw() = 0;
    // Posts the recomputation command to the window.
    virtual void PostRecompute() = 0;
    virtual void SetBusy(bool on) = 0;
    virtual void AttachCurve(int curve) = 0;
    virtual void DetachCurve(int curve) = 0;
    // Detaches the model and difference curves, attaches the data curve and
    // fits the axes unless they are fixed.
    virtual void ShowDataOnly() = 0;
    // Fits all axes unless the limits are fixed.
    virtual void FitAxes() = 0;
    virtual void UpdateSettingsDialogs() = 0;
    virtual bool LogX() const = 0;
    // The parameter text of the model curve (empty clears it).
    virtual void SetParameterText(const std::string& text) = 0;
    virtual bool VisibleInLayer() const = 0;
    virtual void Hide() = 0;
    virtual uint32_t DisplayFlags() const = 0;
    virtual void SetDisplayFlags(uint32_t flags) = 0;
    // The view's diagram, for the stored fit (null: none to store).
    virtual Diagram* ViewDiagram() = 0;
    // A diagram read from a stored fit replaces the view's one.
    virtual void AdoptDiagram(std::unique_ptr<Diagram> diagram) = 0;
    // Position of the parameter text (relative).
    virtual void TextPos(double& x, double& y) const = 0;
    virtual void SetTextPos(double x, double y) = 0;
    // The range sub-dialog's packed position, 0x80008000 when none is open.
    virtual uint32_t RangeDialogPos() const = 0;
    virtual void OpenRangeDialogAt(uint32_t pos) = 0;
    virtual void FocusWindow() = 0;

    // ---- the window's floating fit dialog, when it has one
    virtual bool HasFitDialog() const = 0;
    // The dialog shows the parameters (see FitDialogHook::ShowParameters).
    virtual void ShowDialogParameters(int code) = 0;
    // The dialog hands its edited values to the model; false when there is
    // no dialog or its values are not valid.
    virtual bool CommitDialogValues() = 0;
    virtual void SaveDialogState(uint8_t state[8]) const = 0;
    virtual void RestoreDialogState(const uint8_t state[8]) = 0;
};

class FitClient {
public:
    virtual ~FitClient() = default;
    // The title of data set n; false when the client has none.
    virtual bool SetTitle(int32_t n, std::string& title) = 0;
    // Takes data set n again (-2: the stored number) into the document (as a
    // reference or a copy); null or the error text.
    virtual const char* TransferDataSet(int32_t n, bool reference) = 0;
    // Puts the finished clipboard stream's bytes on the clipboard under the
    // fit format; null or the error text.
    virtual const char* PutFitOnClipboard(const uint8_t* bytes, uint64_t length) = 0;
    // Loads the file as a data file into the document.
    virtual void LoadData(const char* name) = 0;
    // The file goes to the top of the recent fit files.
    virtual void AddRecentFit(const char* name) = 0;
};

class FitDialogHook {
public:
    virtual ~FitDialogHook() = default;
    // The edited values taken over; negative when they are not valid.
    virtual int TakeValues() = 0;
    // -2: parameters and chi-square, -1: afresh, 0..2: see the dialog.
    virtual void ShowParameters(int code) = 0;
    virtual void SaveState(uint8_t state[8]) const = 0;
    virtual void RestoreState(const uint8_t state[8]) = 0;
};

// A view whose window may open the floating fit dialog: the document's
// dialog calls go to the dialog the window opened, and to none while it has
// none.
class FitDialogRelay : public FitView {
public:
    void SetFitDialog(FitDialogHook* dialog) { dialog_ = dialog; }
    bool HasFitDialog() const override { return dialog_ != nullptr; }
    void ShowDialogParameters(int code) override
    {
        if (dialog_)
            dialog_->ShowParameters(code);
    }
    bool CommitDialogValues() override { return dialog_ && dialog_->TakeValues() >= 0; }
    void SaveDialogState(uint8_t state[8]) const override
    {
        if (dialog_)
            dialog_->SaveState(state);
    }
    void RestoreDialogState(const uint8_t state[8]) override
    {
        if (dialog_)
            dialog_->RestoreState(state);
    }

private:
    FitDialogHook* dialog_ = nullptr;
};
