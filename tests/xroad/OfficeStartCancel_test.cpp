// The office's start as a user cancels it through the window system: the
// first import of a fresh installation starts the office on a new profile,
// the office ends once and starts again to take it up, and "Abbrechen" in
// the start's progress dialog, clicked after that restart, ends the start
// at once: no office process is left and nothing is imported.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "xroad/XRoadSteps.h"

namespace ORV_UNITY_ID {

namespace {

using xroad::Window;
using xroad::XSession;

// The process's parent and name from /proc/<pid>/stat; false when it is gone.
bool ProcessStat(pid_t pid, pid_t& parent, std::string& name)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return false;
    const size_t open = stat.find('(');
    const size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return false;
    name = stat.substr(open + 1, close - open - 1);
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    rest >> state >> parent;
    return state != "Z";
}

// The office processes (soffice*, oosplash) among the program's
// descendants.
std::set<pid_t> OfficesOf(pid_t program)
{
    std::vector<std::pair<pid_t, std::pair<pid_t, std::string>>> all;
    if (DIR* d = opendir("/proc")) {
        while (dirent* e = readdir(d)) {
            const pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
            pid_t parent = 0;
            std::string name;
            if (pid > 0 && ProcessStat(pid, parent, name))
                all.push_back({pid, {parent, name}});
        }
        closedir(d);
    }
    std::set<pid_t> family = {program};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, info] : all)
            if (family.count(info.first) && family.insert(pid).second)
                grew = true;
    }
    std::set<pid_t> offices;
    for (const auto& [pid, info] : all)
        if (family.count(pid) && (info.second.rfind("soffice", 0) == 0 || info.second == "oosplash"))
            offices.insert(pid);
    return offices;
}

// The office listens on the program's pipe ("orvanex-office-<uid>-<pid>"):
// a socket bound to its name.
bool PipeListening(pid_t program)
{
    const std::string name = "orvanex-office-" + std::to_string(::getuid()) + "-" + std::to_string(program);
    std::ifstream in("/proc/net/unix");
    std::string line;
    while (std::getline(in, line))
        if (line.find(name) != std::string::npos)
            return true;
    return false;
}

class XOfficeStartCancel : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x.Ready()) << "X server or window manager did not start"; }
    void TearDown() override
    {
        if (HasFailure())
            x.ReportFailure("office_start", testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    XSession x;
};

}  // namespace

TEST_F(XOfficeStartCancel, AbbrechenAfterTheOfficesRestartLeavesNoOfficeAndImportsNothing)
{
    if (!xroad::OnPath("soffice"))
        GTEST_SKIP() << "LibreOffice Calc (soffice) is not installed: the workbook import has no office to start";
    const std::string book = xroad::WriteMeasurementWorkbook(x.Dir() + "/messung.xlsx");
    const long empty = xroad::StartWithoutImageWindow(x);
    ASSERT_GE(empty, 0) << "the program did not start to its menus; active: " << x.ActiveTitle();

    // Datei > Import > Excel Arbeitsmappe... (Alt+D, I, I, E), the workbook
    // typed into the file dialog: the office starts, its dialog shows.
    ASSERT_TRUE(xroad::ChooseWorkbookToImport(x, book)) << "no file dialog; active: " << x.ActiveTitle();
    const pid_t program = x.ProgramPid();
    std::set<pid_t> first;
    ASSERT_TRUE(xroad::WaitUntil([&] { return !(first = OfficesOf(program)).empty(); }, 60)) << "no office started";
    ASSERT_TRUE(x.WaitActive("^LibreOffice Calc wird gestartet", 60)) << "no start dialog; active: " << x.ActiveTitle();
    // The office on its new profile ends and starts again.
    std::set<pid_t> second;
    ASSERT_TRUE(xroad::WaitUntil(
        [&] {
            second = OfficesOf(program);
            for (const pid_t pid : second)
                if (!first.count(pid))
                    return true;
            return false;
        },
        120))
        << "the office did not start again";
    // Once the restarted office listens on the pipe, while it still takes
    // up its profile, "&Abbrechen" (Alt+A) in the dialog, the active window
    // since the start began.
    ASSERT_TRUE(xroad::WaitUntil([&] { return PipeListening(program); }, 60)) << "the office opened no pipe";
    x.Key("alt+a");
    x.Shot("office_start", "01_cancelled_after_restart");
    EXPECT_TRUE(x.WaitGone("^LibreOffice Calc wird gestartet", 10)) << "the dialog stayed";
    EXPECT_TRUE(xroad::WaitUntil([&] { return OfficesOf(program).empty(); }, 15)) << "an office process is left";
    for (const pid_t pid : second)
        EXPECT_NE(::kill(-pid, 0), 0) << "a process of the office's group " << pid << " is left";

    // Nothing is imported: no range prompt, no office window, no data view;
    // the main window comes back as it was.
    EXPECT_FALSE(x.WaitWindow("^Excel Arbeitsmappe einlesen$|LibreOffice Calc$", 5))
        << "the import went ahead; active: " << x.ActiveTitle();
    EXPECT_TRUE(xroad::WaitUntil([&] { return !x.Minimised(x.MainWindow().id); }, 10));
    EXPECT_NEAR(x.EmptyDocumentArea(), empty, 2000) << "a window was left behind";
    for (const Window& w : x.Windows())
        EXPECT_TRUE(w.title.rfind("Orvanex", 0) == 0) << "left open: " << w.title;
    x.Shot("office_start", "02_cancelled");
    EXPECT_TRUE(x.ProgramRunning());
}

}  // namespace ORV_UNITY_ID
