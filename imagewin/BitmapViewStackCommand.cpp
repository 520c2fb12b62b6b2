// The image window's stack command: the options dialog, the stack set-up
// (imagedoc/StackSetup.h) with the window's alignment, total-size and
// information dialogs as its questions, and the hidden result window that
// runs the job.
#include "imagewin/BitmapView.h"

#include "base/OnUnwind.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/StackCommand.h"
#include "imagedoc/StackJob.h"
#include "imagedoc/StackPassDecisions.h"
#include "imagedoc/StackSetup.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/StackOptionsDialog.h"
#include "imagewin/TotSizeProgressDialog.h"
#include "platform/WinDefs.h"
#include "shell/PrivateMessages.h"
#include "ui/MessageBoxes.h"

void BitmapView::TakeImageList(const ImageList& list)
{
    ImageList& own = OwnImageList();
    own.Assign(list);
}

bool BitmapView::CanStack() const
{
    return doc_.display.viewDib != nullptr && doc_.imageList && doc_.imageList->CountWithoutMaster() >= 1;
}

void BitmapView::CmStack(int, int, QObject*)
{
    if (!CanStack())
        return;
    Arry image;
    if (!doc_.CopyCurrentImage(image, false, false))
        return;
    StackImages(std::move(image), true);
}

namespace {

// The stack set-up's questions in the window: the alignment dialog, the
// total-size dialog and the information box.
class WindowStackQuestions : public StackSetupQuestions {
public:
    explicit WindowStackQuestions(BitmapView& view) : view_(view) {}
    bool SetUpAlignment(ImageDocument&) override { return view_.AutoMatchSetup(true, 0); }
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

bool BitmapView::AskStackOptions(StackParams& params, bool hasWeights)
{
    PrepareStackParams(doc_, params);
    for (;;) {
        const int r = RunStackOptionsDialog(this, params.record, params.values, false);
        if (r == 0)
            return false;
        // The deviation histogram needs the plot windows: its answer only
        // keeps the values stored.
        if (r == 2) {
            StoreStackDialog(params.record, params.values, *doc_.imageList, doc_.ownParams);
            return false;
        }
        const std::string messages = ApplyStackParams(doc_, params, hasWeights);
        if (messages.empty())
            return true;
        ErrorBoxCaption(this, messages.c_str(), kStackOptionsCaption);
    }
}

void BitmapView::StackImages(Arry&& image, bool askOptions)
{
    if (!doc_.imageList)
        return;
    // A set-up that throws drops its job; the command table shows the error.
    const OnUnwind dropJob([this] { heldJob_.reset(); });
    StackOptionsRecord& record = StackDialogRecord();
    StackParams params{record, {}};
    const bool go = !askOptions || AskStackOptions(params, false);
    record = params.record;
    if (!go)
        return;
    WindowStackQuestions questions(*this);
    heldJob_ = StackSetup(doc_, questions).MakeJob(image, params);
    if (heldJob_)
        OpenStackResult(std::move(image));
}

void BitmapView::OpenStackResult(Arry&& image)
{
    BitmapFrame* frame = NewImageWindow(-1, nullptr, true);
    if (!frame || !frame->ImageView())
        return;  // the job stays here until the next stack command
    BitmapView* result = frame->ImageView();
    ImageDocument& target = result->Document();
    target.ownParams.Assign(doc_.ownParams);
    target.SetLocalImage(std::move(image), true);
    target.SetDescription(doc_.CurrentDescription());
    result->StartStackJob(std::move(heldJob_), this);
}
