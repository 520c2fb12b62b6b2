// The store's side of the set assignment and the per-set operations of the
// command language: '=' between sets copies arrays, name and comment, REFER
// makes the arrays views of the source's, and the set port's marks, names
// and file names read and write the store, with 0 for a missing set.
#include "script/CmdStoreDataSets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CmdEvalProgram.h"
#include "StoreSetsFixture.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "script/CmdContext.h"
#include "script/CmdHost.h"
#include "script/CmdSymbolTable.h"

namespace ORV_UNITY_ID {

namespace {

void Fill(Arry& a, const std::vector<double>& v)
{
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(v.size()));
    std::memcpy(a.Data(), v.data(), sizeof(double) * v.size());
}

std::vector<double> Values(const Arry& a)
{
    std::vector<double> v;
    for (uint32_t i = 0; i < a.GetSize1D(); ++i)
        v.push_back(a.GetDouble1D(i));
    return v;
}

class CmdStoreRequests : public testing::Test {
protected:
    CmdStoreRequests()
    {
        f.sets.importName = "projekt.xdf";
        store.InsertSets(0, 4);
        context.SetDataSets(&list);
        QuelmoData& first = Set(0);
        Fill(first.X, {1, 2, 3});
        Fill(first.Y, {10, 20, 30});
        first.SetTitle("Messung A");
        first.SetComment("/daten/messung_a.xdf");
    }
    ~CmdStoreRequests() override { CmdClearAll(); }

    QuelmoData& Set(uint32_t i) { return *store.GetSet(i); }

    StoreSetsFixture f;
    DataSetStore& store = f.store;
    SetPort& sets = f.sets;
    CmdStoreDataSets list{store};
    SetPortHost host{f.sets};
    CmdContext context;
};

}  // namespace

TEST_F(CmdStoreRequests, AssigningASetCopiesArraysNameAndComment)
{
    const CmdProgramValue v = CmdEvalProgram("DS(3) = DS(1)", &context, &host);
    ASSERT_EQ(v.error, "");
    QuelmoData& copy = Set(2);
    EXPECT_EQ(Values(copy.X), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Values(copy.Y), (std::vector<double>{10, 20, 30}));
    EXPECT_STREQ(copy.Title(), "Messung A");
    EXPECT_STREQ(copy.Comment(), "/daten/messung_a.xdf");
    EXPECT_TRUE(copy.flags & CSF_Changed);
    // A copy: the source changes alone.
    *reinterpret_cast<double*>(Set(0).X.Data()) = 99;
    EXPECT_EQ(copy.X.GetDouble1D(0), 1.0);
}

TEST_F(CmdStoreRequests, ReferringMakesTheArraysViewsOfTheSource)
{
    const CmdProgramValue v = CmdEvalProgram("DS(4).REFER(DS(1))", &context, &host);
    ASSERT_EQ(v.error, "");
    QuelmoData& view = Set(3);
    *reinterpret_cast<double*>(Set(0).Y.Data()) = -5;
    EXPECT_EQ(view.Y.GetDouble1D(0), -5.0);
    EXPECT_TRUE(view.Y.SharesBuffer(Set(0).Y));
}

TEST_F(CmdStoreRequests, PerSetOperationsReadAndWriteMarksNamesAndFileNames)
{
    // SETDIRTY: the old mark back, the new one set without the store's flag.
    Set(1).SetFlags(1, CSF_Modified);
    store.SetModified(false);
    EXPECT_EQ(sets.MarkModified(1, false), 1);
    EXPECT_FALSE(Set(1).flags & CSF_Modified);
    EXPECT_FALSE(store.Modified());
    EXPECT_EQ(sets.IsModified(1), 0);

    // SETCMNT: the name, 1 only when it changes; GETCMNT reads it back (the
    // file name stays with GETFILENAME).
    for (int expected : {1, 0})
        EXPECT_EQ(sets.Rename(2, "Kalibrierung"), expected);
    EXPECT_STREQ(Set(2).Title(), "Kalibrierung");
    EXPECT_EQ(sets.Title(2), "Kalibrierung");

    // GETFILENAME: the set's file name, or the import name without one.
    std::string name;
    EXPECT_TRUE(sets.FileName(0, name));
    EXPECT_EQ(name, "/daten/messung_a.xdf");
    EXPECT_FALSE(sets.FileName(3, name));
    EXPECT_EQ(name, "projekt.xdf");

    // SETFILENAME: the comment, and this set alone marked renamed.
    Set(0).flags |= CSF_NameChanged | CSF_Imported;
    EXPECT_EQ(sets.SetFileName(3, "/daten/neu.txt"), 1);
    EXPECT_STREQ(Set(3).Comment(), "/daten/neu.txt");
    EXPECT_EQ(Set(0).flags & (CSF_NameChanged | CSF_Imported), 0u);
    EXPECT_TRUE(Set(3).flags & CSF_NameChanged);
}

TEST_F(CmdStoreRequests, AMissingSetAnswersZeroAndChangesNothing)
{
    for (int32_t set : {-1, 4, 1000}) {
        EXPECT_EQ(sets.MarkModified(set, true), 0) << set;
        EXPECT_EQ(sets.IsModified(set), 0) << set;
        EXPECT_EQ(sets.Title(set), "") << set;
        EXPECT_EQ(sets.Rename(set, "x"), 0) << set;
        std::string name = "bleibt";
        EXPECT_FALSE(sets.FileName(set, name)) << set;
        EXPECT_EQ(name, "") << set;
        EXPECT_EQ(sets.SetFileName(set, "x"), 0) << set;
    }
    EXPECT_EQ(store.SetCount(), 4u);
    EXPECT_TRUE(f.sets.failures.empty());
}

}  // namespace ORV_UNITY_ID
