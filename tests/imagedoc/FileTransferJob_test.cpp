// Copying and moving files as a stepped job: a cancel leaves whole copies
// and nothing partial, a write fault at any write loses no source, a move
// across file systems (forced) deletes a source only once its copy is whole,
// and an existing target is replaced only when the question allows it.
#include "imagedoc/FileTransferJob.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TestEnv.h"
#include "support/WriteFault.h"

namespace ORV_UNITY_ID {

namespace {

namespace fs = std::filesystem;

std::string Content(int k)
{
    std::string s(50000 + 1000 * k, '\0');
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char>((i * 31 + static_cast<size_t>(k) * 7) & 0xFF);
    return s;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// n source files in <root>/src and an empty <root>/dst.
std::vector<std::string> Sources(const std::string& root, int n)
{
    fs::remove_all(root);
    fs::create_directories(root + "/src");
    fs::create_directories(root + "/dst");
    std::vector<std::string> files;
    for (int k = 0; k < n; ++k) {
        files.push_back(root + "/src/f" + std::to_string(k) + ".fits");
        std::ofstream(files.back(), std::ios::binary) << Content(k);
    }
    return files;
}

size_t FilesIn(const std::string& dir)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

}  // namespace

TEST(FileTransferJob, ACancelLeavesWholeCopiesAndNothingPartial)
{
    const std::string root = TestTempPath("transfer-cancel");
    const std::vector<std::string> src = Sources(root, 6);
    FileTransferJob job(src, root + "/dst", false, nullptr);
    job.SetBlockSize(8192);
    job.Prepare();
    // Into the middle of the fourth file.
    while (job.Done().size() < 3)
        ASSERT_GT(job.Step(), 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_GT(job.Step(), 0);
    job.Finish(StepFailed);
    EXPECT_EQ(FilesIn(root + "/dst"), 3u);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(Read(src[k]), Content(k)) << k;
        if (k < 3) {
            EXPECT_EQ(Read(job.TargetOf(src[k])), Content(k)) << k;
        }
    }
}

TEST(FileTransferJob, AWriteFaultAnywhereLosesNoSource)
{
    const std::string root = TestTempPath("transfer-fault");
    for (int fault = 1; fault <= 40; fault += 3) {
        const std::vector<std::string> src = Sources(root, 4);
        FileTransferJob job(src, root + "/dst", true, nullptr);
        job.SetBlockSize(16384);
        job.ForceCrossDevice(true);
        const int end = WithWriteFault(fault, [&] { return RunJobLoop(job); });
        EXPECT_EQ(end, StepFinished);
        size_t whole = 0;
        for (int k = 0; k < 4; ++k) {
            const bool there = fs::exists(src[k]);
            const bool moved = fs::exists(job.TargetOf(src[k]));
            // Exactly one of them, and whole.
            EXPECT_NE(there, moved) << fault << " " << k;
            EXPECT_EQ(Read(there ? src[k] : job.TargetOf(src[k])), Content(k)) << fault << " " << k;
            whole += moved ? 1 : 0;
        }
        EXPECT_EQ(FilesIn(root + "/dst"), whole) << fault;  // no temporary file left
        EXPECT_EQ(job.AnyFailed(), whole < 4) << fault;
    }
}

TEST(FileTransferJob, AMoveRenamesWithinAFileSystemAndAnExistingTargetIsAsked)
{
    const std::string root = TestTempPath("transfer-move");
    const std::vector<std::string> src = Sources(root, 3);
    std::ofstream(root + "/dst/f1.fits") << "older";
    std::vector<std::string> asked;
    FileTransferJob job(src, root + "/dst", true, [&asked](const std::string& t) {
        asked.push_back(t);
        return false;
    });
    EXPECT_EQ(RunJobLoop(job), StepFinished);
    EXPECT_EQ(asked, (std::vector<std::string>{root + "/dst/f1.fits"}));
    EXPECT_EQ(job.Done(), (std::vector<std::string>{src[0], src[2]}));
    EXPECT_FALSE(fs::exists(src[0]));
    EXPECT_EQ(Read(root + "/dst/f1.fits"), "older");
    EXPECT_EQ(Read(src[1]), Content(1));

    // Allowed, the target is replaced by a whole copy.
    FileTransferJob again({src[1]}, root + "/dst", false, [](const std::string&) { return true; });
    EXPECT_EQ(RunJobLoop(again), StepFinished);
    EXPECT_EQ(Read(root + "/dst/f1.fits"), Content(1));
    EXPECT_EQ(Read(src[1]), Content(1));
}

}  // namespace ORV_UNITY_ID
