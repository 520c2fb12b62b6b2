// The watchdog of the calls into the office: an office that stands still is
// ended at the call's limit; a call still worked on, by the office or by the
// program taking in its answer, is given more time, but never beyond the
// call's whole bound, and an office whose memory passes the ceiling is
// ended at once, however busy it is and however short its calls are. Each
// tells its reason in the words of a hung office.
#include "platform/office/OfficeWatchdog.h"

#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace ORV_UNITY_ID {

namespace {

// An office as the watchdog reads it: its processor time grows while it
// works; its memory is what the case sets. The program's side of the call
// uses ownStep microseconds between two looks.
struct FakeOffice {
    std::atomic<bool> working{true};
    std::atomic<unsigned long long> resident{300ull << 20};
    std::atomic<long long> ticks{0};
    std::atomic<long long> ownStep{0};
    std::atomic<long long> own{0};
    std::atomic<int> looks{0};
    std::atomic<int> ended{0};

    OfficeLoad Measure()
    {
        ++looks;
        OfficeLoad load;
        load.ticks = working ? ++ticks : ticks.load();
        load.residentBytes = resident;
        load.ownMicros = own += ownStep;
        return load;
    }
};

bool WaitForExpiry(const OfficeWatchdog& watchdog)
{
    for (int i = 0; i < 600 && !watchdog.Expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return watchdog.Expired();
}

}  // namespace

TEST(OfficeWatchdog, EachBoundEndsTheOfficeWithItsReason)
{
    const struct {
        const char* name;
        bool working;
        long long ownStep;  // the program's side, microseconds between two looks
        unsigned long long resident;
        int callMs;
        OfficeWatchdog::Reason reason;
        std::string text;  // the message's start
    } cases[] = {
        {"stands still", false, 0, 300ull << 20, 200, OfficeWatchdog::Reason::Hung,
         "LibreOffice Calc hat 1 s lang nicht geantwortet und wurde beendet."},
        // The program's idle threads wake now and then while it waits.
        {"stands still while the program idles", false, 200, 300ull << 20, 200, OfficeWatchdog::Reason::Hung,
         "LibreOffice Calc hat 1 s lang nicht geantwortet und wurde beendet."},
        {"works without end", true, 0, 300ull << 20, 200, OfficeWatchdog::Reason::TooLong,
         "LibreOffice Calc hat 2 s lang nicht geantwortet und wurde beendet: länger darf das Lesen oder Schreiben "
         "einer Arbeitsmappe nicht dauern."},
        {"its answer taken in without end", false, 200000, 300ull << 20, 200, OfficeWatchdog::Reason::TooLong,
         "LibreOffice Calc hat 2 s lang nicht geantwortet und wurde beendet: länger darf das Lesen oder Schreiben "
         "einer Arbeitsmappe nicht dauern."},
        {"grows while it works", true, 0, 5ull << 30, 60000, OfficeWatchdog::Reason::TooLarge,
         "LibreOffice Calc hat "},
    };
    for (const auto& c : cases) {
        FakeOffice office;
        office.working = c.working;
        office.ownStep = c.ownStep;
        office.resident = c.resident;
        OfficeWatchdog watchdog([&office] { ++office.ended; }, [&office] { return office.Measure(); });
        // The program's bounds unless a case shortens them.
        EXPECT_EQ(watchdog.WholeBoundMs(), 300000) << c.name;
        EXPECT_EQ(watchdog.MemoryCeiling(), 4ull << 30) << c.name;
        watchdog.SetBounds(2000, 4ull << 30);
        watchdog.Arm(c.callMs);
        ASSERT_TRUE(WaitForExpiry(watchdog)) << c.name;
        EXPECT_EQ(office.ended, 1) << c.name;
        EXPECT_EQ(watchdog.ExpiredReason(), c.reason) << c.name;
        const std::string text = OfficeEndedText(watchdog, 1000);
        EXPECT_EQ(text.substr(0, c.text.size()), c.text) << c.name;
        if (c.reason == OfficeWatchdog::Reason::TooLarge) {
            EXPECT_NE(text.find(" s lang nicht geantwortet und wurde beendet: es belegte mehr als 4096 MB Speicher."),
                      std::string::npos)
                << text;
        }
        watchdog.Disarm();
    }
}

// A call within both bounds that is still worked on, by the office (a large
// workbook loading) or by the program taking in the office's answer while
// the office waits (a million cells), is given the call's limit again and
// again and never ended, however many limits a busy machine makes it take;
// a call that ends in time disarms the watch.
TEST(OfficeWatchdog, ACallStillWorkedOnWithinItsBoundsIsNotEnded)
{
    const struct {
        const char* name;
        bool officeWorks;
        long long ownStep;  // microseconds between two looks
    } cases[] = {
        {"the office works", true, 0},
        {"the program takes in the answer", false, 20000},
    };
    for (const auto& c : cases) {
        FakeOffice office;
        office.working = c.officeWorks;
        office.ownStep = c.ownStep;
        OfficeWatchdog watchdog([&office] { ++office.ended; }, [&office] { return office.Measure(); });
        // No memory looks: each look is then one of the two before a limit
        // is given again.
        watchdog.SetBounds(OfficeWatchdog::kDefaultWholeMs, 0);
        watchdog.Arm(100);
        // Past twelve call limits, each taken for work.
        while (office.looks < 2 * 12 && !watchdog.Expired())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        watchdog.Disarm();
        EXPECT_FALSE(watchdog.Expired()) << c.name;
        EXPECT_EQ(office.ended, 0) << c.name;
        EXPECT_EQ(watchdog.ExpiredReason(), OfficeWatchdog::Reason::None) << c.name;
    }
}

// The program's side of a call is the work of its threads but the watch
// thread that looks: another thread's work counts, the looking thread's own
// does not.
TEST(OfficeWatchdog, TheProgramsSideIsTheWorkOfItsOtherThreads)
{
    // Spins until the calling thread has used the time, however busy the
    // machine is.
    const auto spin = [](long long micros) {
        const auto used = [] {
            timespec t{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
        };
        const long long start = used();
        volatile double sink = 0;
        while (used() - start < micros)
            for (int i = 0; i < 1000; ++i)
                sink = sink + i;
    };
    const long long start = OwnWorkMicros();
    ASSERT_GE(start, 0);
    spin(200000);
    const long long afterOwn = OwnWorkMicros();
    std::thread other([&] { spin(200000); });
    other.join();
    const long long afterOther = OwnWorkMicros();
    EXPECT_LT(afterOwn - start, 100000) << "the looking thread's own work";
    EXPECT_GE(afterOther - afterOwn, 200000) << "another thread's work";
}

// A transfer made of many short calls (a workbook read block by block): its
// office's memory is looked at all the same, and the office passing its
// ceiling is ended, though no single call lasts the half second between
// two looks.
TEST(OfficeWatchdog, AnOfficeGrowingThroughManyShortCallsIsEnded)
{
    FakeOffice office;
    office.resident = 5ull << 30;
    OfficeWatchdog watchdog([&office] { ++office.ended; }, [&office] { return office.Measure(); });
    for (int call = 0; call < 100 && !watchdog.Expired(); ++call) {
        watchdog.Arm(60000);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        watchdog.Disarm();
    }
    EXPECT_TRUE(watchdog.Expired());
    EXPECT_EQ(watchdog.ExpiredReason(), OfficeWatchdog::Reason::TooLarge);
    EXPECT_EQ(office.ended, 1);
}

// An office ended just as its call finished anyway (the memory looked at
// while the call returned): the next call into it fails, and tells the
// reason, as the call that was running would have; once told, or with a new
// office, the calls start unexpired.
TEST(OfficeWatchdog, AnEndingAsTheCallFinishesIsToldByTheNextCall)
{
    FakeOffice office;
    office.working = true;
    office.resident = 5ull << 30;
    OfficeWatchdog watchdog([&office] { ++office.ended; }, [&office] { return office.Measure(); });
    watchdog.Arm(60000);
    ASSERT_TRUE(WaitForExpiry(watchdog));
    watchdog.Disarm();  // the call had its answer
    office.resident = 300ull << 20;
    watchdog.Arm(60000);  // the next call, into the ended office
    EXPECT_TRUE(watchdog.Expired());
    EXPECT_EQ(watchdog.ExpiredReason(), OfficeWatchdog::Reason::TooLarge);
    EXPECT_NE(OfficeEndedText(watchdog, 1000).find("es belegte mehr als 4096 MB Speicher."), std::string::npos);
    watchdog.Told();
    watchdog.Disarm();
    watchdog.Arm(60000);
    EXPECT_FALSE(watchdog.Expired());
    EXPECT_EQ(watchdog.ExpiredReason(), OfficeWatchdog::Reason::None);
    watchdog.Disarm();
    EXPECT_EQ(office.ended, 1);
}

}  // namespace ORV_UNITY_ID
