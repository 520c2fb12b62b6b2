// The stack command of an image window: the options dialog, the stack
// set-up (imagedoc/StackSetup.h) with the window's alignment, total-size
// and information dialogs as its questions, and the hidden result window
// that runs the job. It adds its rows to the window's commands; later
// features of the image window come as controllers like this one.
#pragma once

#include <QPointer>
#include <QWidget>
#include <exception>
#include <memory>

#include "shell/CommandTable.h"

class Arry;
class BitmapView;
class QObject;
class StackJob;
class StackRun;
class StackWindowEnds;
struct StackParams;

// What a result window holds while its stack runs: the job, the windows'
// side of its pass ends, the pass-end decisions and the dialog that steps
// the job.
struct RunningStack {
    std::unique_ptr<StackJob> job;
    std::unique_ptr<StackWindowEnds> ends;
    std::unique_ptr<StackRun> run;
    QPointer<QWidget> dialog;
};

class StackController {
public:
    explicit StackController(BitmapView& view);
    ~StackController();
    StackController(const StackController&) = delete;
    StackController& operator=(const StackController&) = delete;

    static const CommandTable<StackController> kTable;

    // The stack command on a copy of the current image: the options (when
    // asked), the set-up and the hidden result window that runs the job.
    void StackImages(Arry&& image, bool askOptions);
    // A handler that threw: the window's box.
    void ReportCommandFailure(int id, std::exception_ptr error);

private:
    void CmStack(int id, int code, QObject* sender);
    void CeStack(CommandEnabler& ce);
    bool AskStackOptions(StackParams& params, bool hasWeights);
    void OpenStackResult(Arry&& image);

    static const CommandRow<StackController> kRows[];

    BitmapView& view_;
    std::unique_ptr<StackJob> heldJob_;  // a stack job not yet taken by its result window
};
