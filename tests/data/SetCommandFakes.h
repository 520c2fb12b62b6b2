// A store of data sets with a scripted questions host for the tests of the
// data-set commands: answers are queued (none left: cancelled), every
// question, error and announcement is recorded, and arrays are filled from
// value lists of any element type.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/DataSetStore.h"
#include "data/SetCommandHost.h"
#include "data/SetCommands.h"

// Plays the user's part for the set commands and supplies the arrays and sets they work on. A test
// queues its answers first, then runs a command; each question takes the front entry of its queue
// and is recorded together with the value and limits it offered. The fixture at the end ties this
// host to a store and counts the store's notices. MakeArry fills arrays, while ValuesOf and
// BytesOf read them back for comparison.
struct ScriptedSetHost : SetCommandHost {
    bool AskNumber(const char* caption, const char* prompt, double& value, double lo, double hi) override
    {
        asked.push_back(std::string(caption) + "|" + prompt);
        // Recorded before the answer overwrites value, so tests can check which default the
        // command proposed.
        offeredNumbers.push_back(value);
        limits.push_back({lo, hi});
        // An empty queue and an empty optional at its front both cancel; value stays as offered,
        // and Pop removes the entry that was used.
        if (numbers.empty() || !numbers.front())
            return Pop(numbers), false;
        // The answer is passed on without being held to lo and hi, which lets a test feed a
        // command numbers outside its limits.
        value = *numbers.front();
        numbers.pop_front();
        return true;
    }
    bool AskCount(const char* caption, const char* prompt, int32_t& value, int32_t lo, int32_t hi,
                  int help) override
    {
        asked.push_back(std::string(caption) + "|" + prompt);
        offeredCounts.push_back(value);
        countLimits.push_back({lo, hi, help});
        if (counts.empty() || !counts.front())
            return Pop(counts), false;
        value = *counts.front();
        counts.pop_front();
        return true;
    }
    // Unlike the queues, meanAnswer is not used up: it answers each such question until a test
    // changes it.
    bool AskMeanFilter(const char* caption, SmoothingParams& params, int32_t n, bool grid) override
    {
        asked.push_back(std::string(caption) + "|mean");
        meanOffered = params;
        meanCount = n;
        meanGrid = grid;
        if (!meanAnswer)
            return false;
        params = *meanAnswer;
        return true;
    }
    bool AskYesNo(const char* text, const char* caption) override
    {
        asked.push_back(std::string(caption) + "|" + text);
        // With no answer left this is a No, as the interface has no cancel here.
        const bool yes = !yesNo.empty() && yesNo.front();
        Pop(yesNo);
        return yes;
    }
    SetAnswer AskYesNoCancel(const char* text, const char* caption) override
    {
        asked.push_back(std::string(caption) + "|" + text);
        const SetAnswer a = answers.empty() ? SetAnswer::Cancel : answers.front();
        Pop(answers);
        return a;
    }
    void ShowError(const char* text) override { errors.emplace_back(text); }
    void ReportSetCreationError(const char* text) override
    {
        // A null text stands for lack of memory; the wording is filled in so that tests can
        // compare it.
        creationErrors.emplace_back(text ? text : "Nicht ausreichend Speicher verfügbar!");
    }
    void SetBusy(bool busy) override { busyCalls.push_back(busy); }
    void AnnounceSetChange(int32_t set) override { announced.push_back(set); }

    template <typename Q>
    static void Pop(Q& q)
    {
        // Calling pop_front on an empty deque is undefined behaviour, and the cancel paths get
        // here with nothing queued.
        if (!q.empty())
            q.pop_front();
    }

    // An empty optional cancels one question while the answers behind it stay queued for later
    // ones.
    std::deque<std::optional<double>> numbers;
    std::deque<std::optional<int32_t>> counts;
    std::deque<bool> yesNo;
    std::deque<SetAnswer> answers;
    std::optional<SmoothingParams> meanAnswer;
    // Questions of every kind share the one list asked, as "caption|text", so their order can be
    // checked too.
    std::vector<std::string> asked, errors, creationErrors;
    std::vector<double> offeredNumbers;
    std::vector<int32_t> offeredCounts;
    struct Limits {
        double lo, hi;
    };
    struct CountLimits {
        int32_t lo, hi;
        int help;
    };
    std::vector<Limits> limits;
    std::vector<CountLimits> countLimits;
    SmoothingParams meanOffered;
    int32_t meanCount = 0;
    bool meanGrid = false;
    std::vector<bool> busyCalls;
    std::vector<int32_t> announced;
};

// An array of the type holding the values (converted), with the extents
// (none: one-dimensional).
inline Arry MakeArry(const std::vector<double>& v, ArryElemType type = ArryElemType::Double,
                     std::vector<int32_t> ext = {})
{
    if (ext.empty())
        ext = {static_cast<int32_t>(v.size())};
    Arry d;
    // The values are laid down as doubles first and converted afterwards. The extents must
    // multiply to the number of values, because the copy below goes by v.size(): 6 values fit {2,
    // 3}.
    d.InitN(ArryElemType::Double, static_cast<int>(ext.size()), ext.data());
    if (!v.empty())
        std::memcpy(d.Data(), v.data(), 8 * v.size());
    if (type == ArryElemType::Double)
        return d;
    Arry out;
    // InitCopy does the conversion, so a value the target type cannot hold is already changed in
    // the test's input.
    out.InitCopy(d, type, 0);
    return out;
}

// The visible values as doubles (empty array: none).
inline std::vector<double> ValuesOf(const Arry& a)
{
    if (a.IsEmpty())
        return {};
    Arry c;
    // The copy turns any element type into doubles and gathers the visible elements of a section
    // into one block, which the memcpy relies on.
    c.InitCopy(a, ArryElemType::Double, 0);
    std::vector<double> v(c.GetElemCount());
    std::memcpy(v.data(), c.Data(), 8 * v.size());
    return v;
}

// The whole buffer's bytes of an array with its type and counts, to show
// that a refused command left it as it was.
inline std::string BytesOf(const Arry& a)
{
    if (a.IsEmpty())
        return "empty";
    Arry c;
    // Whole mode takes in elements outside a section too, so a change to hidden values is noticed.
    c.InitCopy(a, a.ElemType(), ArryCopyMode::Whole);
    std::string s(reinterpret_cast<const char*>(c.Data()), static_cast<size_t>(c.GetElemCount() * c.ElemSize()));
    int32_t counts[Arry::kMaxRank];
    const int rank = a.GetCounts(counts);
    // Type and counts are appended because equal bytes can have different layouts: the same six
    // values as 2 by 3 and 3 by 2 differ only here.
    s += "|t" + std::to_string(static_cast<int>(a.ElemType())) + "r" + std::to_string(rank);
    for (int i = 0; i < rank; ++i)
        s += "," + std::to_string(counts[i]);
    return s;
}

// A store of three empty sets whose notices are counted, with the commands
// over a scripted host.
class SetCommandTest : public testing::Test, public DataSetObserver {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store.InsertSets(0, 3));
        // Registered after the sets are inserted, so that setting up the store does not add to
        // notices.
        store.SetObserver(this);
    }
    void DataNoticeSent(const DataNotice&) override { ++notices; }
    void ActiveSetChanged(int32_t) override {}

    // The result is dereferenced unchecked, so n has to be 0, 1 or 2.
    QuelmoData& S(int n) { return *store.GetSet(static_cast<uint32_t>(n)); }
    // A curve in set n.
    void Curve(int n, const std::vector<double>& x, const std::vector<double>& y,
               ArryElemType yType = ArryElemType::Double)
    {
        S(n).X = MakeArry(x);
        S(n).Y = MakeArry(y, yType);
        S(n).Set2D(true);
    }
    // Three lists of equal length make scattered points; Set2D(false) keeps the set from being
    // taken for a curve.
    void Points(int n, const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z)
    {
        S(n).X = MakeArry(x);
        S(n).Y = MakeArry(y);
        S(n).Z = MakeArry(z);
        S(n).Set2D(false);
    }
    // Z needs one value for each pair of X and Y, as with 2 and 3 axis points and 6 values.
    void Grid(int n, const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z)
    {
        S(n).X = MakeArry(x);
        S(n).Y = MakeArry(y);
        S(n).Z = MakeArry(z, ArryElemType::Double,
                          {static_cast<int32_t>(x.size()), static_cast<int32_t>(y.size())});
        S(n).Set2D(false);
    }
    // Both flags are required, since a set counts as published here once it is marked changed and
    // modified.
    bool Published(int n) { return (S(n).flags & CSF_Changed) && (S(n).flags & CSF_Modified); }
    std::string SetBytes(int n) { return BytesOf(S(n).X) + "/" + BytesOf(S(n).Y) + "/" + BytesOf(S(n).Z); }

    DataSetStore store;
    ScriptedSetHost host;
    SetCommandMemory memory;
    // Has to stay below store, host and memory: members are initialised in the order declared, and
    // the commands are built from these three.
    SetCommands commands{store, host, memory};
    int notices = 0;
};
