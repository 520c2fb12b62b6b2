// The image window's view: set-up, closing, settings, title and the document's
// notices (see BitmapView.h). Painting, zoom and scrolling are in
// BitmapViewDisplay.cpp.
#include "imagewin/BitmapView.h"
#include "imagewin/DataSetController.h"

#include <algorithm>
#include <cstdlib>

#include <QCloseEvent>
#include <QScrollBar>

#include "image/ImageDataFormat.h"
#include "image/RawOddCompatibility.h"
#include "imagedoc/StackJob.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/StackWindowEnds.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/StackRun.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/LoadFileRequest.h"
#include "imagewin/HistoMessages.h"
#include "shell/PrivateMessages.h"
#include "ui/DialogMessages.h"
#include "shell/WindowFactory.h"
#include "stack/ImageList.h"

// Holds an image document together with its window: it opens the first content, answers which menu
// items apply, and handles closing, settings and title. The constructor only stores the file name
// or data set index; SetupWindow reads the settings and then opens one of them. Redraw requests
// gather in recomputeLevel_ until the next paint. Messages from other windows arrive in
// HandleMessage, which passes them to the controllers or to the view's own handlers. Several
// methods allow for a missing frame, since the frame attaches itself after the view is built.
BitmapView::BitmapView(QWidget* client, int32_t dataSetIndex, const std::string& fileName)
    : PWindow(this), client_(client), questions_(this), listFrames_(this), doc_(questions_, this),
      dataSetIndex_(dataSetIndex), pendingFile_(fileName)
{
    // The document gets only the address, so listFrames_ has to stay alive while the document uses
    // it.
    doc_.SetListFrames(&listFrames_);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // With tracking on, Qt reports mouse moves even while no button is pressed.
    viewport()->setMouseTracking(true);
}

BitmapView::~BitmapView() = default;

BitmapFrame* BitmapView::NewImageWindow(int32_t dataSet, const char* fileName, bool hidden)
{
    WindowOpenRequest request;
    request.newWindow = true;
    request.file = fileName ? fileName : "";
    request.dataSet = dataSet;
    request.hidden = hidden;
    // The result is null when the factory makes no window or one that is not a BitmapFrame, so
    // callers have to check it.
    return dynamic_cast<BitmapFrame*>(TheWindowFactory().Create(WK_IMAGE, client_, request));
}

void BitmapView::SetupWindow()
{
    {
        // The inner block closes the profile section before an image is opened.
        ProfileSection section(GetProductKey(), kBmpViewSection);
        settings_.Read(section, !pendingFile_.empty());
    }
    // Set before OpenImage, so that the setting is already in force for the first file.
    SetRawOddCompatibility(settings_.libRawOdd);
    if (!pendingFile_.empty()) {
        const std::string name = std::move(pendingFile_);
        // A moved-from string has no guaranteed content; clearing it makes sure that a later
        // set-up does not open the file again.
        pendingFile_.clear();
        // A file name wins over a data set index; with neither, the window stays empty and only
        // gets its title.
        OpenImage(name);
    } else if (dataSetIndex_ >= 0) {
        // A set's values carry no format of their own: the kind is guessed.
        if (DataSetCommandsOf(*this).ChooseDataSetToShow(dataSetIndex_) && DetectImageFormat())
            Redraw(true);
    }
    UpdateTitle();
}

// Collects a fresh snapshot for the menu rules at each call, so nothing has to be kept up to date
// when the document changes.
ItemState BitmapView::RuleState() const
{
    ItemState s;
    s.displayImage = doc_.Display().viewDib != nullptr;
    s.format = doc_.EffectiveFormat();
    const Arry* image = doc_.GetImageArray();
    // Without an image the height is 0.
    s.imageHeight = image ? static_cast<int32_t>(image->GetDimSize(1)) : 0;
    s.weights = controllers_.saver.HasWeights();
    s.section = doc_.Sections().HasActiveSubField();
    s.anySection = doc_.Sections().ActiveNumber() >= 0;
    s.listEntries = doc_.List().Count();
    s.listActive = doc_.List().Is_Active;
    s.viewFlags = viewFlags_;
    s.pixelInfo = settings_.pixelInfo;
    const MasterSet& m = doc_.Masters();
    s.dark = m.dark.HasImage();
    s.flat = m.flat.HasImage();
    s.bias = m.bias.HasImage();
    s.badPix = m.badPixels.HasImage();
    s.darkFlags = m.dark.flags;
    s.flatFlags = m.flat.flags;
    s.biasFlags = m.bias.flags;
    s.badPixFlags = m.badPixels.flags;
    s.correctionFlags = doc_.View().ownParams.correctionFlags;
    s.distortionTemplate = doc_.Distortion().Has();
    s.curve = doc_.View().ownParams.HasCurve();
    s.regions = !doc_.Sections().Regions().IsEmpty();
    for (int n = 0; n < 3; ++n)
        s.sectionRestricts[n] = doc_.Sections().Get(n) != nullptr;
    s.canChangeDataKind = CanChangeDataKind();
    s.rawOdd = settings_.libRawOdd != 0;
    return s;
}

void BitmapView::ApplyItemRule(ItemRule rule, CommandEnabler& ce, int arg) const
{
    const ItemAnswer a = ApplyRule(rule, RuleState(), arg);
    ce.Enable(a.enabled);
    // A negative value means the rule has no say about the check mark, which then stays as it is;
    // an empty text likewise keeps the item's caption.
    if (a.checked >= 0)
        ce.SetCheck(a.checked != 0);
    if (!a.text.empty())
        ce.SetText(a.text);
}

bool BitmapView::DetectImageFormat()
{
    const Arry* image = doc_.GetImageArray();
    const int kind = image ? GuessImageDataFormat(*image) : -1;
    // No image or no recognised kind leaves the format as it was.
    if (kind < 0)
        return false;
    // Only the low three bits hold the kind, the others are kept: format 10 with kind 3 gives 8 |
    // 3 = 11. A kind above 7 would spill into the other bits.
    doc_.View().ownParams.format = static_cast<uint16_t>((doc_.View().ownParams.format & ~7u) | static_cast<unsigned>(kind));
    return true;
}

bool BitmapView::CanClose()
{
    return AskSave("Bildbearbeitung speichern?");
}

bool BitmapView::AskSave(const char* question)
{
    // StateRequest(-1) only asks for the modified state, while 1 sets it. An unmodified or
    // frameless view may close without a question.
    if (!frame_ || !frame_->StateRequest(-1))
        return true;
    const int answer = AppPrompts().MessageBox(this, question, FromQ(frame_->windowTitle()),
                                               MB_YESNOCANCEL | MB_ICONQUESTION);
    // When saving fails or is given up, the result is false and the window stays open with its
    // data.
    if (answer == IDYES)
        return frame_->SaveProcessing();
    // No allows the closing without saving; cancelling refuses it.
    return answer == IDNO;
}

void BitmapView::SaveSettings(uint32_t what)
{
    ProfileSection section(GetProductKey(), kBmpViewSection);
    settings_.Write(section, what);
}

void BitmapView::UpdateTitle()
{
    // The number is the window id counted from the image windows' base, or 0 without a frame.
    const int number = frame_ ? frame_->WindowId() - kImageWindowIdBase : 0;
    if (frame_)
        frame_->setWindowTitle(ToQ(doc_.Browser().shownEntry >= 0 && !doc_.Browser().previewCaption.empty()
                                       ? doc_.Browser().previewCaption
                                       : doc_.BuildTitle(number, zoom_, viewFlags_, controllers_.capture.Shown())));
}

void BitmapView::Redraw(bool full)
{
    // The level only rises here: a light request after a full one gives max(2, 1) = 2, so the
    // pending full recompute is not lost.
    recomputeLevel_ = std::max(recomputeLevel_, full ? 2 : 1);
    if (full)
        UpdateTitle();
    // update() only schedules the paint, and Qt merges several requests into one.
    viewport()->update();
}

void BitmapView::RedrawRequested(int level)
{
    // Takes the level as given and, unlike Redraw, does not renew the title.
    recomputeLevel_ = std::max(recomputeLevel_, level);
    viewport()->update();
}

void BitmapView::FrameModified()
{
    MarkFrameModified();
}

void BitmapView::MarkFrameModified()
{
    if (frame_)
        frame_->StateRequest(1);
}

void BitmapView::closeEvent(QCloseEvent* event)
{
    // A forced close skips the question but still writes the settings below.
    const bool forced = frame_ && (frame_->State() & CHILD_FORCED_CLOSE);
    if (!forced && !CanClose()) {
        // Ignoring the event keeps the window open, and the settings are not written.
        event->ignore();
        return;
    }
    SaveSettings(BMPSET_ALL);
    event->accept();
}

intptr_t BitmapView::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == UM_HISTOREGISTER) {
        histoDialog_ = MessagePayload<QWidget>(lParam);
        return 0;
    }
    if (msg == UM_LOADFILE) {
        const LoadFileRequest* request = MessagePayload<const LoadFileRequest>(lParam);
        // A message without a request is answered with 0 and loads nothing.
        return request ? controllers_.processing.OnLoadFile(static_cast<int>(wParam), *request) : 0;
    }
    if (msg == UM_OPENRECENT)
        return OnOpenRecent(wParam);
    if (msg == UM_STACKPASSDONE)
        return OnStackPassDone(static_cast<intptr_t>(wParam), lParam);
    if (msg == UM_ALIGNIMAGE)
        return EvAlignImage(static_cast<int>(wParam), lParam);
    if (msg == UM_ALIGNRESULT)
        return EvAlignResult(static_cast<int>(wParam), lParam);
    if (msg == UM_DATANOTIFY)
        return DataSetCommandsOf(*this).OnDataNotify(wParam, lParam);
    if (msg == UM_DROPSETS)
        return DataSetCommandsOf(*this).OnDropSets(wParam, lParam);
    // Messages not taken above go on to the base class.
    return PWindow::HandleMessage(msg, wParam, lParam);
}
