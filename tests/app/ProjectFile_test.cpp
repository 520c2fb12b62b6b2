// The project file without windows: a workspace written and read back, and
// the header's versions and counters as a reader takes them.
#include "app/ProjectFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/LeBytes.h"
#include "data/QuelmoData.h"
#include "data/XdfEntryType.h"
#include "fuzz/ProjectReadAll.h"
#include "settings/Edition.h"
#include "support/DiagramFixtures.h"

namespace ORV_UNITY_ID {

namespace {

using Bytes = std::vector<uint8_t>;

// A workspace with set 2 holding data, one plot record, a user button and
// layer names, written into memory; header points at its header record.
Bytes WriteWorkspace(size_t* header)
{
    DetachedWorkspace ws;
    (void)ws.store.EnsureSet(2);
    QuelmoData* set = ws.store.GetSet(2);
    set->X.InitCopy(*ValuesArry({1, 2, 3}), ArryElemType::Double, 0);
    set->Y.InitCopy(*ValuesArry({4, 5, 6}), ArryElemType::Double, 0);
    ProjectWindowRecord plot;
    plot.kind = 1;
    plot.idOffset = 4;
    plot.placement = {10, 20, 300, 200, kStyleVisible | kStyleMinimized};
    ws.windows.push_back(plot);
    (void)ws.buttons.Define(2, std::string("Knopf"), "V1 = 2", 0);
    ws.state.palette[3] = 0x112233;
    ws.state.layerNamesCustomised = true;
    std::memcpy(ws.state.layerNames.data(), "Rohdaten", 8);
    XtdMemFile f;
    f.InitForWriting(0, "");
    EXPECT_EQ(WriteProject(f, ws, true, nullptr), nullptr);
    EXPECT_EQ(f.Close(true), nullptr);
    Bytes b(f.Bytes(), f.Bytes() + f.DataLength());
    const Bytes tag = {0x22, 0x66, 0x02, 0x00};
    *header = static_cast<size_t>(std::search(b.begin(), b.end(), tag.begin(), tag.end()) - b.begin());
    return b;
}


// Three sets of a night's measurements (0, 1 and 2 holding data), written
// into memory; the offsets of the header and of each set record's head go
// to header and records.
Bytes WriteThreeSets(size_t* header, std::vector<size_t>* records)
{
    DetachedWorkspace ws;
    (void)ws.store.EnsureSet(2);
    for (uint32_t n = 0; n < 3; ++n) {
        QuelmoData* set = ws.store.GetSet(n);
        set->X.InitCopy(*ValuesArry({0.5, 1.5, 2.5, 3.5}), ArryElemType::Double, 0);
        set->Y.InitCopy(*ValuesArry({18.2 + n, 18.4 + n, 18.1 + n, 19.0 + n}), ArryElemType::Double, 0);
        set->SetTitle(("Helligkeit " + std::to_string(n + 1)).c_str());
    }
    XtdMemFile f;
    f.InitForWriting(0, "");
    EXPECT_EQ(WriteProject(f, ws, true, nullptr), nullptr);
    EXPECT_EQ(f.Close(true), nullptr);
    Bytes b(f.Bytes(), f.Bytes() + f.DataLength());
    XtdMemFile in;
    EXPECT_EQ(in.AttachForeign(b.data(), b.size()), nullptr);
    for (uint32_t i = 0; i <= in.LastEntry(); ++i)
        if (in.GetEntryType(i) == XdfStoreSet)
            records->push_back(in.GetEntry(i).offset);
    *header = in.GetEntry(static_cast<uint32_t>(in.FindEntry(0, XdfProject))).offset;
    return b;
}

}  // namespace

TEST(ProjectFile, HeaderFieldsAsAReaderTakesThem)
{
    size_t h = 0;
    const Bytes good = WriteWorkspace(&h);
    ASSERT_LT(h, good.size());
    struct Case {
        const char* name;
        uint16_t version;
        int32_t plotCounter;  // stored value
        int32_t plotRestored;
        bool palette;
        bool layerNames;
        size_t buttons;
    };
    const Case cases[] = {
        {"current", 2, 4, 15306, true, true, 1},
        {"last plot id", 2, 4998, 20300, true, true, 1},
        {"past the plot ids", 2, 4999, 15312, true, true, 1},
        {"below the plot ids", 2, -1, 15312, true, true, 1},
        // Version 1: buttons as string records, which this file does not hold.
        {"version 1", 1, 4, 15306, true, false, 0},
        {"version 0", 0, 4, 15306, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        PutU16LE(&b[h + 2], c.version);
        PutI32LE(&b[h + 24], c.plotCounter);
        XtdMemFile f;
        ASSERT_EQ(f.AttachForeign(b.data(), b.size()), nullptr);
        DetachedWorkspace ws;
        const ProjectReadResult result = ReadProject(f, ws);
        if (c.version >= 2) {
            EXPECT_EQ(result.error, nullptr);
        }
        EXPECT_EQ(ws.Counter(1), c.plotRestored);
        EXPECT_EQ(ws.state.palette[3] == 0x112233u, c.palette);
        EXPECT_EQ(!ws.layerNames.empty(), c.layerNames);
        if (c.layerNames) {
            EXPECT_STREQ(reinterpret_cast<const char*>(ws.layerNames.data()), "Rohdaten");
        }
        EXPECT_EQ(ws.buttons.Entries().size(), c.buttons);
        ASSERT_EQ(ws.windows.size(), 1u);
        EXPECT_EQ(ws.windows[0].idOffset, 4);
        EXPECT_EQ(ws.store.SetCount(), 3u) << "sets 0 and 1 emptied, set 2 read";
    }
}

// A damaged count or set number is taken only as far as the file backs it:
// no more records than the file holds, and no empty sets made up beyond the
// room a read may open past the sets held.
TEST(ProjectFile, CountsAndSetNumbersStayWithinWhatTheFileHolds)
{
    size_t h = 0;
    std::vector<size_t> records;
    const Bytes good = WriteThreeSets(&h, &records);
    ASSERT_EQ(records.size(), 3u);
    ASSERT_EQ(GetI32LE(&good[h + 4]), 3);
    ASSERT_EQ(GetI32LE(&good[h + 8]), 2);
    ASSERT_EQ(GetI32LE(&good[records[2] + 4]), 2);
    struct Case {
        const char* name;
        int32_t count;
        int32_t lastSet;
        std::array<int32_t, 3> numbers;
        bool loads;
        uint32_t sets;  // the sets after the load
    };
    const Case cases[] = {
        {"as written", 3, 2, {0, 1, 2}, true, 3},
        {"a count of 2^31 - 1", INT32_MAX, 2, {0, 1, 2}, true, 3},
        {"a negative count", -5, 2, {0, 1, 2}, true, 1},
        {"numbers leaping by 3000", 3, 6000, {0, 3000, 6000}, false, 3001},
        {"a number past the room", 3, 4000, {0, 1, 4000}, false, 2},
        {"gaps within the room", 3, 2900, {0, 1500, 2900}, true, 2901},
        {"a last set left 0 by another writer", 3, 0, {0, 1500, 2900}, true, 2901},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        PutI32LE(&b[h + 4], c.count);
        PutI32LE(&b[h + 8], c.lastSet);
        for (size_t i = 0; i < 3; ++i)
            PutI32LE(&b[records[i] + 4], c.numbers[i]);
        XtdMemFile f;
        ASSERT_EQ(f.AttachForeign(b.data(), b.size()), nullptr);
        DetachedWorkspace ws;
        const ProjectReadResult result = ReadProject(f, ws);
        EXPECT_EQ(result.error == nullptr, c.loads) << (result.error ? result.error : "");
        EXPECT_EQ(ws.store.SetCount(), c.sets);
        if (c.loads && c.count > 0) {
            const QuelmoData* last = ws.store.GetSet(c.sets - 1);
            EXPECT_STREQ(last->Title(), "Helligkeit 3");
            EXPECT_EQ(last->Y.GetDouble1D(3), 21.0);
        }
    }
}

// Written, read into a second workspace and written again: the same bytes.
TEST(ProjectFile, WriteReadWriteGivesTheSameBytes)
{
    size_t h = 0;
    const Bytes first = WriteWorkspace(&h);
    XtdMemFile in;
    ASSERT_EQ(in.AttachForeign(first.data(), first.size()), nullptr);
    DetachedWorkspace ws;
    ASSERT_EQ(ReadProject(in, ws).error, nullptr);
    XtdMemFile out;
    out.InitForWriting(0, "");
    ASSERT_EQ(WriteProject(out, ws, true, nullptr), nullptr);
    ASSERT_EQ(out.Close(true), nullptr);
    const Bytes second(out.Bytes(), out.Bytes() + out.DataLength());
    ASSERT_EQ(second.size(), first.size());
    const auto diff = std::mismatch(first.begin(), first.end(), second.begin());
    EXPECT_TRUE(diff.first == first.end()) << "first difference at byte " << (diff.first - first.begin())
                                           << " (header at " << h << ")";
}

// A window that does not come back is noted, once per text, and the load goes
// on: the windows after it, the variables, the user buttons and the layer
// names are read as from a whole file.
TEST(ProjectFile, AWindowThatDoesNotLoadCostsNoOtherWindow)
{
    // The loader of the fit windows fails, as a fit whose model does not
    // compile does; the optics windows of another program have none.
    struct FailingFits : DetachedWorkspace {
        const char* LoadWindow(const ProjectWindowRecord& record, xdfile& f, int32_t id) override
        {
            if (record.kind == 5)
                return "Die Funktion ASSIGN ist nicht verfügbar!";
            return DetachedWorkspace::LoadWindow(record, f, id);
        }
    };
    DetachedWorkspace ws;
    for (int kind : {0, 1, 5, 4, 4, 3, 8, 8}) {
        ProjectWindowRecord r;
        r.kind = static_cast<uint16_t>(kind);
        r.idOffset = static_cast<uint16_t>(ws.windows.size());
        r.placement = {10, 20, 300, 200, kStyleVisible};
        ws.windows.push_back(r);
    }
    (void)ws.buttons.Define(2, std::string("Knopf"), "V1 = 2", 0);
    ws.state.layerNamesCustomised = true;
    std::memcpy(ws.state.layerNames.data(), "Rohdaten", 8);
    XtdMemFile out;
    out.InitForWriting(0, "");
    ASSERT_EQ(WriteProject(out, ws, true, nullptr), nullptr);
    ASSERT_EQ(out.Close(true), nullptr);
    const Bytes b(out.Bytes(), out.Bytes() + out.DataLength());

    XtdMemFile in;
    ASSERT_EQ(in.AttachForeign(b.data(), b.size()), nullptr);
    FailingFits back;
    const ProjectReadResult result = ReadProject(in, back);
    EXPECT_EQ(result.error, nullptr);
    EXPECT_TRUE(result.Failed());
    // Each window that did not come back is named by its kind and number.
    const std::string optics = GetOpticsUnavailableText();
    const std::vector<std::string> expected = {"Kurvenfit 2: Die Funktion ASSIGN ist nicht verfügbar!",
                                               "Optikauswertung 3: " + optics, "Optikauswertung 4: " + optics};
    EXPECT_EQ(result.windowErrors, expected);
    EXPECT_EQ(result.Text(), expected[0] + "\n" + expected[1] + "\n" + expected[2]);
    std::vector<int> kinds;
    for (const ProjectWindowRecord& r : back.windows)
        kinds.push_back(r.kind);
    EXPECT_EQ(kinds, (std::vector<int>{0, 1, 3, 8, 8}));
    EXPECT_EQ(back.buttons.Entries().size(), 1u);
    ASSERT_FALSE(back.layerNames.empty());
    EXPECT_STREQ(reinterpret_cast<const char*>(back.layerNames.data()), "Rohdaten");
}

// A header that counts more windows than the file holds: the windows held
// come back, the missing ones are one error, and the load ends.
TEST(ProjectFile, MoreWindowsCountedThanHeldEndsWithOneError)
{
    size_t h = 0;
    Bytes b = WriteWorkspace(&h);
    // The plot group (the fourth) counts 60000 windows; the file holds one.
    PutU16LE(&b[h + 52 + 2 * 3], 60000);
    XtdMemFile f;
    ASSERT_EQ(f.AttachForeign(b.data(), b.size()), nullptr);
    DetachedWorkspace ws;
    const ProjectReadResult result = ReadProject(f, ws);
    EXPECT_EQ(ws.windows.size(), 1u);
    EXPECT_EQ(result.windowErrors.size(), 1u) << result.Text();
    EXPECT_TRUE(result.Failed());
}

}  // namespace ORV_UNITY_ID
