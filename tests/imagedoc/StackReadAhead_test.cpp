// The stack reads its next frame while the current one is added: the stacks
// of a generated frame set (grey and RGB, mean and sigma clipping, with and
// without dark and flat) are bit-identical on one thread, where nothing is
// read ahead, and on several, and equal the stacks the job gave before it read
// ahead; a frame that cannot be read pauses the job with its own error at its
// own step, and no reader thread is left once the job pauses or ends.
#include "imagedoc/FrameReadAhead.h"

#include <gtest/gtest.h>

#include "support/OmpThreads.h"
#include <omp.h>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "DocTestSupport.h"
#include "base/ParallelChunks.h"
#include "calib/CorrIterCopy.h"
#include "calib/MasterSet.h"
#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/StackJob.h"
#include "stack/StackOptions.h"
#include "support/ListEntries.h"
#include "support/PlainFrame.h"
#include "support/ProcFiles.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 48, kH = 36, kFrames = 7;

using Threads = OmpThreads;

// A field of a few stars on a sloped background with noise, shifted by
// (dx, dy); frame f has a hot pixel the clipping takes out.
std::string WriteStarFrame(const std::string& name, int planes, int f, double dx, double dy)
{
    std::mt19937 rng(uint32_t(100 + f));
    std::normal_distribution<double> noise(0.0, 40.0);
    const double stars[][3] = {{12.3, 9.7, 20000}, {30.6, 21.2, 14000}, {37.1, 8.4, 9000}, {20.2, 28.8, 25000}};
    const std::string path = TestTempPath(name);
    const char* error = WriteFitsPlanes(path.c_str(), kW, kH, planes, false, false, [&](int p, void* samples) {
        auto* s = static_cast<uint16_t*>(samples);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                double v = 3000.0 + 11.0 * x + 5.0 * y + 700.0 * p + noise(rng);
                for (const auto& st : stars) {
                    const double rx = x - st[0] - dx, ry = y - st[1] - dy;
                    v += st[2] * (1.0 - 0.2 * p) * std::exp(-(rx * rx + ry * ry) / 4.5);
                }
                s[y * kW + x] = uint16_t(std::clamp(v, 0.0, 65535.0));
            }
        if (f == 3)
            s[17 * kW + 25] = 65000;
    }, nullptr);
    EXPECT_EQ(error, nullptr);
    return path;
}

uint64_t Hash(const Arry& a)
{
    uint64_t h = 14695981039346656037ull;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const dRGB16Pixel p = DocPixel(a, x, y);
            for (int c = 0; c < 4; ++c)
                h = (h ^ p.word[c]) * 1099511628211ull;
        }
    return h;
}

// The frame a reader holds, as packed pixels.
Arry Pixels(ImageFileIter& reader)
{
    Arry out;
    EXPECT_TRUE(reader.ReadInto(out));
    return out;
}

struct SetCase {
    const char* name;
    int planes;     // 1 grey, 3 RGB
    bool sigma;     // sigma clipping with its second pass, else the mean
    bool calibrate; // dark and flat masters
    uint64_t hash;  // the stack as the job gave it before it read ahead
};

// The frame set of a case on disk, with its list and the document that
// holds the master and the calibration masters.
class FrameSet {
public:
    explicit FrameSet(const SetCase& c) : case_(c), doc_(questions_)
    {
        const double shifts[kFrames][2] = {{0, 0}, {1, -2}, {0.25, 0.5}, {-1.75, 1.0}, {3, 0}, {-0.5, -2.25}, {2, 1}};
        for (int f = 0; f < kFrames; ++f) {
            const std::string file = std::string("read_ahead_") + c.name + "_" + std::to_string(f) + ".fits";
            paths.push_back(WriteStarFrame(file, c.planes, f, shifts[f][0], shifts[f][1]));
            list.SetEntry(f, paths.back());
            ImageListEntry e = MarkedEntry(f);
            e.X = float(shifts[f][0] * 256.0);
            e.Y = float(shifts[f][1] * 256.0);
            list.PutEntry(f, e);
        }
        list.Master_Index = 0;
        list.StackOptions = c.sigma ? uint32_t(StackOptSigmaClip) : uint32_t(kStackOptionsDefault);
        list.SigmaKappa = 200;
        ImageFileIter it;
        EXPECT_TRUE(it.Open(paths[0].c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
        EXPECT_TRUE(it.ReadInto(master));
        if (c.calibrate) {
            std::mt19937 rng(7);
            std::uniform_int_distribution<int> darkLevel(100, 900), flatLevel(20000, 40000);
            doc_.View().ownParams.correctionFlags = MasterSet::kDarkOn | MasterSet::kFlatOn;
            doc_.View().ownParams.darkWeight = 1.0;
            doc_.Masters().dark.image = DocImage(kW, kH, [&](int, int) {
                const auto d = uint16_t(darkLevel(rng));
                return dRGB16Pixel(d, d, d);
            });
            doc_.Masters().flat.image = DocImage(kW, kH, [&](int, int) {
                const auto f = uint16_t(flatLevel(rng));
                return dRGB16Pixel(f, f, f);
            });
        }
    }

    // The job set up as the stack command sets it up, prepared.
    void SetUp(StackJob& job, PlainPassEnds& ends)
    {
        if (case_.calibrate)
            doc_.SetupCorrIter(job.calibration, 0);
        job.passEnds = &ends;
        job.SetReference(list.GetEntry(list.Master_Index), false);
        job.BuildFrameList();
        job.accumulator.SetSize(kW, kH, 1.0);
        if (case_.sigma) {
            job.combine.Begin(2, job.accumulator);
            job.combine.SetKappa(list.SigmaKappa / 100.0f);
        }
        job.PrepareMaster(master);
        job.Prepare();
    }

    // The whole stack on the given threads: its result's hash.
    uint64_t Stack(int threads)
    {
        Threads t(threads);
        ImageList own = list;
        StackJob job(own, doc_.View().ownParams);
        PlainPassEnds ends;
        SetUp(job, ends);
        EXPECT_EQ(RunJobLoop(job), StepFinished) << ends.lastFileError;
        EXPECT_FALSE(job.Frame().HasSource());
        Arry result;
        job.accumulator.GetResult(list.ZeroOffset, list.NormalGain, result);
        return Hash(result);
    }

    const ImageViewParams& View() const { return doc_.View().ownParams; }

    ImageList list;
    std::vector<std::string> paths;
    Arry master;

private:
    SetCase case_;
    ScriptedImageQuestions questions_;
    ImageDocument doc_;
};

// The threads a job started from this thread runs on, told from every other
// thread of the process (the closer threads of saves in other tests, say):
// its OpenMP team, the members of a parallel region of the thread count in
// force, which the runtime keeps for the job's own regions; and any thread
// made from this thread while the object lives, which inherits the name
// this thread carries for that time.
class JobThreads {
public:
    JobThreads() : self_(::gettid())
    {
        pthread_getname_np(pthread_self(), kept_, sizeof kept_);
        name_ = "job" + std::to_string(self_);
        name_.resize(std::min<size_t>(name_.size(), 15));
        pthread_setname_np(pthread_self(), name_.c_str());
        std::vector<long> team(size_t(omp_get_max_threads()), 0);
#pragma omp parallel
        team[size_t(omp_get_thread_num())] = ::gettid();
        for (long id : team)
            if (id > 0 && id != self_)
                team_.push_back(id);
    }
    ~JobThreads() { pthread_setname_np(pthread_self(), kept_); }
    JobThreads(const JobThreads&) = delete;
    JobThreads& operator=(const JobThreads&) = delete;

    // How many of them, this thread aside, are running (not sleeping or
    // waiting); a thread that ends while it is looked at is not.
    int Running() const
    {
        int running = 0;
        for (long id : procfiles::NumericEntries("/proc/self/task")) {
            if (id == self_)
                continue;
            const std::string task = "/proc/self/task/" + std::to_string(id);
            bool ours = std::find(team_.begin(), team_.end(), id) != team_.end();
            std::string comm;
            if (!ours)
                ours = procfiles::ReadAll(task + "/comm", comm) && comm == name_ + "\n";
            if (ours && procfiles::StateOf(task + "/stat") == 'R')
                ++running;
        }
        return running;
    }

    // True once none of them runs (idle OpenMP threads may spin for a
    // moment before they sleep).
    bool NoneRuns() const
    {
        for (int k = 0; k < 200; ++k) {
            if (Running() == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    long self_;
    char kept_[16] = {};
    std::string name_;
    std::vector<long> team_;
};

class StackReadAheadSets : public ::testing::TestWithParam<SetCase> {};

} // namespace

TEST_P(StackReadAheadSets, StackIsTheSameOnOneAndSeveralThreadsAndAsBefore)
{
    FrameSet set(GetParam());
    const uint64_t one = set.Stack(1);
    EXPECT_EQ(set.Stack(2), one);
    EXPECT_EQ(set.Stack(4), one);
    EXPECT_EQ(one, GetParam().hash) << std::hex << one;
}

INSTANTIATE_TEST_SUITE_P(Sets, StackReadAheadSets,
                         ::testing::Values(SetCase{"grey_mean", 1, false, false, 0x3365929b73ae384d},
                                           SetCase{"grey_sigma", 1, true, false, 0x90b6d0cbd7f3caa1},
                                           SetCase{"grey_sigma_calibrated", 1, true, true, 0xdd14bd4c2a133809},
                                           SetCase{"grey_mean_calibrated", 1, false, true, 0x587c0615676b150b},
                                           SetCase{"rgb_mean", 3, false, false, 0x7f1be698871d241a},
                                           SetCase{"rgb_sigma", 3, true, false, 0xf3a232ec0fbf353b},
                                           SetCase{"rgb_sigma_calibrated", 3, true, true, 0x1168305de162221d}),
                         [](const auto& info) { return std::string(info.param.name); });

// Frame 3 cut short: the job pauses at frame 3 with the reader's error for
// that file, as on one thread; continued, it stacks the rest as on one thread;
// cancelled there, it holds no frame and no thread of it runs.
TEST(StackReadAhead, UnreadableFramePausesAtItsOwnStepWithItsError)
{
    FrameSet set(SetCase{"broken", 1, true, true, 0});
    {
        std::ifstream in(set.paths[3], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(set.paths[3], std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size() / 2));
    }
    std::string serialError;
    uint64_t serialHash = 0;
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        for (const bool cancel : {false, true}) {
            Threads t(threads);
            const JobThreads jobThreads;
            ImageList own = set.list;
            StackJob job(own, set.View());
            PlainPassEnds ends;
            set.SetUp(job, ends);
            ASSERT_EQ(RunJobLoop(job), StepPaused);
            // The master and frames 1 and 2 are in; the job stands at frame 4.
            EXPECT_EQ(job.accumulator.frameCount, 3u);
            EXPECT_EQ(job.index, 4);
            EXPECT_NE(ends.lastFileError.find(set.paths[3]), std::string::npos) << ends.lastFileError;
            if (threads == 1 && !cancel)
                serialError = ends.lastFileError;
            else
                EXPECT_EQ(ends.lastFileError, serialError);
            EXPECT_TRUE(jobThreads.NoneRuns());
            if (cancel) {
                job.Finish(StepFailed);
                EXPECT_FALSE(job.Frame().HasSource());
                EXPECT_TRUE(jobThreads.NoneRuns());
                continue;
            }
            // The second pass meets the broken frame again.
            EXPECT_EQ(RunJobLoop(job), StepPaused);
            EXPECT_EQ(job.accumulator.frameCount, 3u);
            ASSERT_EQ(RunJobLoop(job), StepFinished);
            EXPECT_EQ(job.accumulator.frameCount, uint32_t(kFrames - 1));
            Arry result;
            job.accumulator.GetResult(0, 1.0, result);
            if (threads == 1)
                serialHash = Hash(result);
            else
                EXPECT_EQ(Hash(result), serialHash);
        }
    }
    EXPECT_FALSE(serialError.empty());
}

// The check that no thread of a job runs looks at the job's threads only and
// reads /proc without tripping over threads that end while it reads: 200
// times after a stack on four threads, beside a thread of the same process
// that keeps starting and ending short running threads (as saves over an
// existing file start their closer threads).
TEST(StackReadAhead, JobThreadCheckHoldsWhileOtherThreadsComeAndGo)
{
    std::atomic<bool> stop{false};
    std::atomic<int> started{0};
    std::thread churn([&] {
        while (!stop) {
            std::thread shorts[4];
            for (std::thread& t : shorts)
                t = std::thread([&] {
                    ++started;
                    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
                    while (std::chrono::steady_clock::now() < end) {
                    }
                });
            for (std::thread& t : shorts)
                t.join();
        }
    });
    FrameSet set(SetCase{"beside", 1, false, false, 0});
    Threads t(4);
    const JobThreads jobThreads;
    set.Stack(4);
    int held = 0;
    for (int k = 0; k < 200; ++k) {
        // Each check starts once another short thread has started.
        for (const int before = started; started == before;)
            std::this_thread::yield();
        try {
            held += jobThreads.NoneRuns();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "check " << k << ": " << e.what();
        }
    }
    stop = true;
    churn.join();
    EXPECT_EQ(held, 200);
}

// A pass's first frame is read while the master is added at the stack's
// start, and beside the first pass's last frame for the second pass, so
// each pass's first step finds it read; on one thread nothing is read
// ahead. The stack stays the one the job gave before (grey: the master kept
// as its samples; RGB: as its pixels).
class FirstFrameSets : public ::testing::TestWithParam<SetCase> {};

TEST_P(FirstFrameSets, FirstFrameOfEachPassIsReadBesideTheMastersAdd)
{
    FrameSet set(GetParam());
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        Threads t(threads);
        ImageList own = set.list;
        StackJob job(own, set.View());
        PlainPassEnds ends;
        set.SetUp(job, ends);
        EXPECT_EQ(job.accumulator.frameCount, 1u);
        EXPECT_EQ(job.NextFrameReadAhead(), threads > 1);
        // The steps of the first pass: after its last frame the second
        // pass's first is read; then the restart of the second pass.
        while (job.index >= 0)
            ASSERT_GE(job.Step(), 0);
        EXPECT_EQ(job.combine.passIndex, 0);
        EXPECT_EQ(job.NextFrameReadAhead(), threads > 1);
        ASSERT_GE(job.Step(), 0);
        EXPECT_EQ(job.combine.passIndex, 1);
        EXPECT_EQ(job.accumulator.frameCount, 1u);
        EXPECT_EQ(job.index, 1);
        EXPECT_EQ(job.NextFrameReadAhead(), threads > 1);
        ASSERT_EQ(RunJobLoop(job), StepFinished) << ends.lastFileError;
        EXPECT_EQ(job.accumulator.frameCount, uint32_t(kFrames));
        Arry result;
        job.accumulator.GetResult(set.list.ZeroOffset, set.list.NormalGain, result);
        EXPECT_EQ(Hash(result), GetParam().hash) << std::hex << Hash(result);
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, FirstFrameSets,
                         ::testing::Values(SetCase{"first_grey_sigma", 1, true, false, 0x90b6d0cbd7f3caa1},
                                           SetCase{"first_rgb_sigma", 3, true, false, 0xf3a232ec0fbf353b}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pass's first frame cut short: its read beside the master's add fails,
// and the job pauses at that frame's own step with the reader's error, the
// master added, as on one thread; both passes meet it, and the stack of the
// rest is the one thread's.
TEST(StackReadAhead, UnreadableFirstFramePausesAfterTheMasterWithItsError)
{
    FrameSet set(SetCase{"broken_first", 1, true, false, 0});
    {
        std::ifstream in(set.paths[1], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(set.paths[1], std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size() / 2));
    }
    std::string serialError;
    uint64_t serialHash = 0;
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        Threads t(threads);
        ImageList own = set.list;
        StackJob job(own, set.View());
        PlainPassEnds ends;
        set.SetUp(job, ends);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            ASSERT_EQ(RunJobLoop(job), StepPaused);
            EXPECT_EQ(job.accumulator.frameCount, 1u);
            EXPECT_EQ(job.index, 2);
            EXPECT_NE(ends.lastFileError.find(set.paths[1]), std::string::npos) << ends.lastFileError;
            if (threads == 1 && pass == 0)
                serialError = ends.lastFileError;
            else
                EXPECT_EQ(ends.lastFileError, serialError);
        }
        ASSERT_EQ(RunJobLoop(job), StepFinished);
        EXPECT_EQ(job.accumulator.frameCount, uint32_t(kFrames - 1));
        Arry result;
        job.accumulator.GetResult(0, 1.0, result);
        if (threads == 1)
            serialHash = Hash(result);
        else
            EXPECT_EQ(Hash(result), serialHash);
    }
    EXPECT_FALSE(serialError.empty());
}

// The readers on their own, reading beside the work or first: the work runs
// on the calling thread; the frame read ahead is taken by its Open, a failed
// read ahead answers with the error a direct open gives, and an exception of
// the work comes back once the read is done.
class ReadOrders : public ::testing::TestWithParam<FrameReadAhead::ReadOrder> {};

TEST_P(ReadOrders, ReadersTakeTurnsAndKeepTheAnswerOfTheReadAhead)
{
    FrameSet set(SetCase{GetParam() == FrameReadAhead::ReadOrder::kFirst ? "readers_first" : "readers", 1, false,
                         false, 0});
    const std::string missing = TestTempPath("read_ahead_missing.fits");
    std::remove(missing.c_str());
    Threads t(3);
    ImageFileIter first;
    CorrIterCopy calibration;
    FrameReadAhead readers(first);
    readers.SetReadOrder(GetParam());
    ASSERT_TRUE(readers.Open(set.paths[0], 0, calibration));
    EXPECT_EQ(&readers.Current(), &first);

    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id worker;
    readers.RunBeside([&] { worker = std::this_thread::get_id(); }, set.paths[1], 0, calibration);
    EXPECT_EQ(worker, caller);
    EXPECT_TRUE(readers.HasAhead());
    ASSERT_TRUE(readers.Open(set.paths[1], 0, calibration));
    EXPECT_NE(&readers.Current(), &first);
    EXPECT_FALSE(readers.HasAhead());
    EXPECT_EQ(Hash(Pixels(readers.Current())), Hash(ReadPlainFrame(set.paths[1])));

    // A frame of the same file is read by the current reader, in its step.
    ASSERT_TRUE(readers.Open(set.paths[2], 0, calibration));
    readers.RunBeside([] {}, set.paths[2], 0, calibration);
    EXPECT_FALSE(readers.HasAhead());

    // A read ahead that fails keeps its error for the frame's own Open.
    EXPECT_THROW(readers.RunBeside([] { throw std::runtime_error("kernel"); }, missing, 0, calibration),
                 std::runtime_error);
    EXPECT_TRUE(readers.HasAhead());
    EXPECT_FALSE(readers.Open(missing, 0, calibration));
    ImageFileIter lone;
    EXPECT_FALSE(lone.Open(missing.c_str(), 0, true, FileKindUnknown));
    EXPECT_STREQ(readers.Current().ErrorText(), lone.ErrorText());
    EXPECT_TRUE(*lone.ErrorText());

    // On one thread nothing is read ahead.
    {
        Threads one(1);
        ASSERT_TRUE(readers.Open(set.paths[3], 0, calibration));
        readers.RunBeside([] {}, set.paths[4], 0, calibration);
        EXPECT_FALSE(readers.HasAhead());
    }
    readers.Drop();
    EXPECT_FALSE(first.HasSource());
    EXPECT_FALSE(readers.Current().HasSource());
}

INSTANTIATE_TEST_SUITE_P(Orders, ReadOrders,
                         ::testing::Values(FrameReadAhead::ReadOrder::kBeside, FrameReadAhead::ReadOrder::kFirst),
                         [](const ::testing::TestParamInfo<FrameReadAhead::ReadOrder>& i) {
                             return std::string(i.param == FrameReadAhead::ReadOrder::kFirst ? "First" : "Beside");
                         });

// Chosen from the steps so far: the first step reads beside the work (after
// it, as this work starts no loop); a read that outlasted the work makes the
// next step read first, before the work.
TEST(StackReadAhead, ReadThatOutlastsTheWorkGoesFirst)
{
    FrameSet set(SetCase{"chosen", 1, false, false, 0});
    Threads t(3);
    ImageFileIter first;
    CorrIterCopy calibration;
    FrameReadAhead readers(first);
    bool readBefore = false;
    auto work = [&] { readBefore = readers.HasAhead(); };
    ASSERT_TRUE(readers.Open(set.paths[0], 0, calibration));
    readers.RunBeside(work, set.paths[1], 0, calibration);
    EXPECT_FALSE(readBefore);
    ASSERT_TRUE(readers.Open(set.paths[1], 0, calibration));
    readers.RunBeside(work, set.paths[2], 0, calibration);
    EXPECT_TRUE(readBefore);
    ASSERT_TRUE(readers.HasAhead());
    ASSERT_TRUE(readers.Open(set.paths[2], 0, calibration));
    EXPECT_EQ(Hash(Pixels(readers.Current())), Hash(ReadPlainFrame(set.paths[2])));
    // A new job starts beside again.
    readers.Drop();
    ASSERT_TRUE(readers.Open(set.paths[0], 0, calibration));
    readers.RunBeside(work, set.paths[1], 0, calibration);
    EXPECT_FALSE(readBefore);
}

// Read beside: the work's first chunked loop reads the next frame on one
// member of its team (so it runs in a team even where it would stay on one
// thread); work that starts no loop still gets its next frame, read after it.
TEST(StackReadAhead, FirstLoopOfTheWorkReadsBesideIt)
{
    FrameSet set(SetCase{"loop", 1, false, false, 0});
    Threads t(3);
    ImageFileIter first;
    CorrIterCopy calibration;
    FrameReadAhead readers(first);
    readers.SetReadOrder(FrameReadAhead::ReadOrder::kBeside);
    ASSERT_TRUE(readers.Open(set.paths[0], 0, calibration));
    bool paired = false;
    readers.RunBeside([&] {
        ForChunks(4, false, [&](int64_t) {
            if (omp_in_parallel())
                paired = true;
        });
    }, set.paths[1], 0, calibration);
    EXPECT_TRUE(paired);
    ASSERT_TRUE(readers.HasAhead());
    ASSERT_TRUE(readers.Open(set.paths[1], 0, calibration));
    EXPECT_EQ(Hash(Pixels(readers.Current())), Hash(ReadPlainFrame(set.paths[1])));
    bool worked = false;
    readers.RunBeside([&] { worked = true; }, set.paths[2], 0, calibration);
    EXPECT_TRUE(worked);
    ASSERT_TRUE(readers.HasAhead());
    ASSERT_TRUE(readers.Open(set.paths[2], 0, calibration));
    EXPECT_EQ(Hash(Pixels(readers.Current())), Hash(ReadPlainFrame(set.paths[2])));
}

}  // namespace ORV_UNITY_ID
