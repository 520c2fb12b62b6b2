// The dialog that runs a conversion: one frame per tick of the job dialog,
// "%d von %d Bildern konvertiert", the file error box when a frame cannot be
// read (the job pauses) and Abort, Retry or Ignore after a write failure.
// The job holds its own frame list and calibration, so the dialog lives on
// the main window and outlasts the image window that started it.
#pragma once

#include <memory>

#include "imagedoc/ConvertJob.h"
#include "imagewin/PromptQuestions.h"
#include "ui/ProgressDialog.h"

class CnvProgressDialog : public ProgressDialog, private FrameErrorHost {
public:
    // With ownJob the dialog deletes the job, and itself once it is closed.
    CnvProgressDialog(QWidget* parent, ConvertJob* job, bool ownJob);
    ~CnvProgressDialog() override;

    ConvertJob& Job() const { return *convert_; }

    StepResult Step() override;
    void Destroy(int code) override;

private:
    void FileError(const std::string& fileName, const std::string& text) override;

    ConvertJob* convert_;
    std::unique_ptr<ConvertJob> owned_;
    PromptJobQuestions jobQuestions_{this};
    bool started_ = false;
};
