#include "image/FilePrefetch.h"

#include "support/TestEnv.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Pages of the file the system holds in its cache, of all its pages.
std::pair<size_t, size_t> ResidentPages(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size == 0) {
        if (fd >= 0)
            ::close(fd);
        return {0, 0};
    }
    void* map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return {0, 0};
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((size_t(st.st_size) + page - 1) / page);
    size_t resident = 0;
    if (::mincore(map, size_t(st.st_size), in.data()) == 0)
        for (unsigned char c : in)
            resident += c & 1;
    ::munmap(map, size_t(st.st_size));
    return {resident, in.size()};
}

} // namespace

// A frame file put out of the cache is read back in after the advice; the
// advice reads nothing itself, so the wait for the system is bounded.
TEST(FilePrefetch, BringsTheFileIntoTheCache)
{
    const std::string path = TestTempPath("prefetch_frame.bin");
    {
        std::vector<uint8_t> bytes(size_t(4) << 20);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 131);
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        ASSERT_EQ(std::fflush(f), 0);
        ::fsync(::fileno(f));
        std::fclose(f);
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    PrefetchFile(path);
    std::pair<size_t, size_t> pages = ResidentPages(path);
    for (int wait = 0; wait < 3000 && pages.first < pages.second; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pages = ResidentPages(path);
    }
    EXPECT_GT(pages.second, 0u);
    EXPECT_EQ(pages.first, pages.second);
    std::remove(path.c_str());
}

// Names that are no regular file are passed over without blocking: a
// missing file, a folder, an empty name and a pipe without a writer.
TEST(FilePrefetch, PassesOverWhatIsNoFile)
{
    const std::string fifo = TestTempPath("prefetch_fifo");
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {TestTempPath("no_such_frame.fits"), TestTempDir(), std::string(), fifo})
        PrefetchFile(name);
    std::remove(fifo.c_str());
}

}  // namespace ORV_UNITY_ID
