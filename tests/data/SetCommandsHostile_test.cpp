// Every data-set command on hostile sets: empty and one-element arrays,
// all-NaN and all-infinite values, integer arrays of every element type,
// grids of one row or column, and duplicate or collinear points. Each
// command must end with its message or its result, never a crash, a hang
// or an allocation beyond the arrays (run under the sanitizers).
#include "data/SetCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "SetCommandFakes.h"
#include "data/MemoryBudget.h"

namespace ORV_UNITY_ID {

namespace {

using V = std::vector<double>;

// Confirms every question with the value proposed (counts kept in range).
struct AgreeingHost : ScriptedSetHost {
    // Returning true without touching the value accepts the command's own proposal. These
    // overrides bypass the recording of the base class, but errors are still collected.
    bool AskNumber(const char*, const char*, double&, double, double) override { return true; }
    bool AskCount(const char*, const char*, int32_t& value, int32_t lo, int32_t hi, int) override
    {
        // std::clamp is undefined if the upper bound is below the lower one, which a tiny set may
        // bring about; max(lo, hi) prevents that, so limits of 2 and 1 give 2.
        value = std::clamp(value, lo, std::max(lo, hi));
        return true;
    }
    bool AskMeanFilter(const char*, SmoothingParams& params, int32_t, bool) override
    {
        // Steps to the next weighting, 0 to 1, 1 to 2 and 2 back to 0, so the filter does not run
        // with the proposed one.
        params.weighting = (params.weighting + 1) % 3;
        return true;
    }
    bool AskYesNo(const char*, const char*) override { return true; }
    SetAnswer AskYesNoCancel(const char*, const char*) override { return SetAnswer::Yes; }
};

// Holds a function rather than a finished set, because a command may alter its set and each run
// needs a fresh one.
struct Hostile {
    const char* name;
    std::function<void(d3DSet&)> make;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

std::vector<Hostile> HostileSets()
{
    std::vector<Hostile> sets = {
        {"Empty", [](d3DSet&) {}},
        {"OnePoint", [](d3DSet& s) { s.X = MakeArry({1}); s.Y = MakeArry({2}); s.Set2D(true); }},
        {"OnePointList", [](d3DSet& s) { s.X = MakeArry({1}); s.Y = MakeArry({2}); s.Z = MakeArry({3}); }},
        {"AllNaN", [](d3DSet& s) { s.X = MakeArry(V(5, kNaN)); s.Y = MakeArry(V(5, kNaN)); s.Z = MakeArry(V(5, kNaN)); }},
        {"AllInf", [](d3DSet& s) { s.X = MakeArry({kInf, -kInf, kInf}); s.Y = MakeArry(V(3, kInf)); s.Set2D(true); }},
        {"GridOneRow", [](d3DSet& s) { s.X = MakeArry({1}); s.Y = MakeArry({1, 2, 3, 4}); s.Z = MakeArry({1, 2, 3, 4}, ArryElemType::Double, {1, 4}); }},
        {"GridOneColumn", [](d3DSet& s) { s.X = MakeArry({1, 2, 3, 4}); s.Y = MakeArry({1}); s.Z = MakeArry({1, 2, 3, 4}, ArryElemType::Double, {4, 1}); }},
        {"Duplicates", [](d3DSet& s) { s.X = MakeArry(V(6, 1.0)); s.Y = MakeArry(V(6, 2.0)); s.Z = MakeArry(V(6, 3.0)); }},
        {"Collinear", [](d3DSet& s) { s.X = MakeArry({0, 1, 2, 3, 4}); s.Y = MakeArry({0, 2, 4, 6, 8}); s.Z = MakeArry({1, 1, 1, 1, 1}); }},
        {"OnlyZ", [](d3DSet& s) { s.Z = MakeArry({1, 2, 3}); }},
    };
    for (ArryElemType t : {ArryElemType::Char, ArryElemType::Int, ArryElemType::Long, ArryElemType::Float,
                           ArryElemType::LDouble, ArryElemType::Complex})
        sets.push_back({"Typed", [t](d3DSet& s) {
                            // The values lie within the range of a signed 8-bit integer, yet
                            // include negatives and zeros, which logarithms, roots and divisions
                            // have to cope with.
                            s.X = MakeArry({0, 1, 2, 3}, t);
                            s.Y = MakeArry({5, -3, 100, 0}, t);
                            s.Z = MakeArry({1, 0, -1, 2}, t);
                        }});
    return sets;
}

std::vector<int> AllCommands()
{
    std::vector<int> ids;
    // Keeps the first three numbers of each block of five: 7302, 7303 and 7304 stay, 7305 and 7306
    // drop out, 7307 is next, and 7399 is the last.
    for (int id = 7302; id <= 7399; ++id)
        if ((id - 7302) % 5 < 3)
            ids.push_back(id);
    for (int id = 7131; id <= 7157; ++id)
        ids.push_back(id);
    return ids;
}

}  // namespace

TEST(SetCommandsHostile, EveryCommandOnEveryHostileSetEndsCalmly)
{
    const std::vector<Hostile> sets = HostileSets();
    for (const Hostile& h : sets) {
        for (int command : AllCommands()) {
            // Store, host and memory are new for each pair of set and command, so a failure does
            // not depend on the commands run before it.
            DataSetStore store;
            ASSERT_TRUE(store.InsertSets(0, 3));
            AgreeingHost host;
            SetCommandMemory memory;
            SetCommands commands(store, host, memory);
            h.make(*store.GetSet(0));
            SCOPED_TRACE(std::string(h.name) + " " + std::to_string(command));
            EXPECT_NO_THROW(commands.MathCommand(command, 0));
            // Both functions get every number, so each must also return quietly for numbers that
            // belong to the other. The filter works on whatever the first call left in the set.
            EXPECT_NO_THROW(commands.FilterCommand(command, 0));
            for (const std::string& e : host.errors)
                EXPECT_FALSE(e.empty());
        }
        // The Analysis menu with the hostile set as D2 and D3, then as D1.
        for (int slot = 0; slot < 3; ++slot) {
            for (int mode = 0; mode <= 13; ++mode) {
                DataSetStore store;
                ASSERT_TRUE(store.InsertSets(0, 3));
                AgreeingHost host;
                SetCommandMemory memory;
                SetCommands commands(store, host, memory);
                for (int n = 0; n < 3; ++n)
                    if (n == slot || slot == 0)
                        h.make(*store.GetSet(static_cast<uint32_t>(n)));
                SCOPED_TRACE(std::string(h.name) + " mode " + std::to_string(mode));
                // Modes 0 to 9 are the two-set operations, 10 to 13 the Fourier commands.
                EXPECT_NO_THROW(mode < 10 ? commands.TwoSetCommand(mode) : commands.FourierCommand(mode));
                // For slot 0 the set is assigned to itself, which has to be survived as well.
                EXPECT_NO_THROW(commands.AssignSet(0, slot));
            }
        }
    }
}

TEST(SetCommandsHostile, HugeCountsStopAtTheMemoryCheck)
{
    DataSetStore store;
    ASSERT_TRUE(store.InsertSets(0, 1));
    // The plain scripted host is needed here, since AgreeingHost would clamp the counts to the
    // limits offered.
    ScriptedSetHost host;
    SetCommandMemory memory;
    SetCommands commands(store, host, memory);
    d3DSet& s = *store.GetSet(0);
    s.X = MakeArry({0, 1, 2});
    s.Y = MakeArry({1, 2, 3});
    s.Z = MakeArry({4, 5, 6});
    const std::string before = BytesOf(s.X) + BytesOf(s.Y) + BytesOf(s.Z);
    // 64 << 20 bytes are 64 MiB. A single array of 2147483647 doubles would need about 16 GiB, so
    // the check must refuse before anything is allocated.
    SetMemoryLimitForTests(64u << 20);
    // One count for each of the three commands below; a refused command must stop after its first
    // question, or the later ones would run out of answers.
    host.counts = {2147483647, 2147483647, 2147483647};
    for (int command : {7139, 7140, 7141})
        commands.FilterCommand(command, 0);
    // The limit is not tied to any object of this test, so it is reset here before other tests run
    // in the same process.
    SetMemoryLimitForTests(0);
    // One creation error for each command, and D1 keeps its bytes through all three.
    EXPECT_EQ(host.creationErrors.size(), 3u);
    EXPECT_TRUE(BytesOf(s.X) + BytesOf(s.Y) + BytesOf(s.Z) == before);
}

}  // namespace ORV_UNITY_ID
