// The image window as the result window of a stack: the start of the job
// with its clipping set-up and external start mean, the pass ends through
// the stack's decisions, the finished result or the discard, the adoption
// of the stack's list, and the choice of another image window.
#include "imagewin/BitmapView.h"

#include <exception>

#include <QMetaObject>
#include <QPointer>

#include "base/OnUnwind.h"
#include "imagedoc/StackJob.h"
#include "imagedoc/StackPassDecisions.h"
#include "imagedoc/StackSetup.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/ImageWindowChoice.h"
#include "imagewin/StackProgressDialog.h"
#include "imagewin/StackRun.h"
#include "imagewin/StackWindowEnds.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "shell/PrivateMessages.h"
#include "stack/StackOptions.h"
#include "ui/MessageBoxes.h"

namespace {

constexpr const char* kClipCaption = "Streuungs-Clipping:";

} // namespace

// Replaces only the list; no image is loaded and the title is not refreshed here.
void BitmapView::TakeImageList(const ImageList& list)
{
    doc_.List().Assign(list);
}

// Takes ownership of the job and returns as soon as the modeless dialog is up. The stack then goes
// on in the background of the window, and its pass ends arrive in OnStackPassDone.
void BitmapView::StartStackJob(std::unique_ptr<StackJob> job, BitmapView* source)
{
    if (!job)
        return;
    // A stack this window still runs ends with its dialog, before its job goes.
    delete running_.dialog.data();
    // The order matters: the run is built with a reference to the ends, so these must exist first,
    // and SetDecisions then links the ends back to the run.
    running_.job = std::move(job);
    StackJob& j = *running_.job;
    running_.ends = std::make_unique<StackWindowEnds>(this, source);
    running_.run = std::make_unique<StackRun>(*this, source, *running_.ends);
    running_.ends->SetDecisions(running_.run.get());
    // A start that throws discards the stack; the command table shows the error.
    const OnUnwind discard([this] { DiscardStack(); });
    StackStart start;
    // StackStart receives bare pointers to the document's image and to the ends; ownership stays
    // with this window.
    start.master = &doc_.LocalImage();
    start.passEnds = running_.ends.get();
    start.takeExternalMean = [this](StackJob& job) { return TakeExternalMean(job); };
    start.prepare = false;  // the stack dialog prepares it
    // A start that merely reports failure does not unwind the stack, so the discard must be called
    // explicitly here.
    if (!StartStack(j, start)) {
        DiscardStack();
        return;
    }
    auto* dialog = new StackProgressDialog(this, &j, true);
    running_.dialog = dialog;
    dialog->SetSourceWindow(source);
    running_.ends->SetBoxOwner(dialog);
    dialog->ShowModeless();
}

// Asks until a window supplies a usable mean or the user cancels, which returns false. An
// unsuitable image shows its error and repeats the question.
bool BitmapView::TakeExternalMean(StackJob& job)
{
    for (;;) {
        BitmapView* chosen = ChooseImageWindow("Bildfenster mit Mittelwertbild auswählen:", false);
        if (!chosen)
            return false;
        Arry mean;
        if (!chosen->doc_.CopyCurrentImage(mean, true, false)) {
            ErrorBoxCaption(this, "Das Bildfenster enthält kein geeignetes Bild!", kClipCaption);
            continue;
        }
        // SetReference returns null on success. If the whole image is refused and the chosen
        // window has an active section, that section alone is tried, and error then holds the
        // second verdict.
        const char* error = job.combine.SetReference(mean);
        if (error && chosen->doc_.Sections().HasActiveSubField() && chosen->doc_.CopyCurrentImage(mean, true, true))
            error = job.combine.SetReference(mean);
        if (error) {
            ErrorBoxCaption(this, error, kClipCaption);
            continue;
        }
        // Reached only with an accepted reference, so refused images neither advance the pass nor
        // leave a note in the description.
        job.combine.NextPass();
        doc_.SetDescription(doc_.CurrentDescription() + "\r\n------- Externes Startmittelwertbild: " +
                            chosen->doc_.CurrentDescription() + "------------------------------------\r\n");
        return true;
    }
}

intptr_t BitmapView::OnStackPassDone(intptr_t what, intptr_t lParam)
{
    if (what == 0) {
        // The Mix values of a combination, from its result window.
        if (const ImageList* list = MessagePayload<const ImageList>(lParam)) {
            doc_.List().MixWeight = list->MixWeight;
            doc_.List().MixLimitLow = list->MixLimitLow;
            doc_.List().MixLimitHigh = list->MixLimitHigh;
        }
        return 0;
    }
    // A message that arrives after the stack has finished or was discarded is ignored.
    if (!running_.job || !running_.run)
        return 0;
    // These two codes leave run, job and ends in place, so the stack continues; all others end it.
    if (what == -5 || what == -6)
        return running_.run->PassDone(*running_.job, static_cast<int>(what));
    // The finish ends the stack: the decisions stay alive through it.
    std::unique_ptr<StackRun> run = std::move(running_.run);
    // Holding the run in a local keeps it valid even if PassDone leads to DiscardStack, which
    // resets the members. The resets below do nothing on pointers that are already empty.
    const int r = run->PassDone(*running_.job, static_cast<int>(what));
    running_.job.reset();
    running_.ends.reset();
    return r;
}

void BitmapView::TakeStackResult(const std::string& text, Arry&& image)
{
    // Works because OnStackPassDone releases the job only after PassDone has returned.
    if (running_.job)
        AdoptStackList(*running_.job);
    doc_.SetLocalImage(std::move(image), true);
    doc_.SetDescription(text);
    if (frame_) {
        // Marks the result as modified, so a later replacement of a list with several images asks
        // about saving first.
        frame_->StateRequest(1);
        SendMessageTo(frame_, UM_BACKGROUND, 0, -2);
        frame_->setFocus();
    }
    Redraw(true);
    // The frame list's selection as the stack left it.
    UpdateTitle();
}

void BitmapView::DiscardStack()
{
    running_.job.reset();
    running_.ends.reset();
    running_.run.reset();
    if (frame_) {
        frame_->StateRequest(0);
        // The view belongs to the frame and may still be executing, so the close is queued until
        // control is back in the event loop. The QPointer becomes null if the frame is destroyed
        // before that.
        QPointer<QWidget> frame = frame_;
        QMetaObject::invokeMethod(
            frame_, [frame] { if (frame) frame->close(); }, Qt::QueuedConnection);
    }
}

void BitmapView::AdoptStackList(StackJob& job)
{
    ImageList& list = doc_.List();
    list.Assign(*job.list);
    for (int32_t p = 0; p < list.Count(); ++p) {
        ImageListEntry e = list.GetEntry(p);
        // Read before both bits are cleared. A stacked image ends up marked, one that was marked
        // but not stacked loses its mark, and the other bits of Select survive. The entry is a
        // copy, hence the PutEntry.
        const bool stacked = (e.Select & ImageListEntry::kStacked) != 0;
        e.Select = static_cast<uint16_t>((e.Select & ~(ImageListEntry::kMarked | ImageListEntry::kStacked)) |
                                         (stacked ? ImageListEntry::kMarked : 0));
        list.PutEntry(p, e);
    }
    list.Is_Active = false;
    // The complement turns index 3 into -4 and 0 into -1, so even the first image is told apart,
    // and a second complement restores the index.
    list.Master_Index = ~list.Master_Index;
    doc_.View().ownParams.format = static_cast<uint16_t>(doc_.View().ownParams.format & ~0x10u);
    HandleCommand(CM_FITTOFRAME, 0, nullptr);
}

// Returns null when the choice is cancelled. The rows are collected anew on each round, so a
// repeated question shows the windows as they are then.
BitmapView* BitmapView::ChooseImageWindow(const std::string& caption, bool allowThis)
{
    for (;;) {
        std::vector<ImageWindowChoice::Row> rows;
        QWidget* root = client_ ? client_ : parentWidget();
        if (root)
            for (QWidget* w : root->findChildren<QWidget*>())
                if (auto* frame = dynamic_cast<BitmapFrame*>(w))
                    if (frame->ImageView())
                        rows.push_back({frame->WindowId(), FromQ(frame->windowTitle()), frame->ImageView()});
        // This window is preselected even when it is not allowed; choosing it then shows the error
        // and asks again.
        const int32_t preset = frame_ ? frame_->WindowId() : 0;
        BitmapView* chosen = ImageWindowChoice::Choose(this, caption, rows, preset);
        // A cancelled choice is null and differs from this, so it also leaves the loop here.
        if (chosen != this || allowThis)
            return chosen;
        ErrorBoxCaption(this, "Dieses Bildfenster kann nicht gewählt werden!", "Achtung:");
    }
}
