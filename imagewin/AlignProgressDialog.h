// The dialog that runs an alignment job: one frame per tick, the log of the
// ratings in its log item. Each opened frame goes to the window's alignment
// receiver; when the dialog closes the master's star values go there too,
// and the whole log follows once the dialog is gone. Unreadable frames ask
// Abort, Retry or Ignore.
#pragma once

#include <QPointer>
#include <memory>

#include "imagedoc/AlignJob.h"
#include "imagewin/PromptQuestions.h"
#include "ui/ProgressLogDialog.h"

class AlignProgressDialog : public ProgressLogDialog, private AlignReceiver {
public:
    static constexpr const char* kCaption = "Ausrichtung wird durchgeführt:";

    // target, which belongs to window, aligns the frames; once window is gone
    // nothing more reaches target. With ownJob the dialog deletes the job,
    // and itself once it is closed (the modeless run of the command).
    AlignProgressDialog(QWidget* window, AlignReceiver& target, AlignJob* job, bool ownJob);
    ~AlignProgressDialog() override;

    AlignJob& Job() const { return *align_; }

    StepResult Step() override;
    void Destroy(int code) override;

private:
    int AlignFrame(AlignJob& job) override;
    void TakeMasterStars(const ImageListEntry& master, const std::string& name) override;
    void ShowAlignResult(const std::string& text) override;

    AlignJob* align_;
    std::unique_ptr<AlignJob> owned_;
    PromptJobQuestions jobQuestions_{this};
    QPointer<QWidget> window_;
    AlignReceiver* target_;
    bool started_ = false;
};
