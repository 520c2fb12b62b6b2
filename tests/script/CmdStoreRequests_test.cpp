// The store's side of the set assignment and the per-set operations of the
// command language: '=' between sets copies arrays, name and comment, REFER
// makes the arrays views of the source's, and the operations 1013 to 1032
// read and write marks, names and file names, with 0 for a missing set.
#include "script/CmdStoreDataSets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CmdEvalProgram.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "script/CmdContext.h"
#include "script/CmdRequest.h"
#include "script/CmdSymbolTable.h"

namespace ORV_UNITY_ID {

namespace {

class ForwardingHost : public CmdHost {
public:
    explicit ForwardingHost(DataSetStore& s) : store(s) {}
    DataSetStore& store;
    std::string message;

protected:
    void HandleRequest(CmdRequest& request) override
    {
        if (!CmdServeStoreRequest(store, request, &message, "projekt.xdf")) {
            request.type = -1;
            request.status = -1;
        }
    }
};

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
    CmdStoreRequests() : list(store), host(store)
    {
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
    CmdRequest DataSetRequest(int32_t op, int64_t set)
    {
        CmdRequest r;
        r.type = CRQ_DATASET;
        r.status = op;
        r.argA.value = set;
        return r;
    }

    DataSetStore store;
    CmdStoreDataSets list;
    ForwardingHost host;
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
    // 1013: the old mark back, the new one set without the store's flag.
    Set(1).SetFlags(1, CSF_Modified);
    store.SetModified(false);
    CmdRequest r = DataSetRequest(1013, 1);
    r.argB.value = 0;
    ASSERT_TRUE(CmdServeStoreRequest(store, r, nullptr));
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(Set(1).flags & CSF_Modified);
    EXPECT_FALSE(store.Modified());
    r = DataSetRequest(1027, 1);
    ASSERT_TRUE(CmdServeStoreRequest(store, r, nullptr));
    EXPECT_EQ(r.status, 0);

    // 1015: the name, 1 only when it changes; 1014 reads it back (the file
    // name stays with 1031).
    for (int expected : {1, 0}) {
        r = DataSetRequest(1015, 2);
        r.argB.ref = "Kalibrierung";
        ASSERT_TRUE(CmdServeStoreRequest(store, r, nullptr));
        EXPECT_EQ(r.status, expected);
    }
    EXPECT_STREQ(Set(2).Title(), "Kalibrierung");
    std::string name = "alt";
    r = DataSetRequest(1014, 2);
    r.argB.ref = &name;
    ASSERT_TRUE(CmdServeStoreRequest(store, r, nullptr));
    EXPECT_EQ(name, "Kalibrierung");

    // 1031: the set's file name, or the import name with 0.
    r = DataSetRequest(1031, 0);
    ASSERT_TRUE(CmdServeStoreRequest(store, r, nullptr, "projekt.xdf"));
    EXPECT_EQ(r.status, 1);
    EXPECT_STREQ(r.argA.Ref<const char>(), "/daten/messung_a.xdf");
    r = DataSetRequest(1031, 3);
    ASSERT_TRUE(CmdServeStoreRequest(store, r, nullptr, "projekt.xdf"));
    EXPECT_EQ(r.status, 0);
    EXPECT_STREQ(r.argA.Ref<const char>(), "projekt.xdf");

    // 1032: the comment, and this set alone marked renamed.
    Set(0).flags |= CSF_NameChanged | CSF_Imported;
    r = DataSetRequest(1032, 3);
    r.argB.ref = "/daten/neu.txt";
    ASSERT_TRUE(CmdServeStoreRequest(store, r, nullptr));
    EXPECT_STREQ(Set(3).Comment(), "/daten/neu.txt");
    EXPECT_EQ(Set(0).flags & (CSF_NameChanged | CSF_Imported), 0u);
    EXPECT_TRUE(Set(3).flags & CSF_NameChanged);
}

TEST_F(CmdStoreRequests, AMissingSetAnswersZeroAndOtherOperationsAreNotServed)
{
    for (int32_t op : {1013, 1014, 1015, 1027, 1031, 1032}) {
        for (int64_t set : {-1, 4, 1000}) {
            CmdRequest r = DataSetRequest(op, set);
            std::string out = "bleibt";
            r.argB = CmdRefArg(op == 1014 ? &out : nullptr);
            ASSERT_TRUE(CmdServeStoreRequest(store, r, nullptr)) << op;
            EXPECT_EQ(r.status, 0) << op << " " << set;
            EXPECT_EQ(out, "bleibt");
        }
    }
    CmdRequest r = DataSetRequest(1017, 0);
    EXPECT_FALSE(CmdServeStoreRequest(store, r, nullptr));
}

}  // namespace ORV_UNITY_ID
