// The stack command as a use case (see StackSetup.h).
#include "imagedoc/StackSetup.h"

#include <cstdio>

#include "image/ImageDataFormat.h"
#include "imagedoc/AlignSetup.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/StackJob.h"
#include "imagedoc/StackResultText.h"
#include "imagedoc/TotSizeJob.h"
#include "stack/ImageList.h"
#include "stack/StackOptions.h"

bool HeadlessStackQuestions::SetUpAlignment(ImageDocument& doc)
{
    // Fewer stars than the matching needs counts as a refusal, and MakeJob then returns null.
    return DetectMasterStars(doc, nullptr, nullptr, false, 0) >= doc.Alignment().matchSettings.minStars;
}

bool HeadlessStackQuestions::RunTotalSize(StackGeometry& geometry, StackJob& job)
{
    // total is local and holds a pointer into job's calibration, which is sound because job
    // outlives it here. The map is set before Prepare so that it is in place when the run starts.
    TotSizeJob total(*job.list, geometry);
    SetUpTotalSize(total, job);
    total.Prepare();
    return RunJobLoop(total) == StepFinished;
}

void HeadlessStackQuestions::Inform(const std::string& text, const std::string& caption)
{
    // Messages accumulate, one line each, until the owner clears the string.
    informed += caption + " " + text + "\n";
}

bool ListCanBeStacked(const ImageDocument& doc)
{
    return doc.GetImageArray() && doc.List().CountWithoutMaster() >= 1;
}

void PrepareStackParams(ImageDocument& doc, StackParams& params)
{
    StackWindowState window;
    window.sectionActive = doc.Sections().HasActiveSubField();
    window.rawDataImage = doc.IsRawDataImage();
    window.dataFormat = doc.EffectiveFormat();
    PrepareStackDialog(doc.List(), doc.View().ownParams, window, params.record, params.values);
}

ImageListEntry StackReferenceEntry(const ImageDocument& doc)
{
    if (!doc.LocalImage().IsEmpty())
        return GetDefaultEntry();
    return doc.List().GetMaster().value_or(GetDefaultEntry());
}

void SetUpTotalSize(TotSizeJob& total, const StackJob& job)
{
    // Only the address is stored: the job must outlive total, and its bad-pixel copy must stay
    // unchanged while total runs.
    if (!job.calibration.badPixelCopy.IsEmpty())
        total.badPixelMap = &job.calibration.badPixelCopy;
}

std::string ApplyStackParams(ImageDocument& doc, const StackParams& params, bool hasWeights)
{
    ImageList& list = doc.List();
    // Storing comes before validation, so a returned message does not undo the stored answers.
    // MakeJob reads StackScaling from the list and not from params, which is why the answers have
    // to be stored first.
    StoreStackDialog(params.record, params.values, list, doc.View().ownParams);
    return ValidateStackOptions(list, params.record, hasWeights);
}

std::unique_ptr<StackJob> StackSetup::MakeJob(const Arry& image, const StackParams& params)
{
    ImageList& list = doc_.List();
    auto made = std::make_unique<StackJob>(list, doc_.View().ownParams);
    StackJob& job = *made;
    const uint32_t bits = params.Bits();
    // Frames not yet aligned are aligned as they are stacked, to the stars
    // of the master.
    if ((bits & StackOptAutoAlign) && list.CountUnaligned() > 0) {
        if (!questions_.SetUpAlignment(doc_))
            return nullptr;
        // The job works with its own stars and settings, and its count of aligned images starts at
        // zero for this stack.
        job.masterStars = doc_.Alignment().masterStars;
        job.alignSettings = doc_.Alignment().matchSettings;
        job.alignSettings.imagesDone = 0;
    }
    if (bits & StackOptShowFirst)
        job.flags |= StackJobShowFirstMean;
    // The flag only records the wish; StartStack acts on it for deviation clipping when a
    // takeExternalMean callback is supplied.
    if (bits & StackOptStartImage)
        job.flags |= StackJobExternalStart;
    // Must precede SetReference, because StackReferenceEntry reads the master entry that is reset
    // here.
    ResetMasterEntry(doc_);
    job.SetReference(StackReferenceEntry(doc_), !doc_.LocalImage().IsEmpty());

    const int32_t w = static_cast<int32_t>(image.GetDimSize(0));
    const int32_t h = static_cast<int32_t>(image.GetDimSize(1));
    const uint32_t o = job.Options();
    StackGeometry geometry;
    StartStackGeometry(geometry, w, h, false);
    // The calibration has to be set up before RunTotalSize, which takes the bad pixels from it.
    doc_.SetupCorrIter(job.calibration, -1);
    if (o & StackOptFullArea) {
        // The geometry starts over for the full area. The last argument is true only when the
        // master serves as template without being combined into the result.
        StartStackGeometry(geometry, w, h, (o & StackOptMasterTemplate) && !(o & StackOptCombineMaster));
        if (!questions_.RunTotalSize(geometry, job))
            return nullptr;
        FinishStackGeometry(geometry, w, h);
    }
    job.BuildFrameList();
    const double s = StackScaleFactor(list.StackScaling);
    // SizeStackAccumulator fills in the shift, which the section loop below then applies together
    // with the scale.
    int32_t dx = 0, dy = 0;
    const SubFieldRange* active = doc_.Sections().GetActiveSubField();
    SizeStackAccumulator(job, geometry, w, h, active ? active : list.Sections[0], s, dx, dy);
    // The list's sections 0 and 1 follow the result's origin and scale.
    for (auto& section : job.frames.Sections)
        ShiftScaleSection(section, dx, dy, s);
    const uint16_t format = GetImageDataFormat(doc_.View().ownParams, job.reference.Format);
    // The limit lies just above one half, so a scale of 0.5 stays out of the drizzle decision
    // while 1 takes part.
    if ((format & 0x10) && (o & StackOptBayerDrizzle) && s > 0.51) {
        bool reduced = false;
        job.accumulator.colourMode = BayerDrizzleNeedsColour(job, s, reduced);
        if (reduced)
            questions_.Inform(kBayerDrizzleReduced, kBayerDrizzleCaption);
    }
    // The leading line break puts this part on its own line when AppendStackText appends it after
    // the time and gain.
    job.description = "\r\n";
    if (const SubFieldRange* section = (o & StackOptCurrentSection) ? active : nullptr) {
        // Large enough: four 32-bit numbers of ten digits plus nine fixed characters make 49. A
        // section at 100,50 of 640 by 480 gives "Sub(100,50  640x480)".
        char text[96];
        std::snprintf(text, sizeof text, "Sub(%u,%u  %ux%u)", section[0].start, section[1].start, section[0].count,
                      section[1].count);
        job.description += text;
    }
    return made;
}

bool StartStack(StackJob& job, const StackStart& start)
{
    // A plain pointer is kept, so the decision object must live as long as the job runs.
    job.passEnds = start.passEnds;
    const ImageList& list = *job.list;
    const uint32_t options = job.Options();
    if (options & StackOptSigmaClip) {
        job.combine.Begin(2, job.accumulator);
        // Kappa is stored in hundredths: 250 means 2.5.
        job.combine.SetKappa(list.SigmaKappa / 100.0f);
    }
    bool external = false;
    if (options & StackOptVarianceClip) {
        job.combine.Begin(0, job.accumulator);
        // The limits are stored in hundredths of a percent, the lower one without its sign: 500
        // and 300 become +0.05 and -0.03.
        job.combine.SetDeviationLimits(list.VarianceClipHigh / 10000.0, -(list.VarianceClipLow / 10000.0));
        if ((job.flags & StackJobExternalStart) && start.takeExternalMean) {
            // The mean goes into job.combine, so Begin must already have run. On false neither
            // PrepareMaster nor Prepare is called, and the job must not be run.
            if (!start.takeExternalMean(job))
                return false;
            external = true;
        }
    }
    // An empty image stands in for a missing master; being static, it remains valid after the
    // return.
    static const Arry kNoMaster;
    job.PrepareMaster(start.master ? *start.master : kNoMaster, external);
    // With prepare false, the caller has to call Prepare itself before the first step.
    if (start.prepare)
        job.Prepare();
    return true;
}

bool StartStack(StackJob& job, const Arry& master, StackPassEnds& ends)
{
    StackStart start;
    start.master = &master;
    start.passEnds = &ends;
    // No takeExternalMean is set, so the only path that returns false cannot be taken here.
    return StartStack(job, start);
}
