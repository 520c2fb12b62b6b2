// The build of a calibration master as a use case (see MasterSetup.h).
#include "imagedoc/MasterSetup.h"

#include "calib/MasterSet.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"

void HeadlessMasterQuestions::FileError(const std::string& fileName, const std::string& text)
{
    fileErrors.push_back(fileName + " :\n\n" + text);
}

// Zero takes a video from its first listed frame to its end. Being non-negative, it also never
// cancels the job.
int32_t HeadlessMasterQuestions::AskVideoFrames(bool)
{
    return 0;
}

// When a frame fails, the job has already moved past its file or entry before it returns
// StepPaused, so entering the loop again goes on with the next one instead of repeating the error.
bool HeadlessMasterQuestions::RunSumJob(MasterSumJob& job)
{
    job.Prepare();
    int r = RunJobLoop(job);
    while (r == StepPaused)
        r = RunJobLoop(job);
    return r == StepFinished;
}

// Refusing makes Build return false before Finish, so an unusable weight ends a run without a user
// instead of looping forever.
bool HeadlessMasterQuestions::AskWeightAgain(double&)
{
    return false;
}

void HeadlessMasterQuestions::ShowMessage(const BuildMessage& message)
{
    messages.push_back(message);
}

MasterSetup::MasterSetup(ImageDocument& doc, int kind, bool add, const DroppedFiles* files)
    : doc_(doc), creation_(doc, kind, add, files)
{
}

MasterParams MasterSetup::Preset() const
{
    MasterParams p;
    p.weight = creation_.ExistingWeight();
    p.decode.InitFrom(doc_.View().currentParams);
    return p;
}

bool MasterSetup::Build(const MasterParams& params, MasterSetupQuestions& questions)
{
    MasterCreation& build = creation_;
    const int kind = build.Kind();
    MasterFrame& dark = doc_.Masters().dark;
    bool onlySelected = false;
    if (kind == MasterKind::Flat) {
        const Arry* image = doc_.GetImageArray();
        const int32_t height = image ? int32_t(image->GetDimSize(1)) : 0;
        build.flat = params.flat;
        // The dialog's radio index is a display index and is converted with the image height, 0
        // without an image; a negative Pattern() leaves -1.
        build.flat.pattern = build.Pattern() >= 0 ? BayerDisplayIndex(params.flat.patternIndex, height) : -1;
        // Points into the document's own dark, no copy, so that master must stay in place until
        // the build is done.
        build.flat.dark = (params.options & 0x08) && dark.HasImage() ? &dark.image : nullptr;
        build.flat.darkByReader = build.flat.dark && (dark.flags & MasterFrame::kRawMark) &&
                                  (doc_.View().currentParams->rawFlags & MasterSet::kRawDark);
        onlySelected = params.options & 0x400;
    } else if (kind == MasterKind::Dark) {
        build.dark = params.dark;
        build.dark.levelDark = (params.options & 0x04) && dark.HasImage() ? &dark.image : nullptr;
        onlySelected = params.options & 0x02;
    } else {
        build.hot = params.hot;
        onlySelected = params.options & 0x01;
    }
    build.rawMaster = params.rawMaster;
    build.useSelection = onlySelected;
    build.Prepare();

    if (build.FromCurrentImage()) {
        if (!build.SumCurrentImage())
            return false;
    } else {
        std::unique_ptr<MasterSumJob> job = build.MakeSumJob(&questions);
        // Must be set before the job runs, as the job's reader opens the frames.
        if (build.SourceFlags() & 0x01)
            job->reader.raw = params.decode;
        // A job that finished without a single usable frame is treated like a cancelled one, so
        // Finish never sees an empty sum.
        if (!questions.RunSumJob(*job) || build.FrameCount() == 0)
            return false;
    }

    double weight = params.weight;
    // Asks until the weight fits the frames really summed, which is known only now; hot pixels
    // have no weight to check.
    while (kind != MasterKind::HotPixel && !build.WeightUsable(weight)) {
        if (!questions.AskWeightAgain(weight))
            return false;
    }
    build.Finish(weight, questions.Progress());
    for (const BuildMessage& m : build.Messages())
        questions.ShowMessage(m);
    return true;
}
