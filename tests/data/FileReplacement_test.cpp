#include "data/FileReplacement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(FileReplacementNamed, LibraryWritesTheTemporaryNameThenItReplacesTheTarget)
{
    const std::string target = TestTempPath("named.dat");
    WriteAll(target, "old");
    ::chmod(target.c_str(), 0640);
    FileReplacement r;
    ASSERT_EQ(r.BeginNamed(target.c_str()), 0);
    const std::string temp = r.TempPath();
    // A hidden name beside the target.
    const std::string name = target.substr(target.rfind('/') + 1);
    EXPECT_EQ(temp.rfind(TestTempDir() + "/." + name + ".", 0), 0u) << temp;
    // A library that refuses existing files makes the name again.
    ::unlink(temp.c_str());
    WriteAll(temp, "new");
    ::chmod(temp.c_str(), 0666);
    EXPECT_EQ(ReadAll(target), "old");
    ASSERT_EQ(r.CommitNamed(), 0);
    EXPECT_EQ(ReadAll(target), "new");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_NE(::access(temp.c_str(), F_OK), 0);
}

TEST(FileReplacementNamed, AbortLeavesTheTargetAndRemovesTheTemporaryFile)
{
    const std::string target = TestTempPath("kept.dat");
    WriteAll(target, "old");
    std::string temp;
    {
        FileReplacement r;
        ASSERT_EQ(r.BeginNamed(target.c_str()), 0);
        temp = r.TempPath();
        WriteAll(temp, "partial");
        r.AbortNamed();
    }
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_NE(::access(temp.c_str(), F_OK), 0);
}

TEST(FileReplacementNamed, MissingTemporaryFileFailsTheCommit)
{
    const std::string target = TestTempPath("gone.dat");
    FileReplacement r;
    ASSERT_EQ(r.BeginNamed(target.c_str()), 0);
    ::unlink(r.TempPath().c_str());
    EXPECT_NE(r.CommitNamed(), 0);
    EXPECT_NE(::access(target.c_str(), F_OK), 0);
}

TEST(FileReplacementNamed, UnwritableFolderFails)
{
    FileReplacement r;
    EXPECT_NE(r.BeginNamed((TestTempPath("no-folder") + "/x.dat").c_str()), 0);
    EXPECT_FALSE(r.Active());
}

}  // namespace

}  // namespace ORV_UNITY_ID
