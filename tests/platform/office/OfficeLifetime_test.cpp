// The office belongs to the program instance that started it: two instances
// on one user's settings each keep their own office, a killed instance
// takes its office along, a crashed office is replaced at the next
// transfer and a stopped one is ended after the call limit. The instances
// are this test program started again as a small program that drives the
// office as the program does (UnoOffice::Shared on the user's settings),
// commanded line by line.
#include "platform/office/OpenOfficeCalc.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "base/Arry.h"
#include "platform/QtOfficeProcess.h"
#include "platform/office/OfficeWatchdog.h"
#include "platform/office/UnoOffice.h"
#include "spreadsheet/CellValue.h"
#include "spreadsheet/SheetAutomationError.h"
#include "spreadsheet/SheetRequest.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

namespace fs = std::filesystem;

const char kInstanceVariable[] = "ORV_OFFICE_INSTANCE_CONFIG";

fs::path LifetimeMadeProfile()
{
    return fs::read_symlink("/proc/self/exe").parent_path() / "office-profile";
}

// A night's brightness readings in a column.
Arry LifetimeReadings()
{
    Arry a;
    a.Init1D(ArryElemType::Double, 5);
    const double v[5] = {18.21, 18.25, 18.19, 18.4, 19.02};
    for (uint32_t i = 0; i < 5; ++i)
        reinterpret_cast<double*>(a.Elem1D(0))[i] = v[i];
    return a;
}

// Starts a new workbook in the office on its first sheet; false when the
// office did not start.
bool StartNewWorkbook(OpenOfficeCalc& calc)
{
    if (!calc.Start("", 0, 0))
        return false;
    calc.BindSheets();
    calc.SheetByIndex(0);
    return true;
}

// The instance: "open" starts the office (at the first use) and opens a
// workbook with readings, "save <path>" saves and closes it, "quit" ends as
// the program ends. Answers are lines starting with '@'.
[[noreturn]] void RunInstance(const std::string& config)
{
    ::setenv("ORVANEX_CONFIG_DIR", config.c_str(), 1);
    ::setenv("ORV_OFFICE_HEADLESS", "1", 1);
    OpenOfficeCalc calc(UnoOffice::Shared());
    std::string line;
    while (std::getline(std::cin, line)) {
        std::string answer;
        try {
            if (line == "open") {
                if (!StartNewWorkbook(calc))
                    answer = "fail " + UnoOffice::Shared().LastError();
                else {
                    calc.WriteLine(LifetimeReadings(), 0, 0, true);
                    answer = "open " + std::to_string(UnoOffice::Shared().Process().Pid());
                }
            } else if (line.rfind("save ", 0) == 0) {
                calc.SaveAs(line.substr(5), 51);
                calc.Close();
                answer = "saved";
            } else if (line == "quit") {
                calc.Release();
                UnoOffice::Shared().Shutdown();
                std::printf("@bye\n");
                std::fflush(stdout);
                std::_Exit(0);
            }
        } catch (const SheetAutomationError& e) {
            answer = "fail " + std::string(e.what());
        }
        std::printf("@%s\n", answer.c_str());
        std::fflush(stdout);
    }
    std::_Exit(0);
}

class InstanceEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (const char* config = std::getenv(kInstanceVariable))
            RunInstance(config);
    }
};

const auto* const g_instanceEnvironment = ::testing::AddGlobalTestEnvironment(new InstanceEnvironment);

// One instance of the program on the given settings folder.
class Instance {
public:
    explicit Instance(const std::string& config)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kInstanceVariable, QString::fromStdString(config));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QString::fromStdString(fs::read_symlink("/proc/self/exe").string()),
                       QStringList{"--gtest_filter=CalcOfficeProfile.*"});
        EXPECT_TRUE(process_.waitForStarted(10000));
    }
    ~Instance()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

    // Sends a command; the answer without its '@', empty when none came in
    // two minutes.
    std::string Ask(const std::string& command)
    {
        process_.write((command + "\n").c_str());
        process_.waitForBytesWritten(5000);
        for (int waited = 0; waited < 120; ++waited) {
            while (process_.canReadLine()) {
                const std::string line = process_.readLine().trimmed().toStdString();
                if (!line.empty() && line[0] == '@')
                    return line.substr(1);
            }
            if (process_.state() == QProcess::NotRunning)
                break;
            process_.waitForReadyRead(1000);
        }
        return std::string();
    }
    long long Pid() const { return process_.processId(); }
    bool WaitForEnd() { return process_.waitForFinished(30000); }

private:
    QProcess process_;
};

// A process that has ended (a zombie no one reaps counts as ended).
bool ProcessGone(long long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return true;
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

bool WaitUntilGone(long long pid, int seconds)
{
    for (int i = 0; i < seconds * 10; ++i) {
        if (ProcessGone(pid))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return ProcessGone(pid);
}

// The offices (soffice.bin) of a process group.
std::vector<long long> OfficesOfGroup(long long group)
{
    std::vector<long long> out;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(e.path() / "stat");
        std::string text;
        if (!std::getline(stat, text) || text.find("(soffice.bin)") == std::string::npos)
            continue;
        // pid (comm) state ppid pgrp
        std::istringstream rest(text.substr(text.rfind(')') + 2));
        std::string state;
        long long ppid = 0, pgrp = 0;
        rest >> state >> ppid >> pgrp;
        if (pgrp == group && state != "Z")
            out.push_back(std::stoll(name));
    }
    return out;
}

// An office of the test's own on a copy of the made profile.
std::unique_ptr<UnoOffice> OwnOffice(const std::string& name)
{
    ::setenv("ORV_OFFICE_HEADLESS", "1", 1);
    OfficeStartOptions options = UnoOffice::DefaultOptions();
    options.profileDir = TestTempDir() + "/" + name;
    std::error_code ec;
    fs::copy(LifetimeMadeProfile(), options.profileDir, fs::copy_options::recursive, ec);
    return std::make_unique<UnoOffice>(options);
}

// Saves a workbook of 100 x 10000 readings through the office (in the test's
// folder); its path, empty when the office did not start.
std::string SaveLargeWorkbook(OpenOfficeCalc& calc, const std::string& name)
{
    if (!StartNewWorkbook(calc))
        return "";
    Arry m;
    const int32_t extents[2] = {100, 10000};
    m.InitN(ArryElemType::Double, 2, extents);
    for (int32_t i = 0; i < 100 * 10000; ++i)
        reinterpret_cast<double*>(m.Data())[i] = 18.2 + (i % 977) * 1e-3 + i * 1e-9;
    calc.WriteMatrix(m, 0, 0);
    const std::string book = TestTempDir() + "/" + name;
    calc.SaveAs(book, 60);
    calc.Close();
    return book;
}

// Loads the workbook read-only and reads its used range into `read`; what
// the office's failure says, empty when there was none.
std::string ReadWholeWorkbook(OpenOfficeCalc& calc, const std::string& book, CellValue& read)
{
    try {
        if (!calc.Start(book, 60, SheetStartReadOnly))
            return "the workbook was not loaded";
        SheetRequest request;
        calc.SelectSheet(request);
        calc.BindUsedRange(request);
        if (calc.ReadRange(read, 1000000) != 1)
            return "the workbook was not read";
        calc.Close();
    } catch (const SheetAutomationError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

// Two instances on one user's settings: the second one's end leaves the
// first one's office and open workbook alone.
TEST(CalcOfficeLifetime, TwoInstancesEachKeepTheirOwnOffice)
{
    const std::string config = TestTempDir() + "/user";
    std::error_code ec;
    for (const char* profile : {"/office-profile", "/office-profile-2"})
        fs::copy(LifetimeMadeProfile(), config + profile, fs::copy_options::recursive, ec);
    Instance first(config);
    const std::string a = first.Ask("open");
    ASSERT_EQ(a.rfind("open ", 0), 0u) << a;
    Instance second(config);
    const std::string b = second.Ask("open");
    ASSERT_EQ(b.rfind("open ", 0), 0u) << b;
    EXPECT_NE(a, b);
    EXPECT_NE(b, "open 0") << "the second instance runs no office of its own";
    EXPECT_EQ(second.Ask("save " + TestTempDir() + "/zweite.xlsx"), "saved");
    EXPECT_EQ(second.Ask("quit"), "bye");
    EXPECT_TRUE(second.WaitForEnd());

    const std::string book = TestTempDir() + "/erste.xlsx";
    EXPECT_EQ(first.Ask("save " + book), "saved");
    EXPECT_GT(fs::file_size(book, ec), 0u);
    EXPECT_FALSE(ProcessGone(std::stoll(a.substr(5)))) << "the first instance's office still runs";
    EXPECT_EQ(first.Ask("quit"), "bye");
    EXPECT_TRUE(WaitUntilGone(std::stoll(a.substr(5)), 30)) << "it ends with its own instance";
}

// An instance killed while its office runs takes the office along.
TEST(CalcOfficeLifetime, AKilledInstanceTakesItsOfficeAlong)
{
    const std::string config = TestTempDir() + "/killed";
    std::error_code ec;
    fs::copy(LifetimeMadeProfile(), config + "/office-profile", fs::copy_options::recursive, ec);
    Instance instance(config);
    const std::string a = instance.Ask("open");
    ASSERT_EQ(a.rfind("open ", 0), 0u) << a;
    const long long office = std::stoll(a.substr(5));
    ASSERT_GT(office, 0);
    ::kill(static_cast<pid_t>(instance.Pid()), SIGKILL);
    EXPECT_TRUE(instance.WaitForEnd());
    EXPECT_TRUE(WaitUntilGone(office, 30)) << "the office outlived the killed program";
    if (!ProcessGone(office))
        ::kill(static_cast<pid_t>(-office), SIGKILL);
}

// A transfer right after the office crashed (killed, its start program
// perhaps still running) starts a new office instead of failing.
TEST(CalcOfficeLifetime, TheFirstTransferAfterACrashStartsANewOffice)
{
    auto office = OwnOffice("crash");
    OpenOfficeCalc calc(*office);
    ASSERT_TRUE(calc.Start("", 0, 0)) << office->LastError();
    calc.Close();
    const long long group = office->Process().Group();
    const std::vector<long long> offices = OfficesOfGroup(group);
    ASSERT_FALSE(offices.empty());
    for (long long pid : offices)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(StartNewWorkbook(calc)) << office->LastError();
    calc.WriteLine(LifetimeReadings(), 0, 0, true);
    const std::string book = TestTempDir() + "/nach-absturz.xlsx";
    calc.SaveAs(book, 51);
    calc.Close();
    std::error_code ec;
    EXPECT_GT(fs::file_size(book, ec), 0u);
    office->Shutdown();
}

// The state letters of the processes of a process group that are not yet
// reaped (R, S, T, Z ...).
std::vector<char> GroupStates(long long group)
{
    std::vector<char> out;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(e.path() / "stat");
        std::string text;
        if (!std::getline(stat, text) || text.rfind(')') == std::string::npos)
            continue;
        std::istringstream rest(text.substr(text.rfind(')') + 2));
        char state = '?';
        long long ppid = 0, pgrp = 0;
        rest >> state >> ppid >> pgrp;
        if (pgrp == group)
            out.push_back(state);
    }
    return out;
}

// Waits until done() holds, looking every 50 ms, at most limit; whether it
// held.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A stopped office: the call gives up after the limit with a message naming
// the office, the office is ended, and the next transfer gets a new one.
// Each step waits for what it looks for: the call is made once every
// process of the office has stopped, and the office is let go on only once
// the call has come back (or, should the limit never act, after the limit
// many times over, so that this shows as a failure instead of a hang).
TEST(CalcOfficeLifetime, AStoppedOfficeIsEndedAfterTheCallLimit)
{
    constexpr int kLimitMs = 3000;
    constexpr std::chrono::milliseconds kGiveUp(40 * kLimitMs);
    auto office = OwnOffice("stopped");
    OpenOfficeCalc calc(*office);
    ASSERT_TRUE(StartNewWorkbook(calc)) << office->LastError();
    // The limit shortened once the office runs, so that a slow start on a
    // busy machine is not taken for a hang.
    office->SetCallTimeout(kLimitMs);
    const long long group = office->Process().Group();
    ASSERT_GT(group, 0);
    ::kill(static_cast<pid_t>(-group), SIGSTOP);
    const auto allStopped = [group] {
        const std::vector<char> states = GroupStates(group);
        return !states.empty() &&
               std::all_of(states.begin(), states.end(), [](char c) { return c == 'T' || c == 'Z'; });
    };
    if (!WaitUntil(allStopped, kGiveUp)) {
        ::kill(static_cast<pid_t>(-group), SIGCONT);
        FAIL() << "the office's processes did not stop";
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool returned = false;
    std::thread resume([&] {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, kGiveUp, [&] { return returned; });
        ::kill(static_cast<pid_t>(-group), SIGCONT);
    });
    const auto letGo = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            returned = true;
        }
        changed.notify_all();
        resume.join();
    };
    std::string message;
    std::string shown;
    try {
        calc.WriteLine(LifetimeReadings(), 0, 0, true);
    } catch (const SheetAutomationError& e) {
        message = e.Message();
        shown = e.what();
    }
    const bool ended = WaitUntil([group] { return OfficesOfGroup(group).empty(); }, kGiveUp);
    // The helper goes before anything below can end the test early.
    letGo();
    EXPECT_EQ(message, "LibreOffice Calc hat 3 s lang nicht geantwortet und wurde beendet.");
    EXPECT_EQ(shown, message) << "the user is told the reason alone";
    EXPECT_TRUE(ended) << "the stopped office was not ended";
    office->SetCallTimeout(60000);
    calc.Release();
    ASSERT_TRUE(StartNewWorkbook(calc)) << office->LastError();
    calc.WriteLine(LifetimeReadings(), 0, 0, true);
    calc.Close();
    office->Shutdown();
}

// A large workbook takes the office longer than a call's limit to load
// and read, and the program as long to take in its million cells while the
// office waits: the call is worked on all the while, however slowly a busy
// machine lets it go, so the office is not taken for a hung one and ended;
// the workbook comes in whole.
TEST(CalcOfficeLifetime, ALargeWorkbookLoadingLongerThanTheLimitIsNotEnded)
{
    auto office = OwnOffice("gross");
    OpenOfficeCalc calc(*office);
    const std::string book = SaveLargeWorkbook(calc, "gross.ods");
    ASSERT_FALSE(book.empty()) << office->LastError();
    office->SetCallTimeout(400);
    CellValue read;
    const std::string failure = ReadWholeWorkbook(calc, book, read);
    office->SetCallTimeout(60000);
    EXPECT_EQ(failure, "");
    int64_t cells = 0;
    if (failure.empty())
        for (const CellValue& row : read.array->cells)
            cells += int64_t(row.array->cells.size());
    EXPECT_EQ(cells, 100 * 10000);
    calc.Release();
    office->Shutdown();
}

// An office that keeps working is ended all the same when a call runs
// longer than its whole bound, or when its memory passes the ceiling: the
// load of a large workbook gives up with the words of a hung office and
// the reason, the office is gone, and the next transfer gets a new one.
// (The bounds are shortened here; the program's are 300 s and 4 GB.)
TEST(CalcOfficeLifetime, AnOfficeWorkingBeyondItsBoundsIsEndedWithTheReason)
{
    auto office = OwnOffice("grenzen");
    OpenOfficeCalc calc(*office);
    const std::string book = SaveLargeWorkbook(calc, "grenzen.ods");
    ASSERT_FALSE(book.empty()) << office->LastError();
    // The memory ceiling is set 40 MB above the fresh office's.
    const struct {
        const char* name;
        int wholeMs;
        bool ceiling;
        std::string message;  // its start, then its end
        std::string end;
    } cases[] = {
        {"whole bound", 1000, false, "LibreOffice Calc hat 1 s lang nicht geantwortet und wurde beendet: ",
         "länger darf das Lesen oder Schreiben einer Arbeitsmappe nicht dauern."},
        {"memory ceiling", 300000, true, "LibreOffice Calc hat ", " MB Speicher."},
    };
    office->Shutdown();
    for (const auto& c : cases) {
        ASSERT_TRUE(calc.Start("", 0, 0)) << office->LastError();
        calc.Close();
        const long long group = office->Process().Group();
        // The settling office's resident size moves by tens of MB from one
        // look to the next: the ceiling counts from the least of a few looks.
        unsigned long long idle = 0;
        for (int look = 0; look < 6; ++look) {
            const unsigned long long now = ProcessGroupLoad(group).residentBytes;
            if (now > 0 && (idle == 0 || now < idle))
                idle = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_GT(idle, 0u);
        const unsigned long long ceiling = c.ceiling ? idle + (40ull << 20) : 4ull << 30;
        office->Watchdog().SetBounds(c.wholeMs, ceiling);
        CellValue read;
        const std::string failure = ReadWholeWorkbook(calc, book, read);
        office->Watchdog().SetBounds(OfficeWatchdog::kDefaultWholeMs, OfficeWatchdog::kDefaultMemoryCeiling);
        EXPECT_EQ(failure.substr(0, c.message.size()), c.message) << c.name << ": " << failure;
        if (c.ceiling) {
            EXPECT_NE(failure.find(" s lang nicht geantwortet und wurde beendet: es belegte mehr als " +
                                   std::to_string(ceiling >> 20) + " MB Speicher."),
                      std::string::npos)
                << failure;
        }
        EXPECT_GE(failure.size(), c.end.size()) << c.name;
        if (failure.size() >= c.end.size()) {
            EXPECT_EQ(failure.substr(failure.size() - c.end.size()), c.end) << c.name;
        }
        // The office may go between two looks at the group: each one it
        // still has is waited for.
        for (const long long pid : OfficesOfGroup(group))
            EXPECT_TRUE(WaitUntilGone(pid, 10)) << c.name << ": office " << pid;
        calc.Release();
    }
    // The next transfer starts a new office within the program's bounds.
    ASSERT_TRUE(calc.Start(book, 60, SheetStartReadOnly)) << office->LastError();
    calc.Close();
    calc.Release();
    office->Shutdown();
}

}  // namespace ORV_UNITY_ID
