// The pipeline run (see PipelineRun.h): what the stack command does with
// sigma clipping at scale 1 and bilinear interpolation, the pass ends
// answered as the stand-in does (one clipping pass), and questions answered
// without a user (No, keep, abort), each reported on stderr.
#include "bench/pipeline/PipelineRun.h"

#include "bench/BenchMemory.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>
#include <iostream>

#include "align/StarDetectSettings.h"
#include "align/StarList.h"
#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "bench/pipeline/PipelineFrames.h"
#include "bench/pipeline/RegionCount.h"
#include "image/ColourPlaneIter.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"
#include "imagedoc/AlignJob.h"
#include "imagedoc/AlignSetup.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/JobQuestions.h"
#include "imagedoc/StackJob.h"
#include "imagedoc/StackResultText.h"
#include "stack/ImageList.h"
#include "stack/ImageListFile.h"
#include "stack/StackOptions.h"
#include "tests/stack/AlignmentFigures.h"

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

// The largest resident set since the last call (or the start), in MB; the
// system's mark is set back to the present size, so that the next call sees
// the next phase's own peak.
double PhasePeak()
{
    std::ifstream status("/proc/self/status");
    double peak = 0.0;
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 6, "VmHWM:") == 0)
            peak = std::atof(line.c_str() + 6) / 1024.0;
    std::ofstream("/proc/self/clear_refs") << "5";
    return peak;
}

// The CPU time (all threads) and the minor page faults of the process so
// far.
struct CpuMark {
    double seconds = 0.0;
    uint64_t faults = 0;

    static CpuMark Now()
    {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return {double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) * 1e-6 + double(u.ru_stime.tv_sec) +
                    double(u.ru_stime.tv_usec) * 1e-6,
                uint64_t(u.ru_minflt)};
    }
};

// The stand-in's pass ends, with the time of each.
class TimedPassEnds : public PlainPassEnds {
public:
    int PassDone(StackJob& job) override
    {
        const int answer = PlainPassEnds::PassDone(job);
        ends.push_back(Now());
        regions.push_back(CountedRegions());
        cpu.push_back(CpuMark::Now());
        peaks.push_back(PhasePeak());
        return answer;
    }

    std::vector<double> ends;
    std::vector<RegionCount> regions;
    std::vector<CpuMark> cpu;
    std::vector<double> peaks;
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
    const CpuMark cpuStart = CpuMark::Now();
    const RegionCount atStart = CountedRegions();
    PhasePeak();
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

    // The alignment reads the master as it reads its frames and finds its
    // stars in the samples.
    ImageDocument doc(questions);
    doc.LendList(&list);
    const std::string masterName = list.Name(list.Master_Index);
    ImageFileIter masterFrame;
    if (!OpenListMaster(doc, masterFrame))
        return masterName + ": " + questions.lastError;
    const double loaded = Now();
    out.masterLoadSeconds = loaded - start;
    const int32_t formatWord = GetImageDataFormat(doc.View().ownParams, 0);
    if (DetectMasterStarsInFrame(doc, &doc.Alignment().matchSettings.detection, masterFrame, 2) <= 0)
        return masterName + ": no stars found";
    out.detectSeconds = Now() - loaded;
    const RegionCount detected = CountedRegions();
    const CpuMark cpuDetected = CpuMark::Now();
    out.phasePeak[0] = PhasePeak();

    AlignJob align(doc.View().ownParams, list);
    align.settings = doc.Alignment().matchSettings;
    align.masterStars = doc.Alignment().masterStars;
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
    const RegionCount alignedRegions = CountedRegions();
    const CpuMark cpuAligned = CpuMark::Now();
    out.phasePeak[1] = PhasePeak();

    if (cold_)
        EvictFromCache(list);
    // The master as packed pixels, as the stack takes it.
    Arry master;
    if (!masterFrame.ReadInto(master))
        return masterName + ": " + masterFrame.ErrorText();
    masterFrame.CloseSource();
    // The stack command's set-up: the master is the reference and the
    // first frame; the output has the master's size.
    StackJob stack(list, doc.View().ownParams);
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
    AppendStackText(doc, text, stack);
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
    const CpuMark cpuMarks[PipelineFigures::kPhases + 1] = {cpuStart, cpuDetected, cpuAligned, ends.cpu[0], ends.cpu[1],
                                                            CpuMark::Now()};
    out.cpuSeconds = cpuMarks[PipelineFigures::kPhases].seconds - cpuStart.seconds;
    for (int k = 0; k < PipelineFigures::kPhases; ++k) {
        out.phaseCpu[k] = cpuMarks[k + 1].seconds - cpuMarks[k].seconds;
        out.phaseFaults[k] = cpuMarks[k + 1].faults - cpuMarks[k].faults;
    }
    out.phasePeak[2] = ends.peaks[0];
    out.phasePeak[3] = ends.peaks[1];
    out.phasePeak[4] = PhasePeak();
    out.peakMegabytes = std::max(PeakMegabytes(), *std::max_element(out.phasePeak, out.phasePeak + 5));
    const RegionCount marks[PipelineFigures::kPhases + 1] = {atStart, detected, alignedRegions, ends.regions[0],
                                                             ends.regions[1], CountedRegions()};
    for (int k = 0; k < PipelineFigures::kPhases; ++k) {
        out.phaseRegions[k] = marks[k + 1].regions - marks[k].regions;
        out.phaseTeams[k] = marks[k + 1].teams - marks[k].teams;
    }
    out.regionThreads = marks[PipelineFigures::kPhases].threads;
    out.resultHash = PixelHash(result);
    MeasureAlignment(list, int32_t(dims.Lane(0).count), int32_t(dims.Lane(1).count), out);
    // The master's samples again, outside the figures of the run.
    if (!OpenListMaster(doc, masterFrame))
        return masterName + ": " + questions.lastError;
    const std::optional<PlaneSource> samples = PlaneSource::OfFrame(masterFrame);
    MeasureDetection(master, samples ? *samples : PlaneSource(master), doc.Alignment().masterStars, formatWord, out);
    masterFrame.CloseSource();
    MeasureTrail(doc, list, stack.frames, result, doc.Alignment().matchSettings.detection, formatWord, out);
    MeasureMasterLoad(list, out);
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

void PipelineRun::MeasureAlignment(const ImageList& list, int32_t w, int32_t h, PipelineFigures& out) const
{
    std::vector<PipelineTruth> truths;
    if (!PipelineFrames::ReadTruth(PipelineFrames::TruthPath(listPath_), truths))
        return;
    out.hasTruth = true;
    double sum = 0.0;
    // Each frame at its own size, against the entry's own transform and
    // the truth (see AlignmentFigures).
    AlignmentFigures figures(w, h);
    std::vector<AlignmentFigure> measured;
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
        const AlignmentFigure f = figures.Measure(e, truth->trans);
        sum += f.fit;
        out.worstError = std::max(out.worstError, f.fit);
        ++out.measured;
        PipelineFigures::FrameError fe;
        fe.file = name;
        fe.degrees = std::atan2(truth->trans.J, truth->trans.B) * 180.0 / M_PI;
        fe.fit = f.fit;
        fe.applied = f.applied;
        fe.appliedWorst = f.appliedWorst;
        fe.resampling = f.resampling;
        fe.stars = f.HasFigure() ? f.stars : 0;
        out.frameErrors.push_back(fe);
        measured.push_back(f);
    }
    out.meanError = out.measured ? sum / out.measured : 0.0;
    // Frames without a figure (no probe star measured) are left out.
    double worstResampling = 0.0, resamplingMean = 0.0;
    out.withFigure = AlignmentFigures::MeanOf(measured, &AlignmentFigure::applied, out.meanApplied, out.worstApplied);
    AlignmentFigures::MeanOf(measured, &AlignmentFigure::resampling, resamplingMean, worstResampling);
    out.worstResampling = worstResampling;
}

namespace {

// The median of the values (reordered), 0 for none.
double MedianOf(std::vector<double>& v)
{
    if (v.empty())
        return 0.0;
    const auto middle = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), middle, v.end());
    return *middle;
}

// 1.4826 x the median absolute deviation from centre: the standard
// deviation of Gaussian noise, which a few outliers do not move.
double RobustNoise(const std::vector<double>& v, double centre)
{
    std::vector<double> d;
    for (const double x : v)
        d.push_back(std::fabs(x - centre));
    return 1.4826 * MedianOf(d);
}

} // namespace

void PipelineRun::MeasureTrail(ImageDocument& doc, const ImageList& list, const ImageList& stacked,
                               const Arry& result, const StarDetectSettings& settings, int32_t formatWord,
                               PipelineFigures& out) const
{
    PipelineFrames::Trail trail;
    std::vector<PipelineTruth> truths;
    const std::string truthPath = PipelineFrames::TruthPath(listPath_);
    if (!PipelineFrames::ReadTrail(truthPath, trail) || !PipelineFrames::ReadTruth(truthPath, truths))
        return;
    const auto truth = std::find_if(truths.begin(), truths.end(),
                                    [&](const PipelineTruth& t) { return t.file == trail.file; });
    int32_t p = 0;
    while (p < list.Count() && FilePart(list.Name(p)) != trail.file)
        ++p;
    if (truth == truths.end() || p == list.Count())
        return;
    out.hasTrail = true;
    out.trailFile = trail.file;
    const ImageListEntry e = list.GetEntry(p);
    out.trailAligned = (e.Select & ImageListEntry::kMatched) != 0;
    out.trailMarked = (e.Select & ImageListEntry::kMarked) != 0;
    for (int32_t q = 0; q < stacked.Count(); ++q)
        if (FilePart(stacked.Name(q)) == trail.file)
            out.trailStacked = (stacked.GetEntry(q).Select & ImageListEntry::kStacked) != 0;
    out.trailRating = e.Mismatch / 256.0;

    // Its stars as the alignment finds them.
    ImageFileIter frame;
    frame.greyFrames = true;
    if (doc.OpenImageFile(frame, list.Name(p).c_str(), int32_t(e.Frameindex), true)) {
        if (const std::optional<PlaneSource> samples = PlaneSource::OfFrame(frame)) {
            StarList stars;
            stars.settings = settings;
            stars.DetectInImage(*samples, formatWord, nullptr, false);
            out.trailStars = stars.Count();
            for (int32_t k = 0; k < stars.Count(); ++k)
                out.trailStarsOnIt += trail.Distance(stars.Star(k).x + stars.axisX.offset,
                                                     stars.Star(k).y + stars.axisY.offset) < 3.0;
        }
        frame.CloseSource();
    }

    // The stack's pixels on the trail and beside it, off the master's stars
    // (the output has the master's size and place).
    Arr2DIter it;
    it.Init(&result);
    if (it.Done())
        return;
    const int32_t w = int32_t(it.Lane(0).count), h = int32_t(it.Lane(1).count);
    std::vector<bool> star(size_t(w) * size_t(h), false);
    const PipelineFrames frames(listPath_, list.Count(), !IsGrey(result), PipelineFrames::ReadKind(truthPath));
    for (const PipelineFrames::MasterStar& s : frames.MasterStars()) {
        // Out to where the star's light falls below half an ADU.
        const double reach = PipelineFrames::kStarWidth * std::sqrt(std::log(std::max(s.peak, 1.0) / 0.5)) + 1.5;
        for (int32_t y = std::max(0, int32_t(s.y - reach)); y <= std::min(h - 1, int32_t(s.y + reach)); ++y)
            for (int32_t x = std::max(0, int32_t(s.x - reach)); x <= std::min(w - 1, int32_t(s.x + reach)); ++x)
                if (std::hypot(x - s.x, y - s.y) <= reach)
                    star[size_t(y) * size_t(w) + size_t(x)] = true;
    }
    const uint8_t* base = it.SetPos(0, 0);
    const int64_t sx = it.Lane(0).byteStep, sy = it.Lane(1).byteStep;
    std::vector<double> on, beside;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (star[size_t(y) * size_t(w) + size_t(x)])
                continue;
            double fx = x - double(w / 2), fy = y - double(h / 2);
            TransApply(truth->trans, fx, fy, 1);
            double along = 0.0;
            const double d = trail.Distance(fx + double(w / 2), fy + double(h / 2), &along);
            if (along < 0.0 || along > 1.0 || d > 20.0 || (d > 1.0 && d < 6.0))
                continue;
            uint64_t bits;
            std::memcpy(&bits, base + x * sx + y * sy, sizeof bits);
            (d <= 1.0 ? on : beside).push_back(double(bits & 0xFFFF));
        }
    out.trailPixels = int(on.size());
    // Mean and standard deviation of the values within five robust noises
    // of their median (a hot pixel the clipping left, a faint star's wing
    // stays out): finer than the median of whole numbers.
    auto clipped = [](std::vector<double>& v, double& mean, double& deviation) {
        const double centre = MedianOf(v), limit = 5.0 * RobustNoise(v, centre);
        double sum = 0.0, squares = 0.0;
        size_t n = 0;
        for (const double x : v)
            if (std::fabs(x - centre) <= limit)
                sum += x, squares += x * x, ++n;
        mean = n ? sum / double(n) : 0.0;
        deviation = n > 1 ? std::sqrt(std::max(0.0, (squares - sum * mean) / double(n - 1))) : 0.0;
    };
    double levelOn = 0.0, levelBeside = 0.0;
    clipped(on, levelOn, out.trailNoiseOn);
    clipped(beside, levelBeside, out.trailNoiseBeside);
    out.trailExcess = levelOn - levelBeside;
}

void PipelineRun::MeasureMasterLoad(ImageList& list, PipelineFigures& out)
{
    std::vector<double> lean, document;
    for (int k = 0; k < 3; ++k) {
        HeadlessQuestions questions;
        ImageDocument doc(questions);
        doc.LendList(&list);
        ImageFileIter frame;
        double t0 = Now();
        if (OpenListMaster(doc, frame))
            lean.push_back(Now() - t0);
        frame.CloseSource();
        t0 = Now();
        if (doc.LoadImageFile(list.Name(list.Master_Index).c_str(),
                              int32_t(list.GetEntry(list.Master_Index).Frameindex)))
            document.push_back(Now() - t0);
    }
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    out.loadMedianSeconds = median(lean);
    out.documentLoadMedianSeconds = median(document);
}

void PipelineRun::MeasureDetection(const Arry& master, const PlaneSource& source, const StarList& capped,
                                   int32_t formatWord, PipelineFigures& out) const
{
    Arr2DIter dims;
    dims.Init(&master);
    const double w = dims.Lane(0).count, h = dims.Lane(1).count;
    ImageList list;
    ImageListFileSettings fileSettings;
    HeadlessQuestions questions;
    std::string error;
    if (ImportImageList(listPath_, false, list, fileSettings, questions, &error) <= 0)
        return;
    // The capped list over a 4 x 4 grid.
    int cells[16] = {};
    for (int32_t k = 0; k < capped.Count(); ++k) {
        const StarRecord& s = capped.Star(k);
        const int cx = std::clamp(int((s.x + capped.axisX.offset) * 4 / w), 0, 3);
        const int cy = std::clamp(int((s.y + capped.axisY.offset) * 4 / h), 0, 3);
        ++cells[cy * 4 + cx];
    }
    out.capped = capped.Count();
    out.cappedCellMin = *std::min_element(cells, cells + 16);
    out.cappedCellMax = *std::max_element(cells, cells + 16);

    // The default detection again, five times: the median time, away from
    // the first parallel region of the process.
    std::vector<double> times;
    for (int k = 0; k < 5; ++k) {
        StarList again;
        again.settings = capped.settings;
        const double t0 = Now();
        again.DetectInImage(source, formatWord, nullptr, false);
        times.push_back(Now() - t0);
    }
    std::sort(times.begin(), times.end());
    out.detectMedianSeconds = times[2];

    StarList all;
    all.settings = capped.settings;
    all.settings.maxStars = 1000000;
    const double start = Now();
    all.DetectInImage(source, formatWord, nullptr, false);
    out.detectAllSeconds = Now() - start;
    out.detectedAll = all.Count();
    out.detectionMeasured = true;
    // The generator's catalogue is the truth only for the generator's own
    // frames: without its truth file, or with one of transforms alone
    // (another sky's frames), nothing is counted against it.
    out.hasStarTruth = out.hasTruth && PipelineFrames::HasStarTruth(PipelineFrames::TruthPath(listPath_));
    if (!out.hasStarTruth)
        return;
    const PipelineFrames frames(listPath_, list.Count(), !IsGrey(master),
                                PipelineFrames::ReadKind(PipelineFrames::TruthPath(listPath_)));
    const std::vector<PipelineFrames::MasterStar> stars = frames.MasterStars();
    const auto& hot = frames.HotPixels();
    std::vector<std::pair<double, double>> found;
    for (int32_t k = 0; k < all.Count(); ++k)
        found.push_back({all.Star(k).x + all.axisX.offset, all.Star(k).y + all.axisY.offset});
    auto nearest = [&](double x, double y, double& d) {
        int best = -1;
        d = 1e30;
        for (size_t k = 0; k < found.size(); ++k) {
            const double e = std::hypot(found[k].first - x, found[k].second - y);
            if (e < d)
                d = e, best = int(k);
        }
        return best;
    };
    // Every detection explained by a star, a hot pixel or neither.
    // A blended pair may be found as one star between its two.
    std::vector<bool> isStar(found.size(), false), blended(stars.size(), false);
    for (size_t i = 0; i < stars.size(); ++i) {
        const auto& s = stars[i];
        for (const auto& o : stars)
            blended[i] = blended[i] || (&o != &s && std::hypot(s.x - o.x, s.y - o.y) < 8.0);
        for (size_t k = 0; k < found.size(); ++k)
            if (std::hypot(found[k].first - s.x, found[k].second - s.y) < (blended[i] ? 4.0 : 2.0))
                isStar[k] = true;
    }
    for (size_t k = 0; k < found.size(); ++k) {
        if (isStar[k])
            continue;
        bool byHot = false;
        for (const auto& p : hot)
            byHot = byHot || std::hypot(found[k].first - p.first, found[k].second - p.second) < 1.5;
        ++(byHot ? out.hotAsStars : out.unexplained);
    }
    // The same for the capped list (the default settings).
    for (int32_t k = 0; k < capped.Count(); ++k) {
        const double x = capped.Star(k).x + capped.axisX.offset, y = capped.Star(k).y + capped.axisY.offset;
        bool star = false;
        for (size_t i = 0; i < stars.size() && !star; ++i)
            star = std::hypot(x - stars[i].x, y - stars[i].y) < (blended[i] ? 4.0 : 2.0);
        if (star)
            continue;
        bool byHot = false;
        for (const auto& p : hot)
            byHot = byHot || std::hypot(x - p.first, y - p.second) < 1.5;
        ++(byHot ? out.cappedHot : out.cappedUnexplained);
    }
    // Beside the master's trail (the trails kind): the stars of SNR 50 and
    // more 3 to 8 px from it, and those of SNR 200 and more on it (within
    // 1.5 px), found with the cap lifted.
    PipelineFrames::Trail masterTrail;
    if (PipelineFrames::ReadMasterTrail(PipelineFrames::TruthPath(listPath_), masterTrail)) {
        out.hasMasterTrail = true;
        for (const auto& s : stars) {
            double along = 0.0;
            const double d = masterTrail.Distance(s.x, s.y, &along);
            if (along < 0.0 || along > 1.0 || d > 8.0 || s.x < 12 || s.y < 12 || s.x > w - 13 || s.y > h - 13)
                continue;
            const double snr = PipelineFrames::Signal(s.x, s.y, s.peak, frames.SkyAt(s.x, s.y)).snr;
            double e;
            const int k = nearest(s.x, s.y, e);
            const bool hit = k >= 0 && e < 2.0;
            if (d >= 3.0 && snr >= 50.0) {
                ++out.besideTrailStars;
                out.besideTrailFound += hit;
            } else if (d < 1.5 && snr >= 200.0) {
                ++out.onTrailStars;
                out.onTrailFound += hit;
            }
        }
    }

    const double edges[] = {5, 10, 20, 50, 100, 200, 500, 1e9};
    const int bins = int(std::size(edges)) - 1;
    std::vector<double> err2(size_t(bins), 0.0), bound2(size_t(bins), 0.0);
    out.recall.assign(size_t(bins), {});
    for (int b = 0; b < bins; ++b)
        out.recall[size_t(b)].low = edges[b], out.recall[size_t(b)].high = edges[b + 1];
    // Two FWHM of the generator's stars.
    const double besideHot = 2.0 * 2.0 * std::sqrt(std::log(2.0)) * PipelineFrames::kStarWidth;
    double besideErr2 = 0.0;
    for (const auto& s : stars) {
        const double sky = frames.SkyAt(s.x, s.y);
        if (s.x < 12 || s.y < 12 || s.x > w - 13 || s.y > h - 13 || s.peak + sky > 60000.0)
            continue;
        // Isolated: no hot pixel within 8 px, no other star within 10 px
        // (a blended pair is not one star to find). A star with a hot pixel
        // within 2 FWHM and no other star near counts apart.
        bool crowded = false;
        double hotDistance = 1e30;
        for (const auto& p : hot)
            hotDistance = std::min(hotDistance, std::hypot(s.x - p.first, s.y - p.second));
        for (const auto& o : stars)
            crowded = crowded || (&o != &s && std::hypot(s.x - o.x, s.y - o.y) < 10.0);
        if (!crowded && hotDistance < besideHot && PipelineFrames::Signal(s.x, s.y, s.peak, sky).snr >= 20.0) {
            double d;
            const int k = nearest(s.x, s.y, d);
            ++out.besideHotStars;
            if (k >= 0 && d < 2.0) {
                ++out.besideHotFound;
                besideErr2 += d * d;
            }
        }
        if (crowded || hotDistance < 8.0)
            continue;
        // Matched-filter SNR and the Fisher information of the centre.
        const PipelineFrames::StarSignal signal = PipelineFrames::Signal(s.x, s.y, s.peak, sky);
        const double snr = signal.snr, fxx = signal.fisherX, fyy = signal.fisherY;
        int b = 0;
        while (b < bins && !(snr < edges[b + 1]))
            ++b;
        if (snr < edges[0] || b >= bins)
            continue;
        PipelineFigures::RecallBin& bin = out.recall[size_t(b)];
        ++bin.stars;
        bound2[size_t(b)] += 1.0 / fxx + 1.0 / fyy;
        double d;
        const int k = nearest(s.x, s.y, d);
        const bool hit = k >= 0 && d < 2.0;
        if (hit) {
            ++bin.found;
            err2[size_t(b)] += d * d;
        }
        if (snr >= 20.0) {
            ++out.recallStars20;
            out.recallFound20 += hit;
        }
    }
    out.besideHotRms = out.besideHotFound ? std::sqrt(besideErr2 / out.besideHotFound) : 0.0;
    for (int b = 0; b < bins; ++b) {
        PipelineFigures::RecallBin& bin = out.recall[size_t(b)];
        if (bin.found)
            bin.centroidRms = std::sqrt(err2[size_t(b)] / bin.found);
        if (bin.stars)
            bin.bound = std::sqrt(bound2[size_t(b)] / bin.stars);
    }
}
