// What saving needs of the comment dialog shown before a file is written: its
// caption and its answer. The window layer's comment dialog implements it;
// the file-name object only runs it.
#pragma once

class CommentDialogPort {
public:
    // The dialog's answers: texts stored, cancelled, item skipped.
    static constexpr int kOk = 1, kCancel = 2, kSkip = 4;

    virtual ~CommentDialogPort() = default;

    // True once the dialog was given a caption of its own.
    virtual bool HasCaption() const = 0;
    virtual void SetCaption(const char* caption) = 0;
    // Runs the dialog modally; kOk, kCancel or kSkip.
    virtual int Run() = 0;
};
