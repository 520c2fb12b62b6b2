// The pipeline run (see PipelineRun.h): what the stack command does with
// sigma clipping at scale 1 and bilinear interpolation, the pass ends
// answered as the stand-in does (one clipping pass), and questions answered
// without a user (No, keep, abort), each reported on stderr.
#include "bench/pipeline/PipelineRun.h"

#include "bench/BenchMemory.h"

#include <fcntl.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>
#include <iostream>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "bench/pipeline/PipelineFrames.h"
#include "image/FitsWriter.h"
#include "image/ImageViewParams.h"
#include "imagedoc/AlignJob.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/JobQuestions.h"
#include "imagedoc/StackJob.h"
#include "stack/ImageList.h"
#include "stack/ImageListFile.h"
#include "stack/StackOptions.h"

namespace {

double Now()
{
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point start = Clock::now();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class HeadlessQuestions : public ImageQuestions, public ImageListFileQuestions, public JobQuestions {
public:
    Answer Ask(const std::string& text, const std::string& caption, Buttons) override
    {
        std::cerr << caption << " " << text << " -> No\n";
        return No;
    }
    void Inform(const std::string& text, const std::string& caption) override
    {
        std::cerr << caption << " " << text << "\n";
    }
    void Error(const std::string& text, const std::string& caption) override
    {
        std::cerr << caption << " " << text << "\n";
        lastError = text;
    }
    WarningChoice AskReaderWarning(const std::string& title, const std::string& warning) override
    {
        std::cerr << title << ": " << warning << " -> keep\n";
        return KeepImage;
    }
    bool AskInteger(const std::string& caption, const std::string& text, int32_t&, int32_t, int32_t) override
    {
        std::cerr << caption << " " << text << " -> cancel\n";
        return false;
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override
    {
        std::cerr << caption << " " << text << " -> No\n";
        return false;
    }
    void Notify(const std::string& text, const std::string& caption) override
    {
        std::cerr << caption << " " << text << "\n";
    }
    ReadChoice AskReadError(const std::string& text, const std::string& caption) override
    {
        std::cerr << caption << " " << text << " -> abort\n";
        lastError = text;
        return ReadAbort;
    }

    std::string lastError;
};

// The stand-in's pass ends, with the time of each.
class TimedPassEnds : public PlainPassEnds {
public:
    int PassDone(StackJob& job) override
    {
        const int answer = PlainPassEnds::PassDone(job);
        ends.push_back(Now());
        return answer;
    }

    std::vector<double> ends;
};

std::string FilePart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint64_t PixelHash(const Arry& image)
{
    Arr2DIter it;
    it.Init(&image);
    if (it.Done())
        return 0;
    const uint8_t* base = it.SetPos(0, 0);
    const int64_t sx = it.Lane(0).byteStep, sy = it.Lane(1).byteStep;
    uint64_t h = 14695981039346656037ull;
    for (uint32_t y = 0; y < it.Lane(1).count; ++y)
        for (uint32_t x = 0; x < it.Lane(0).count; ++x) {
            uint64_t bits;
            std::memcpy(&bits, base + x * sx + y * sy, sizeof bits);
            for (int k = 0; k < 8; ++k)
                h = (h ^ ((bits >> (8 * k)) & 0xFF)) * 1099511628211ull;
        }
    return h;
}

// True when every pixel has three equal colours.
bool IsGrey(const Arry& image)
{
    Arr2DIter it;
    it.Init(&image);
    if (it.Done())
        return true;
    const uint8_t* base = it.SetPos(0, 0);
    const int64_t sx = it.Lane(0).byteStep, sy = it.Lane(1).byteStep;
    for (uint32_t x = 0; x < it.Lane(0).count; ++x)
        for (uint32_t y = 0; y < it.Lane(1).count; ++y) {
            uint64_t bits;
            std::memcpy(&bits, base + x * sx + y * sy, sizeof bits);
            if (((bits ^ (bits >> 16)) & 0xFFFFFFFFull) != 0)
                return false;
        }
    return true;
}

// Reads every frame once through a small buffer, so the timed run finds the
// files in the page cache.
void WarmPageCache(const ImageList& list)
{
    std::vector<char> buffer(size_t(1) << 20);
    for (int32_t p = 0; p < list.Count(); ++p) {
        std::ifstream in(list.Name(p), std::ios::binary);
        while (in.read(buffer.data(), std::streamsize(buffer.size())))
            ;
    }
}

// Drops the frames from the system's cache (only advice to the system).
void EvictFromCache(const ImageList& list)
{
    for (int32_t p = 0; p < list.Count(); ++p) {
        const int fd = ::open(list.Name(p).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

} // namespace

PipelineRun::PipelineRun(std::string listPath, bool cold) : listPath_(std::move(listPath)), cold_(cold) {}

std::string PipelineRun::ResultPath(const std::string& listPath)
{
    const std::string truth = PipelineFrames::TruthPath(listPath);
    return truth.substr(0, truth.size() - 6) + "_stack.fits";
}

std::string PipelineRun::Run(PipelineFigures& out)
{
    out.threads = omp_get_max_threads();
    HeadlessQuestions questions;
    ImageList list;
    ImageListFileSettings fileSettings;
    std::string error;
    if (ImportImageList(listPath_, false, list, fileSettings, questions, &error) <= 0)
        return listPath_ + ": " + (error.empty() ? "no frames" : error);
    if (cold_)
        EvictFromCache(list);
    else
        WarmPageCache(list);
    const double start = Now();
    if (!list.HasMaster())
        return listPath_ + ": the list has no master";
    out.frames = list.Count();
    // Sigma clipping with kappa 3 at scale 1, bilinear (neither limited nor
    // without interpolation), the master added, and the frames the
    // alignment marked, as the default road takes them: the frame whose
    // satellite trail is found as a line of stretched stars rates above the
    // limit and stays out.
    list.StackOptions = StackOptSigmaClip;
    list.SigmaKappa = 300;
    list.StackScaling = 0;

    // The window opens the master and finds its stars.
    ImageDocument doc(questions);
    doc.LendList(&list);
    const std::string masterName = list.Name(list.Master_Index);
    if (!doc.LoadImageFile(masterName.c_str(), int32_t(list.GetEntry(list.Master_Index).Frameindex)))
        return masterName + ": " + questions.lastError;
    // The window's own image, as the window hands it to the stack.
    const Arry& master = doc.LocalImage();
    if (master.IsEmpty())
        return masterName + ": no image";
    doc.masterStars.settings = doc.matchSettings.detection;
    if (doc.masterStars.DetectInImage(master, GetImageDataFormat(doc.ownParams, 0), nullptr, false) <= 0)
        return masterName + ": no stars found";

    AlignJob align(doc.ownParams, list);
    align.settings = doc.matchSettings;
    align.masterStars = doc.masterStars;
    align.window = &doc;
    align.questions = &questions;
    align.Prepare();
    if (align.ToAlign() > 0 && RunJobLoop(align) != StepFinished)
        return "alignment stopped: " + questions.lastError;
    align.Finish(StepFinished);
    out.aligned = align.Aligned();
    MeasureRatings(list, out);
    const double aligned = Now();
    out.alignSeconds = aligned - start;

    if (cold_)
        EvictFromCache(list);
    // The stack command's set-up: the master is the reference and the
    // first frame; the output has the master's size.
    StackJob stack(list, doc.ownParams);
    TimedPassEnds ends;
    stack.passEnds = &ends;
    stack.SetReference(list.GetEntry(list.Master_Index), false);
    stack.BuildFrameList();
    stack.accumulator.interpolation = 0;
    Arr2DIter dims;
    dims.Init(&master);
    stack.accumulator.SetSize(dims.Lane(0).count, dims.Lane(1).count, StackScaleFactor(list.StackScaling));
    stack.combine.Begin(2, stack.accumulator);
    stack.combine.SetKappa(list.SigmaKappa / 100.0f);
    stack.PrepareMaster(master);
    stack.Prepare();
    const int code = RunJobLoop(stack);
    if (code != StepFinished || ends.ends.size() != 2)
        return "stack ended with " + std::to_string(code) + ": " + ends.lastFileError;
    out.passSeconds[0] = ends.ends[0] - aligned;
    out.passSeconds[1] = ends.ends[1] - ends.ends[0];
    out.stacked = int(stack.accumulator.frameCount);
    stack.combine.Describe();

    // The result as the window takes it, written as a FITS file (grey when
    // every pixel is).
    std::string text;
    doc.AppendStackText(text, stack);
    if (const char* d = stack.combine.description.Text())
        text += d;
    Arry result;
    stack.accumulator.GetResult(list.ZeroOffset, list.NormalGain, result);
    out.resultPath = ResultPath(listPath_);
    if (const char* e = WriteFitsImage(out.resultPath.c_str(), result, false, IsGrey(result), text.c_str()))
        return out.resultPath + ": " + e;
    const double end = Now();
    out.resultSeconds = end - ends.ends[1];
    out.totalSeconds = end - start;
    out.peakMegabytes = PeakMegabytes();
    out.resultHash = PixelHash(result);
    MeasureAlignment(list, double(dims.Lane(0).count), double(dims.Lane(1).count), out);
    return {};
}

void PipelineRun::MeasureRatings(const ImageList& list, PipelineFigures& out)
{
    int rated = 0;
    for (int32_t p = 0; p < list.Count(); ++p) {
        const ImageListEntry e = list.GetEntry(p);
        if (p == list.Master_Index || !(e.Select & ImageListEntry::kMatched))
            continue;
        ++rated;
        if (e.Select & ImageListEntry::kMarked)
            ++out.marked;
        const double rating = e.Mismatch / 256.0;
        out.meanRating += rating;
        out.worstRating = std::max(out.worstRating, rating);
        out.meanDrift += e.Drift;
        out.meanEccentricity += e.Ex;
        out.meanFwhm += e.FWHM;
        out.meanSigma += e.Trans.sig;
    }
    if (rated == 0)
        return;
    for (double* v : {&out.meanRating, &out.meanDrift, &out.meanEccentricity, &out.meanFwhm, &out.meanSigma})
        *v /= rated;
}

void PipelineRun::MeasureAlignment(const ImageList& list, double w, double h, PipelineFigures& out) const
{
    std::vector<PipelineTruth> truths;
    if (!PipelineFrames::ReadTruth(PipelineFrames::TruthPath(listPath_), truths))
        return;
    out.hasTruth = true;
    constexpr int kGrid = 16;
    double sum = 0.0;
    for (int32_t p = 0; p < list.Count(); ++p) {
        if (p == list.Master_Index)
            continue;
        const std::string name = FilePart(list.Name(p));
        const auto truth = std::find_if(truths.begin(), truths.end(),
                                        [&](const PipelineTruth& t) { return t.file == name; });
        if (truth == truths.end())
            continue;
        const ImageListEntry e = list.GetEntry(p);
        if (!(e.Select & ImageListEntry::kMatched)) {
            ++out.unmatched;
            continue;
        }
        // Cell centres of a 16 x 16 grid over the frame, centred pixels.
        double frameSum = 0.0;
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                const double x = (i + 0.5) * w / kGrid - w / 2, y = (j + 0.5) * h / kGrid - h / 2;
                double fx = x, fy = y, tx = x, ty = y;
                TransApply(e.Trans, fx, fy, e.Trans.order);
                TransApply(truth->trans, tx, ty, 1);
                frameSum += std::hypot(fx - tx, fy - ty);
            }
        const double frameMean = frameSum / (kGrid * kGrid);
        sum += frameMean;
        out.worstError = std::max(out.worstError, frameMean);
        ++out.measured;
    }
    out.meanError = out.measured ? sum / out.measured : 0.0;
}
