// The image windows' side of a running stack: the pass ends go straight to
// the result window's pass-end decisions, file errors and the
// constant-weight question are shown over the stack dialog, and frames
// aligned on the fly go to the source window's list as UM_ALIGNIMAGE.
#pragma once

#include <QPointer>
#include <QWidget>

#include "imagedoc/StackJob.h"

class StackRun;

class StackWindowEnds : public StackPassEnds {
public:
    StackWindowEnds(QWidget* resultWindow, QWidget* sourceWindow);

    // Where the boxes are shown (the stack dialog), else the result window.
    void SetBoxOwner(QWidget* owner) { owner_ = owner; }
    // The result window's pass-end decisions (null: a pass end finishes).
    void SetDecisions(StackRun* run) { run_ = run; }

    int PassDone(StackJob& job) override;
    void FileError(const std::string& fileName, const std::string& text) override;
    bool AskConstantWeight(const std::string& fileName, int32_t& weight) override;
    void FrameAligned(const ImageListEntry& entry, const std::string& fileName) override;

private:
    QWidget* Owner() const;

    QPointer<QWidget> result_;
    QPointer<QWidget> source_;
    QPointer<QWidget> owner_;
    StackRun* run_ = nullptr;  // owned by the result window beside this
};
