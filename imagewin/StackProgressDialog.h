// The dialog that runs a stack: one frame per tick of the job dialog, the
// pass caption and the progress text of the job, "&Beenden" that finishes
// the stack (or skips the rest of a deviation-clipping pass), and at its end
// the alignment log for the source window and the close code for the result
// window, which finishes or discards the stack.
#pragma once

#include <QPointer>

#include "ui/ProgressDialog.h"

class StackJob;

class StackProgressDialog : public ProgressDialog {
public:
    // resultWindow receives UM_STACKPASSDONE; the job is not owned. With
    // ownWindow the dialog deletes itself once it is closed (modeless run).
    StackProgressDialog(QWidget* resultWindow, StackJob* job, bool ownWindow);

    // The window whose frames were aligned on the fly (UM_ALIGNRESULT), or null.
    void SetSourceWindow(QWidget* source) { source_ = source; }
    StackJob& Job() const { return *stack_; }

    StepResult Step() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void Destroy(int code) override;
    // Button 1397: finishes the stack, or during a deviation-clipping pass
    // asks the result window whether the rest of the pass is skipped.
    void CmFinish();

private:
    // A new pass: the caption and, for a deviation-clipping pass, "&Überspringen".
    void ShowPass();
    void HandOverAlignLog();

    StackJob* stack_;
    QPointer<QWidget> result_;
    QPointer<QWidget> source_;
    int shownPass_;
    bool destroyed_ = false;
};
