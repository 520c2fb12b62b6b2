// Per-process test environment (see TestEnv.h).
#include "support/TestEnv.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "base/ProcessSetup.h"

namespace {

std::string g_tempDir;

void RemoveTempDir()
{
    std::error_code ec;
    if (!g_tempDir.empty())
        std::filesystem::remove_all(g_tempDir, ec);
}

// Made on first use: registrations run during static initialisation.
std::vector<void (*)()>& EachTestResets()
{
    static std::vector<void (*)()> resets;
    return resets;
}

}  // namespace

void InitTestEnvironment()
{
    KeepStdFdsOpen();
    std::setlocale(LC_NUMERIC, "C");
    std::string base = std::filesystem::temp_directory_path().string() + "/orvanex-test-XXXXXX";
    if (!mkdtemp(base.data()))
        throw std::runtime_error("mkdtemp failed");
    g_tempDir = base;
    std::atexit(RemoveTempDir);
    // Settings of the program (registry store) live in the test's own folder.
    setenv("ORVANEX_CONFIG_DIR", (g_tempDir + "/config").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_tempDir + "/xdg").c_str(), 1);
}

EachTestReset::EachTestReset(void (*reset)())
{
    EachTestResets().push_back(reset);
}

void RunEachTestResets()
{
    for (void (*reset)() : EachTestResets())
        reset();
}

const std::string& TestTempDir()
{
    return g_tempDir;
}

std::string TestTempPath(const std::string& name)
{
    static int counter = 0;
    return g_tempDir + "/" + std::to_string(++counter) + "_" + name;
}

std::string TestSourcePath(const char* thisFile, const std::string& relative)
{
    namespace fs = std::filesystem;
    fs::path file(thisFile);
    // A relative __FILE__ is relative to the build folder, the folder above
    // the one that holds the test programs.
    if (file.is_relative())
        file = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / file;
    return (file.parent_path() / relative).lexically_normal().string();
}
