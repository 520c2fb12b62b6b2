// The image window's stack command: the options dialog and its validation,
// the set-up of the stack job (alignment stars, output geometry through the
// total-size job, frame list, accumulator, Bayer-drizzle check, description)
// and the hidden result window that runs it.
#include "imagewin/BitmapView.h"

#include <cstdio>
#include "base/OnUnwind.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/StackCommand.h"
#include "imagedoc/StackJob.h"
#include "imagedoc/StackPassDecisions.h"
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

ImageListEntry BitmapView::GetImageEntry() const
{
    if (!doc_.LocalImage().IsEmpty() || !doc_.imageList)
        return GetDefaultEntry();
    return doc_.imageList->GetMaster().value_or(GetDefaultEntry());
}

bool BitmapView::AskStackOptions(StackOptionsRecord& record, bool hasWeights)
{
    ImageList& list = *doc_.imageList;
    StackWindowState window;
    window.sectionActive = doc_.HasActiveSubField();
    window.rawDataImage = doc_.IsRawDataImage();
    window.hasWeights = hasWeights;
    window.dataFormat = doc_.EffectiveFormat();
    StackDialogValues values;
    PrepareStackDialog(list, doc_.ownParams, window, record, values);
    for (;;) {
        const int r = RunStackOptionsDialog(this, record, values, false);
        if (r == 0)
            return false;
        StoreStackDialog(record, values, list, doc_.ownParams);
        // The deviation histogram needs the plot windows: its answer only
        // keeps the values stored.
        if (r == 2)
            return false;
        const std::string messages = ValidateStackOptions(list, record, hasWeights);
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
    if (askOptions && !AskStackOptions(record, false))
        return;
    SetUpStack(std::move(image), record);
}

void BitmapView::SetUpStack(Arry&& image, const StackOptionsRecord& record)
{
    ImageList& list = *doc_.imageList;
    heldJob_ = std::make_unique<StackJob>(list, doc_.ownParams);
    StackJob& job = *heldJob_;
    // Frames not yet aligned are aligned as they are stacked, to the stars
    // of the master.
    if ((record.enable & record.checked & StackOptAutoAlign) && list.CountUnaligned() > 0) {
        if (!AutoMatchSetup(true, 0)) {
            heldJob_.reset();
            return;
        }
        job.masterStars = doc_.masterStars;
        job.alignSettings = doc_.matchSettings;
        job.alignSettings.imagesDone = 0;
    }
    if (record.enable & record.checked & StackOptShowFirst)
        job.flags |= StackJobShowFirstMean;
    if (record.enable & record.checked & StackOptStartImage)
        job.flags |= StackJobExternalStart;
    doc_.ResetMasterEntry();
    job.SetReference(GetImageEntry(), !doc_.LocalImage().IsEmpty());

    const int32_t w = static_cast<int32_t>(image.GetDimSize(0));
    const int32_t h = static_cast<int32_t>(image.GetDimSize(1));
    const uint32_t o = job.Options();
    StackGeometry geometry;
    StartStackGeometry(geometry, w, h, false);
    doc_.SetupCorrIter(job.calibration, -1);
    if (o & StackOptFullArea) {
        StartStackGeometry(geometry, w, h, (o & StackOptMasterTemplate) && !(o & StackOptCombineMaster));
        TotSizeProgressDialog dlg(this, geometry, job);
        if (dlg.Execute() != IDOK) {
            heldJob_.reset();
            return;
        }
        FinishStackGeometry(geometry, w, h);
    }
    job.BuildFrameList();
    const double s = StackScaleFactor(list.StackScaling);
    int32_t dx = 0, dy = 0;
    SizeStackAccumulator(job, geometry, w, h, doc_.GetActiveSubField() ? doc_.GetActiveSubField() : list.Sections[0],
                         s, dx, dy);
    // The list's sections 0 and 1 follow the result's origin and scale.
    for (auto& section : job.frames.Sections)
        ShiftScaleSection(section, dx, dy, s);
    const uint16_t format = GetImageDataFormat(doc_.ownParams, job.reference.Format);
    if ((format & 0x10) && (o & StackOptBayerDrizzle) && s > 0.51) {
        bool reduced = false;
        job.accumulator.colourMode = BayerDrizzleNeedsColour(job, s, reduced);
        if (reduced)
            MessageBoxPadded(this, kBayerDrizzleReduced, kBayerDrizzleCaption, MB_OK | MB_ICONINFORMATION);
    }
    job.description = "\r\n";
    if (const SubFieldRange* section = (o & StackOptCurrentSection) ? doc_.GetActiveSubField() : nullptr) {
        char text[96];
        std::snprintf(text, sizeof text, "Sub(%u,%u  %ux%u)", section[0].start, section[1].start, section[0].count,
                      section[1].count);
        job.description += text;
    }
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
