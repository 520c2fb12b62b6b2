// The client's own requests of the command language: the table of user
// button and handler changes on a set, and the request records of
// TOOLBUTTON, SETEVENTLINK and GETEVENTINFO read into the port's typed
// operations.
#include "script/ClientRequests.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "script/ClientPort.h"
#include "script/CmdWindowRequests.h"

namespace ORV_UNITY_ID {

namespace {

// Buttons sit above this key and handlers below it: button 3 is kBase + 3, handler 127 is kBase -
// 127.
constexpr int32_t kBase = UserButtonSet::kClientBase;

// A null caption is the form that removes the button. It clears withSource and is turned into an
// empty string, because std::string must not be built from a null pointer.
UserButtonChange Button(int32_t n, const char* caption, const char* command = "B=1")
{
    UserButtonChange c;
    c.selector = n;
    c.withSource = caption != nullptr;
    c.caption = caption ? caption : "";
    c.command = command;
    return c;
}

// Flags of 0 make the change a removal. The selector -1 asks for the next free handler, -2 means
// all handlers, and below that the number is -2 - selector: -7 names handler 5.
UserButtonChange Handler(int32_t selector, int32_t flags, const char* command = "H=1")
{
    UserButtonChange c;
    c.selector = selector;
    c.withSource = flags != 0;
    c.handlerFlags = flags;
    c.command = command;
    c.hasTriggers = true;
    c.triggers = {0, {25303}};
    return c;
}

// Keeps the order of Entries(), so the expected lists also pin that order: ascending keys,
// handlers before buttons.
std::vector<int32_t> Keys(const UserButtonSet& set)
{
    std::vector<int32_t> keys;
    for (const auto& e : set.Entries())
        keys.push_back(e.key);
    return keys;
}

// Stands in for the client by writing down the arguments of the requests and giving fixed answers.
// Only the button changes do real work: they go through ApplyUserButtonChange on the fake's own
// set, so a test can check a record by the entry it leaves behind.
class FakeClient : public ClientPort {
public:
    int32_t ChangeUserButtons(const UserButtonChange& change) override
    {
        changes.push_back(change);
        return ApplyUserButtonChange(set, change);
    }
    bool RunningEventValues(bool whole, std::vector<double>& values) override
    {
        wholeAsked.push_back(whole);
        // The values are filled in even when running is false, so an array that stays empty then
        // is the doing of the request code and not of this fake. Both lists end in 7, which the
        // event test reads back as the last element.
        values = whole ? std::vector<double>{5, 5, 513, 1, 4, 0, 2, 5, 7} : std::vector<double>{0, 2, 5, 7};
        return running;
    }
    std::string DataFileName(bool importName) override { return importName ? "import.txt" : "daten.xdf"; }
    int32_t FindSet(const std::string& name, int32_t mode, bool choose) override
    {
        found.push_back(name + "/" + std::to_string(mode) + (choose ? "/choose" : ""));
        return 4;
    }
    int32_t ChangeSetLayout(int32_t n, SetLayoutCode code, std::vector<int32_t>& entries, bool read) override
    {
        // Only the number of entries is kept, not their values, so a request without a list shows
        // up as size 0.
        layouts.push_back({n, static_cast<int32_t>(code), static_cast<int32_t>(entries.size()), read ? 1 : 0});
        return 1;
    }
    int32_t ChangeSetColorRef(int32_t n, uint32_t mask, const std::array<double, 6>& values) override
    {
        // The second value is kept times ten so that a fraction survives as an integer: 0.5 is
        // recorded as 5.
        colorRefs.push_back({n, static_cast<int32_t>(mask), static_cast<int32_t>(values[1] * 10)});
        return 1;
    }
    int32_t CopySetLayout(int32_t n, int32_t source) override
    {
        copies.push_back({n, source});
        return 1;
    }
    bool MatchTables(const CmdMatchStarsBlock&) override { return false; }
    bool MapArray(const CmdMapImageBlock&) override { return false; }
    UserButtonSet set;
    std::vector<std::string> found;
    std::vector<std::vector<int32_t>> layouts;
    std::vector<std::vector<int32_t>> colorRefs;
    std::vector<std::vector<int32_t>> copies;
    std::vector<UserButtonChange> changes;
    std::vector<bool> wholeAsked;
    bool running = true;
};

}  // namespace

TEST(ClientRequests, UserButtonChangesAnswerAsTheTableSays)
{
    struct Step {
        const char* name;
        UserButtonChange change;
        int32_t answer;
        std::vector<int32_t> keys;
    };
    // The steps build on one another in a single set, so their order matters. A refused step
    // answers 0 and must leave the keys of the step before it, as button 20 does. An accepted
    // handler answers its number: 127 for the first free one, 5 for selector -7.
    const Step steps[] = {
        {"button 3", Button(3, "Drei"), 1, {kBase + 3}},
        {"button 20 refused", Button(20, "Zwanzig"), 0, {kBase + 3}},
        {"next free handler", Handler(-1, 1), 127, {kBase - 127, kBase + 3}},
        {"handler 5 by link", Handler(-7, 1), 5, {kBase - 127, kBase - 5, kBase + 3}},
        {"-2 with a source", Handler(-2, 1), 0, {kBase - 127, kBase - 5, kBase + 3}},
        {"handler without command", Handler(-9, 1, ""), 0, {kBase - 127, kBase - 5, kBase + 3}},
        {"handler 5 removed", Handler(-7, 0), 1, {kBase - 127, kBase + 3}},
        {"button removed", Button(3, nullptr), 1, {kBase - 127}},
        {"all handlers removed", Handler(-2, 0), 1, {}},
    };
    UserButtonSet set;
    for (const Step& s : steps) {
        EXPECT_EQ(ApplyUserButtonChange(set, s.change), s.answer) << s.name;
        EXPECT_EQ(Keys(set), s.keys) << s.name;
    }
}

TEST(ClientRequests, ToolButtonAndEventLinkRecordsReachThePortTyped)
{
    FakeClient client;
    std::string caption = "Plot";
    std::string command = "P=PLOT()";
    CmdPanelRequest button;
    button.code = CMD_CLIENT_TOOLBUTTON;
    // The status carries the button index in and the answer out. It counts from zero: index 2 is
    // stored under kBase + 2, while the entry's text calls it ToolButton 3.
    button.status = 2;
    button.argA.ref = caption.data();
    button.argB.ref = command.data();
    // For a button this word ends up as the flags of the entry.
    button.argC.value = 1;
    ASSERT_TRUE(CmdServeClientRequest(button, client));
    EXPECT_EQ(button.status, 1);
    ASSERT_NE(client.set.Find(kBase + 2), nullptr);
    EXPECT_EQ(client.set.Find(kBase + 2)->Text(), "Plot\nToolButton 3: P=PLOT()");
    EXPECT_EQ(client.set.Find(kBase + 2)->flags, 1);

    // The first word counts the sources that follow the second one, here two. The entry then holds
    // three triggers: the second word with its top bit set, 0x80000021, and after it the two
    // sources unchanged.
    std::vector<int32_t> list = {2, 0x21, 25303, 4 + UserButtonSet::kSetTrigger};
    std::string handler = "H=1";
    CmdPanelRequest link;
    link.code = CMD_CLIENT_TOOLBUTTON;
    // Handlers share the request code with buttons and are told apart by a negative status: -3 - 2
    // = -5 leads to the key kBase - 3.
    link.status = -3 - 2;   // link 3
    link.argA.value = 5;
    link.argB.ref = handler.data();
    link.argC.ref = list.data();
    ASSERT_TRUE(CmdServeClientRequest(link, client));
    EXPECT_EQ(link.status, 3);
    const UserButtonSet::Entry* h = client.set.Find(kBase - 3);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->flags, 5);
    ASSERT_EQ(h->TriggerCount(), 3);
    // Compared as unsigned because the top bit makes the stored int32_t negative.
    EXPECT_EQ(static_cast<uint32_t>(h->Trigger(0)), 0x80000021u);
    EXPECT_EQ(h->Trigger(2), 4 + UserButtonSet::kSetTrigger);

    // A list claiming more sources than a link can have is not read.
    std::vector<int32_t> bad = {0x7FFFFFFF, 0};
    // The status has to be set again, since the previous call wrote its answer 3 over it. The
    // flags and the command are still those of link 3.
    link.status = -4 - 2;
    link.argC.ref = bad.data();
    ASSERT_TRUE(CmdServeClientRequest(link, client));
    // The request is served all the same, but the change arrives without triggers. Trusting the
    // count would read far past the two words of the list.
    EXPECT_FALSE(client.changes.back().hasTriggers);
}

TEST(ClientRequests, EventInfoFillsTheArrayOnlyWhileAHandlerRuns)
{
    FakeClient client;
    for (const bool running : {true, false}) {
        for (const int64_t whole : {1, 0}) {
            client.running = running;
            // A new array for each pass, so that elements of an earlier pass cannot make up the
            // expected count.
            Arry info;
            CmdPanelRequest r;
            r.code = CMD_CLIENT_EVENTINFO;
            r.argA.ref = &info;
            r.argB.value = whole;
            ASSERT_TRUE(CmdServeClientRequest(r, client));
            EXPECT_EQ(r.status, running ? 1 : 0);
            // Nothing without a running handler, otherwise nine values for the whole record and
            // four for the short form.
            const uint64_t expected = !running ? 0 : whole ? 9 : 4;
            ASSERT_EQ(info.IsEmpty() ? 0 : info.GetElemCount(), expected);
            if (expected) {
                EXPECT_EQ(info.GetDouble1D(static_cast<uint32_t>(expected - 1)), 7);
            }
        }
    }
    // The port is asked in all four passes, also in the two where no handler runs; its false
    // answer is what keeps the array empty.
    EXPECT_EQ(client.wholeAsked, (std::vector<bool>{true, false, true, false}));
    CmdPanelRequest other;
    // A code this function does not handle here gives false, so the caller can tell an unserved
    // record from one served with the answer 0.
    other.code = CMD_CLIENT_DATASET;
    EXPECT_FALSE(CmdServeClientRequest(other, client));
}

// The per-set codes and the data-file name reach the port with their values
// read from the record; codes the client serves elsewhere are left alone.
TEST(ClientSetRequests, RecordsAreReadIntoThePortsOperations)
{
    FakeClient client;
    // The language's lists: as many entries as each code takes.
    int32_t symbol[4] = {0, 0, 5, 150};
    int32_t colors[7] = {0, 0, -1, -2, -2, -2, -2};
    int32_t line[6] = {0, 0, 7, -1, -1, -1};
    // The third word is the mask of the picked values; it must arrive at the port as 0x22.
    int32_t colorRef[3] = {0, 0, 0x22};
    double refValues[6] = {1, 0.5, 2, 3, 4, 5};
    // The second word names the source set and the third tells a set (0) from a plot curve (1).
    int32_t fromSet[3] = {0, 3, 0};
    int32_t fromCurve[3] = {15302, 3, 1};
    const char name[] = "mess";
    // One record and its outcome: b goes to argB, while cValue and cPtr fill the two parts of
    // argC. The field served is the return value, status what the record holds afterwards.
    struct RecordCase {
        int32_t code;
        int64_t set;
        CmdRef b;
        int64_t cValue;
        CmdRef cPtr;
        bool served;
        int32_t status;
    };
    // Served and status are separate answers: copying from a plot curve is served with status 0,
    // while code 1013 is not served and keeps its status untouched.
    const RecordCase cases[] = {
        {18, 2, name, 2 + 8, {}, true, 4},  // only the mode bits count
        {18, 0, {}, 0, {}, true, 4},                      // the user chooses
        {1051, 2, symbol, 0, {}, true, 1},
        {1048, 2, colors, 1, {}, true, 1},                     // the colours read
        {1047, 2, line, 1, {}, true, 1},                       // only 1048 reads
        {1049, 2, {}, 0, {}, true, 1},                    // no list: an empty one
        {1050, 2, colorRef, 0, refValues, true, 1},
        {1050, 2, colorRef, 0, {}, true, 1},                   // no values: nothing picked
        {1054, 2, {}, 0, fromSet, true, 1},
        {1054, 2, {}, 0, fromCurve, true, 0},                  // a plot curve: not here
        {1054, 2, {}, 0, {}, true, 0},
        {1013, 2, {}, 0, {}, false, 1013},
    };
    for (const RecordCase& c : cases) {
        CmdPanelRequest r;
        r.code = CMD_CLIENT_DATASET;
        // The status brings the per-set code in and is overwritten by the answer, so a record
        // cannot be sent twice without setting it again.
        r.status = c.code;
        r.argA.value = c.set;
        r.argB.ref = c.b;
        r.argC.ref = c.cPtr;
        r.argC.value = c.cValue;
        EXPECT_EQ(CmdServeClientRequest(r, client), c.served) << c.code;
        EXPECT_EQ(r.status, c.status) << c.code;
    }
    // Mode 2 + 8 = 10 arrives as 2, and a missing name arrives as an empty string with the choose
    // flag set.
    EXPECT_EQ(client.found, (std::vector<std::string>{"mess/2", "/0/choose"}));
    // Code 1047 is recorded with 0 in the last place although its record asked to read.
    EXPECT_EQ(client.layouts, (std::vector<std::vector<int32_t>>{
                                  {2, 1051, 4, 0}, {2, 1048, 7, 1}, {2, 1047, 6, 0}, {2, 1049, 0, 0}}));
    // The second entry comes from the record without values: its mask arrives as 0 although the
    // list said 0x22.
    EXPECT_EQ(client.colorRefs, (std::vector<std::vector<int32_t>>{{2, 0x22, 5}, {2, 0, 0}}));
    // Of the three copy records only the one naming a set reaches the port.
    EXPECT_EQ(client.copies, (std::vector<std::vector<int32_t>>{{2, 3}}));

    // The value selects the import name (1) or the data file's own name (0); the name itself comes
    // back in the record's text.
    for (int64_t which : {0, 1}) {
        CmdPanelRequest r;
        r.code = CMD_CLIENT_FILEDATA;
        r.argA.value = which;
        EXPECT_TRUE(CmdServeClientRequest(r, client));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.text, which ? "import.txt" : "daten.xdf");
    }
}

}  // namespace ORV_UNITY_ID
