// The watchdog of the calls into the office: an office that stands still is
// ended at the call's limit; one that keeps working is given more time, but
// never beyond the call's whole bound, and one whose memory passes the
// ceiling is ended at once, however busy it is and however short its calls
// are. Each tells its reason in the words of a hung office.
#include "platform/office/OfficeWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace ORV_UNITY_ID {

namespace {

// An office as the watchdog reads it: its processor time grows while it
// works; its memory is what the case sets.
struct FakeOffice {
    std::atomic<bool> working{true};
    std::atomic<unsigned long long> resident{300ull << 20};
    std::atomic<long long> ticks{0};
    std::atomic<int> ended{0};

    OfficeLoad Measure()
    {
        OfficeLoad load;
        load.ticks = working ? ++ticks : ticks.load();
        load.residentBytes = resident;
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
        unsigned long long resident;
        int callMs;
        OfficeWatchdog::Reason reason;
        std::string text;  // the message's start
    } cases[] = {
        {"stands still", false, 300ull << 20, 200, OfficeWatchdog::Reason::Hung,
         "LibreOffice Calc hat 1 s lang nicht geantwortet und wurde beendet."},
        {"works without end", true, 300ull << 20, 200, OfficeWatchdog::Reason::TooLong,
         "LibreOffice Calc hat 2 s lang nicht geantwortet und wurde beendet: länger darf das Lesen oder Schreiben "
         "einer Arbeitsmappe nicht dauern."},
        {"grows while it works", true, 5ull << 30, 60000, OfficeWatchdog::Reason::TooLarge,
         "LibreOffice Calc hat "},
    };
    for (const auto& c : cases) {
        FakeOffice office;
        office.working = c.working;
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

// A working office within both bounds is given the call's limit again and
// again and never ended, however many limits its work takes (a large
// workbook loading on a busy machine); a call that ends in time disarms the
// watch.
TEST(OfficeWatchdog, AWorkingOfficeWithinItsBoundsIsNotEnded)
{
    FakeOffice office;
    OfficeWatchdog watchdog([&office] { ++office.ended; }, [&office] { return office.Measure(); });
    // No memory looks: each look at the office is then one of the two
    // before a limit is given again.
    watchdog.SetBounds(OfficeWatchdog::kDefaultWholeMs, 0);
    watchdog.Arm(100);
    // Past sixteen call limits, each taken for work.
    while (office.ticks < 2 * 16 && !watchdog.Expired())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    watchdog.Disarm();
    EXPECT_FALSE(watchdog.Expired());
    EXPECT_EQ(office.ended, 0);
    EXPECT_EQ(watchdog.ExpiredReason(), OfficeWatchdog::Reason::None);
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
