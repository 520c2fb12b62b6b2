// The image window's stack command (see StackController.h).
#include "imagewin/StackController.h"

#include "base/OnUnwind.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/StackCommand.h"
#include "imagedoc/StackJob.h"
#include "imagedoc/StackPassDecisions.h"
#include "imagedoc/StackSetup.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/DialogMemory.h"
#include "imagewin/DiffHistoDialog.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/StackOptionsDialog.h"
#include "imagewin/TotSizeProgressDialog.h"
#include "platform/WinDefs.h"
#include "shell/PrivateMessages.h"
#include "ui/MessageBoxes.h"

namespace {

// The stack set-up's questions in the window: the alignment dialog, the
// total-size dialog and the information box.
class WindowStackQuestions : public StackSetupQuestions {
public:
    explicit WindowStackQuestions(BitmapView& view) : view_(view) {}
    bool SetUpAlignment(ImageDocument&) override { return view_.Aligner().AutoMatchSetup(true, 0); }
    bool RunTotalSize(StackGeometry& geometry, StackJob& job) override
    {
        TotSizeProgressDialog dlg(&view_, geometry, job);
        return dlg.Execute() == IDOK;
    }
    void Inform(const std::string& text, const std::string& caption) override
    {
        MessageBoxPadded(&view_, text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
    }

private:
    BitmapView& view_;
};

} // namespace

const CommandRow<StackController> StackController::kRows[] = {
    Command<StackController>(CM_STACK, &StackController::CmStack, &StackController::CeStack),
};

const CommandTable<StackController> StackController::kTable{StackController::kRows};

StackController::StackController(BitmapView& view) : view_(view) {}

StackController::~StackController() = default;

void StackController::ReportCommandFailure(int id, std::exception_ptr error)
{
    view_.ReportCommandFailure(id, error);
}

void StackController::CeStack(CommandEnabler& ce)
{
    // The handler below checks only the displayed bitmap and the list count, so this list test is
    // the stricter say on whether the command is offered.
    ce.Enable(ListCanBeStacked(view_.Document()));
}

void StackController::CmStack(int, int, QObject*)
{
    ImageDocument& doc = view_.Document();
    // With no bitmap on display, or a list that counts nothing besides the master, the command
    // ends without a message.
    if (doc.Display().viewDib == nullptr || doc.List().CountWithoutMaster() < 1)
        return;
    Arry image;
    if (!doc.CopyCurrentImage(image, false, false))
        return;
    // The copy is given away here: it feeds the set-up first and then becomes the local image of
    // the result window.
    StackImages(std::move(image), true);
}

// Runs the options dialog until its values are accepted or the user gives up. True comes back only
// when ApplyStackParams returns no message; params.record holds the last state of the dialog on
// every return, which the caller relies on.
bool StackController::AskStackOptions(StackParams& params, bool hasWeights)
{
    ImageDocument& doc = view_.Document();
    PrepareStackParams(doc, params);
    for (;;) {
        const int r = RunStackOptionsDialog(&view_, params.record, params.values, true);
        if (r == 0)
            return false;
        // The deviation histogram: "&Zurück" shows the options again with
        // the values just stored, any other close ends the command.
        if (r == 2) {
            StoreStackDialog(params.record, params.values, doc.List(), doc.View().ownParams);
            DiffHistoDialog deviations(&view_, doc.List());
            if (deviations.Execute() != IDOK)
                return false;
            continue;
        }
        // An empty string means the values were taken. Otherwise the text is shown and the loop
        // opens the dialog again on the same params, so the user corrects the entries instead of
        // starting over.
        const std::string messages = ApplyStackParams(doc, params, hasWeights);
        if (messages.empty())
            return true;
        ErrorBoxCaption(&view_, messages.c_str(), kStackOptionsCaption);
    }
}

void StackController::StackImages(Arry&& image, bool askOptions)
{
    // A set-up that throws drops its job; the command table shows the error.
    const OnUnwind dropJob([this] { heldJob_.reset(); });
    StackOptionsRecord& record = RememberedDialogs().stack;
    StackParams params{record, {}};
    const bool go = !askOptions || AskStackOptions(params, false);
    // Stored back before the test of go, so what the dialog left in the record is remembered even
    // after a cancel. An exception in the dialog skips this line and leaves the remembered record
    // as it was.
    record = params.record;
    if (!go)
        return;
    WindowStackQuestions questions(view_);
    // The assignment also replaces a job left over from an earlier command. MakeJob has to run
    // while image still holds its data, because OpenStackResult moves it away; a null job opens no
    // window.
    heldJob_ = StackSetup(view_.Document(), questions).MakeJob(image, params);
    if (heldJob_)
        OpenStackResult(std::move(image));
}

void StackController::OpenStackResult(Arry&& image)
{
    const ImageDocument& doc = view_.Document();
    BitmapFrame* frame = view_.NewImageWindow(-1, nullptr, true);
    if (!frame || !frame->ImageView())
        return;  // the job stays here until the next stack command
    BitmapView* result = frame->ImageView();
    ImageDocument& target = result->Document();
    // Parameters, image and description are put in place before the job starts, so the new window
    // already shows the starting picture with the source's settings. StartStackJob comes last
    // because it takes the job out of heldJob_.
    target.View().ownParams.Assign(doc.View().ownParams);
    target.SetLocalImage(std::move(image), true);
    target.SetDescription(doc.CurrentDescription());
    result->StartStackJob(std::move(heldJob_), &view_);
}
