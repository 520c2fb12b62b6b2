// The pass ends of a stack (see StackPassDecisions.h). Answers: PassAgain
// starts another pass, PassDiscard gives the stack up, PassFinish ends the
// job so that the result window finishes it.
#include "imagedoc/StackPassDecisions.h"

#include "calib/WideFrameAccumulator.h"
#include "image/PixelFixList.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/StackCommand.h"
#include "imagedoc/StackResultText.h"
#include "stack/StackMix.h"
#include "stack/StackOptions.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <new>

namespace {

// The text is cut at 255 characters by the fixed buffer. Nothing ties values to format, so each
// caller must pass exactly the types its placeholders name, hence the casts to int at the calls
// with %d.
template <class... T>
std::string DecisionText(const char* format, T... values)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

// Combine types of StackCombineSettings: 2 sigma clipping, below that the
// limits on the deviation from the mean.
constexpr int kSigmaMode = 2;

// The master image added into target through the reference entry, as the
// job adds it at the start of a pass.
void StartWithImage(StackJob& job, StackAccumulator& target, const Arry& image)
{
    // AdoptImage must run first: it puts the image into the reader that job.Frame() then returns,
    // and e belongs to that image only.
    const ImageListEntry e = job.AdoptImage(image);
    target.AddFrame(job.Frame(), e, nullptr, 0, nullptr);
    // Resets the reader's error, so that one left by adding the master is not taken for a frame's
    // error later.
    job.Frame().SetError(nullptr);
}

} // namespace

// Rethrows the exception to sort it by type. bad_alloc must be caught before std::exception, its
// base class. An exception with an empty message, or one not derived from std::exception, gets the
// memory text too. error must not be null, as rethrow_exception requires.
std::string StackFailureText(std::exception_ptr error)
{
    std::string text = kStackAbortedText;
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return text + kStackNoMemoryText;
    } catch (const std::exception& e) {
        return text + (*e.what() ? e.what() : kStackNoMemoryText);
    } catch (...) {
    }
    return text + kStackNoMemoryText;
}

// Shared by all objects of the class, so the answers of one stack are the presets of the next. A
// negative threshold means not chosen yet; SigmaLoop then fills it from the list.
SigmaExportSettings StackPassDecisions::sigmaSettings;

StackPassDecisions::StackPassDecisions(StackResultHost& host, ImageDocument& doc) : host_(host), doc_(doc) {}

void StackPassDecisions::FileError(const std::string& fileName, const std::string& text)
{
    host_.FileError(fileName, text);
}

bool StackPassDecisions::AskConstantWeight(const std::string& fileName, int32_t& weight)
{
    return host_.AskConstantWeight(fileName, weight);
}

void StackPassDecisions::FrameAligned(const ImageListEntry& entry, const std::string& fileName)
{
    host_.FrameAligned(entry, fileName);
}

int StackPassDecisions::PassDone(StackJob& job)
{
    return PassEnd(job, false);
}

// Called for a pass that was broken off: its sums are incomplete, so the spread clipping falls
// back on the mean kept by KeepMean.
int StackPassDecisions::PassSkipped(StackJob& job)
{
    return PassEnd(job, true);
}

std::string StackPassDecisions::StackText(StackJob& job) const
{
    std::string text;
    AppendStackText(doc_, text, job);
    const char* d = job.combine.description.Text();
    return d ? text + d : text;
}

// Chooses by passIndex and type. Negative means no clipping, so one pass is enough. Pass 0 yields
// the mean and spread that later passes clip against, and always asks for another pass. After that
// sigma clipping is done, while spread clipping goes on until SpreadLoop ends it.
int StackPassDecisions::PassEnd(StackJob& job, bool skipped)
{
    StackCombineSettings& c = job.combine;
    if (c.passIndex < 0)
        return PassFinish;
    if (job.phase != 0) {
        host_.ErrorBox(kImageErrorCaption, kMixedClippingText);
        return PassFinish;
    }
    if (c.passIndex == 0) {
        c.Finish();
        if (c.type == kSigmaMode) {
            SigmaLoop(job);
        } else {
            // The mean is kept even when it is not shown: if the next pass is skipped, it is the
            // only complete result.
            if (job.flags & StackJobShowFirstMean)
                ShowMean(job, false);
            KeepMean(job);
        }
        // Moves on only after the dialogs and exports above, which work on the pass just finished.
        c.NextPass();
        return PassAgain;
    }
    if (c.type == kSigmaMode) {
        c.Describe();
        return PassFinish;
    }
    // A skipped pass must not be finished, since its sums lack frames.
    if (!skipped) {
        c.Describe();
        c.Finish();
    }
    return SpreadLoop(job, skipped);
}

// The text is stored together with the mean, because by the time a skipped pass shows it,
// StackText would describe a later state of the job.
void StackPassDecisions::KeepMean(StackJob& job)
{
    keptText_ = StackText(job);
    keptMean_ = Arry();
    job.combine.ExportMean(keptMean_, job.list->ZeroOffset, job.list->NormalGain);
}

void StackPassDecisions::ShowMean(StackJob& job, bool skipped)
{
    if (!skipped) {
        Arry mean;
        job.combine.ExportMean(mean, job.list->ZeroOffset, job.list->NormalGain);
        host_.ShowIntermediate(StackText(job), std::move(mean), *job.list);
    } else if (!keptMean_.IsEmpty()) {
        // The rest of this pass was skipped: its sums are incomplete, the
        // last complete pass's mean is the result.
        Arry mean;
        // Shows a copy, as the host takes the image by move and keptMean_ may be needed again
        // after another skipped pass.
        mean.Assign(keptMean_, 0);
        host_.ShowIntermediate(keptText_, std::move(mean), *job.list);
    }
}

// Asks for the limits until an answer ends the pass: 0 gives up, 2 shows the mean and asks again,
// others accept the limits. The list holds them as hundredths of the dialog's values, the lower
// one without its sign: 250 and 300 appear as 2.5 and -3.0.
int StackPassDecisions::SpreadLoop(StackJob& job, bool skipped)
{
    ImageList& list = *job.list;
    SpreadClipValues v;
    v.upper = list.VarianceClipHigh / 100.0;
    v.lower = list.VarianceClipLow / -100.0;
    // Becomes 1 once this pass's mean has been shown, so that the end of the loop does not show it
    // a second time.
    int show = (job.flags & StackJobShowEachPass) ? 1 : 0;
    if (show == 1)
        ShowMean(job, skipped);
    for (;;) {
        v.flags = job.flags & StackJobSpreadAnswers;
        const int r = host_.AskSpreadClipping(skipped, v);
        if (r == 0)
            return PassDiscard;
        // Only the two answer bits are replaced: flags 7 with the answer 2 become 6, keeping
        // StackJobShowFirstMean.
        job.flags = (job.flags & ~StackJobSpreadAnswers) | (v.flags & StackJobSpreadAnswers);
        if (r == 2 && !skipped) {
            show = 1;
            ShowMean(job, skipped);
            continue;
        }
        // Adding 0.499 before trunc rounds to the nearest step, so 2.5 is stored as 250 even if
        // the product falls slightly short. The clipping gets fractions: 250 becomes 0.025, a
        // lower 300 becomes -0.03.
        list.VarianceClipHigh = static_cast<int16_t>(std::trunc(v.upper * 100.0 + 0.499));
        list.VarianceClipLow = static_cast<uint16_t>(std::trunc(0.499 - v.lower * 100.0));
        if (job.flags & StackJobIterate) {
            job.combine.SetDeviationLimits(list.VarianceClipHigh / 10000.0, -list.VarianceClipLow / 10000.0);
            if (!skipped)
                KeepMean(job);
            job.combine.NextPass();
            return PassAgain;
        }
        if (show == 0)
            ShowMean(job, skipped);
        // No further pass is wanted and the mean already went to the host as an intermediate
        // image, so the job itself has nothing left to install.
        return PassDiscard;
    }
}

// Repeats the export dialog so that several thresholds or images can be tried on the same sums. It
// ends when the dialog is cancelled or neither interpolation nor the sigma image is chosen; either
// way PassEnd goes on to the clipping pass.
void StackPassDecisions::SigmaLoop(StackJob& job)
{
    SigmaExportSettings& s = sigmaSettings;
    // SigmaKappa counts hundredths: 300 gives 3.0, and 0 gives the smallest preset, 0.01.
    if (s.threshold < 0.0)
        s.threshold = std::max(0.01, job.list->SigmaKappa / 100.0);
    while (host_.AskSigmaExport(s)) {
        if (s.interpolate) {
            if (!Interpolate(job))
                continue;
            if (!s.showSigma)
                continue;
        } else if (!s.showSigma) {
            return;
        }
        ShowSpread(job);
    }
}

// Marks the colour values whose spread exceeds the threshold, has the count confirmed, then
// repairs them in an exported mean; the job's sums stay as they are. Returns false only when the
// question is declined, which brings the dialog back for another threshold.
bool StackPassDecisions::Interpolate(StackJob& job)
{
    const SigmaExportSettings& s = sigmaSettings;
    PixelFixList marked;
    const uint32_t count =
        job.combine.FindSpreadPixels(marked, s.threshold, s.relativeCriterion != 0, s.brightLimit * 256.0, false);
    // Three colour values a pixel, multiplied in 64 bits: 6000 by 4000 pixels give 72000000.
    // Larger totals are capped at INT32_MAX for the %d below.
    const uint64_t total = uint64_t(job.accumulator.Width()) * job.accumulator.Height() * 3;
    const std::string question =
        DecisionText("Mit dem Interpolationsgrenzwert werden %d", int(count)) +
        DecisionText(" von %d Farbwerten interpoliert!\r\nGrenzwert ok?", int(std::min<uint64_t>(total, INT32_MAX)));
    if (!host_.AskYesNo(kPixelInterpolationCaption, question))
        return false;
    std::string text;
    AppendStackText(doc_, text, job);
    text += "Interpolation Sigma";
    text += s.relativeCriterion ? DecisionText("/Mittel (%.2f", std::fabs(s.threshold)) : DecisionText(" (%.0f", s.threshold);
    if (s.brightLimit < 255.99)
        text += DecisionText(" I<%.2f", s.brightLimit);
    text += DecisionText(": %d) ", int(count));
    Arry mean;
    job.combine.ExportMean(mean, 0, 1.0);
    if (!mean.IsEmpty()) {
        const std::unique_ptr<ProgressInfo> progress = host_.OpenProgress(kSigmaInterpolationProgress);
        if (marked.InterpolateRGB16(mean, kFixRepeat, progress.get()) > 0)
            host_.InfoBox(kPixelInterpolationCaption, kNotAllPixelsFixed);
    }
    host_.ShowIntermediate(text, std::move(mean), *job.list);
    return true;
}

void StackPassDecisions::ShowSpread(StackJob& job)
{
    const SigmaExportSettings& s = sigmaSettings;
    std::string text = s.relativeExport ? "Sigma/Mean " : "Sigma ";
    text += s.scale == 1.0 ? std::string("{\n\r") : DecisionText("* %.3g {\n\r", s.scale);
    AppendStackText(doc_, text, job);
    text += "\n\r}";
    Arry spread;
    job.combine.ExportSpread(spread, s.relativeExport != 0, s.scale);
    host_.ShowIntermediate(text, std::move(spread), *job.list);
}

// Only code 1 tries to deliver a result. Other codes, a declined or failed FinishStack and an
// exception all end in Discard, so the host always hears of the end.
int StackPassDecisions::Finish(StackJob& job, int code)
{
    if (code == 1) {
        try {
            if (FinishStack(job) == FinishDone)
                return FinishDone;
        } catch (...) {
            host_.ErrorBox(kImageErrorCaption, StackFailureText(std::current_exception()));
        }
    }
    host_.Discard();
    return FinishDiscarded;
}

// Mixes the kept master into the finished sums, in place. Returns false when the dialog is
// cancelled, and FinishStack then discards the stack.
bool StackPassDecisions::CombineWithMaster(StackJob& job)
{
    ImageList& list = *job.list;
    StackAccumulator& stack = job.accumulator;
    const bool weighted = job.weightMode == -1 ? (job.Options() & StackOptAlphaWeights) != 0 : job.weightMode != 0;
    if (weighted)
        stack.ScaleWeights(1.0);
    stack.Normalize(list.ZeroOffset, list.NormalGain);
    // Copying the stack gives the master sums of the same layout; Clear then empties them for the
    // single image.
    StackAccumulator master(stack);
    master.Clear(false);
    // The weights were scaled above. With mode 0 FinishStack no longer sees a weighted stack and
    // does not scale them again.
    job.weightMode = 0;
    StartWithImage(job, master, job.masterCopy);
    master.Normalize(0, list.NormalGain);

    // The list keeps the limits in 1/256 steps: 512 appears as 2.0 and is stored back as 512.
    MixDialogValues v;
    v.low = list.MixLimitLow / 256.0;
    v.high = list.MixLimitHigh / 256.0;
    v.weight = list.MixWeight;
    v.testImage = false;
    for (;;) {
        const int r = host_.AskMixLimits(v);
        if (r == 0)
            return false;
        list.MixLimitLow = StoreFixedPoint(v.low, 256);
        list.MixLimitHigh = StoreFixedPoint(v.high, 256);
        // Answer 2 estimates the weight from both sums within the limits just entered and returns
        // to the dialog with it; nothing is mixed yet.
        if (r == 2) {
            v.weight = EstimateMixRatio(master, stack, list.MixLimitLow, list.MixLimitHigh);
            continue;
        }
        if (list.MixLimitLow >= list.MixLimitHigh) {
            host_.ErrorBox(kImageErrorCaption, kMixLimitsOrderText);
            continue;
        }
        list.MixWeight = v.weight;
        MixAccumulators(stack, master, MixLimits{list.MixLimitLow, list.MixLimitHigh, v.weight}, v.testImage);
        host_.KeepMixValues(list);
        return true;
    }
}

int StackPassDecisions::FinishStack(StackJob& job)
{
    const uint32_t o = job.Options();
    // With a master in use one frame is enough, otherwise two. The count matters only if the
    // reader holds an error: a stack broken off after one frame is discarded, after two it is
    // still delivered.
    const uint32_t needed = (o & (StackOptMasterTemplate | StackOptCombineMaster)) ? 1 : 2;
    const char* error = job.Frame().ErrorText();
    if (error && *error && job.accumulator.frameCount < needed)
        return FinishDiscarded;
    if ((o & StackOptCombineMaster) && !job.masterCopy.IsEmpty() && !CombineWithMaster(job))
        return FinishDiscarded;
    const std::string text = StackText(job);
    const int balance = job.accumulator.PhaseBalance();
    const bool weighted = job.weightMode == -1 ? (o & StackOptAlphaWeights) != 0 : job.weightMode != 0;
    if (weighted)
        job.accumulator.ScaleWeights(1.0);
    const ImageList& list = *job.list;
    if (o & StackOptExportSum)
        host_.ExportStack(job.accumulator, list.ZeroOffset, list.NormalGain, text);
    Arry result;
    job.accumulator.GetResult(list.ZeroOffset, list.NormalGain, result);
    // A stack without pixels leaves no window to show.
    if (result.IsEmpty()) {
        host_.ErrorBox(kImageErrorCaption, kEmptyStackImageText);
        return FinishDiscarded;
    }
    host_.InstallResult(text, std::move(result), list);
    // Frames drizzled at few Bayer phases leave colours of some phases thin;
    // the frames that went through the colour sums were interpolated.
    if (balance >= 1 && balance <= 49) {
        const WideFrameAccumulator* colour = job.accumulator.Colour();
        // Colour() may be null, then all frames count as drizzled. With 10 frames, 4 of them in
        // the colour sums, the message names 6.
        const uint32_t shifted = job.accumulator.frameCount - (colour ? colour->frameCount : 0);
        host_.InfoBox(kDrizzleQualityCaption,
                      DecisionText(kDrizzleQualityText, static_cast<int>(shifted), balance));
    }
    return FinishDone;
}
