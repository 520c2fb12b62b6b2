// Every change of a recent list reaches the settings file at once: after
// each operation the file, read by a store of its own, holds the list as
// the list itself shows it.
#include "settings/RecentProfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

const char* const kKey = "Software\\Morwent\\Orvanex";

struct SavedCase {
    const char* name;
    std::function<void(RecentProfile&)> change;
    std::vector<std::string> after;  // values 0 .. 9, holes as ""
};

void PrintTo(const SavedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecentProfileSaved : public testing::TestWithParam<SavedCase> {};

// Values 0 .. 9 of the "Client" section in the file as it is now.
std::vector<std::string> ValuesInFile(const std::string& path)
{
    RegistryStore store(path, RegistryStore::Root::CurrentUser);
    EXPECT_TRUE(store.Load());
    ProfileSection s(store, kKey, "Client");
    std::vector<std::string> out;
    char buffer[1025];
    for (int i = 0; i < 10; ++i) {
        s.ReadStringIndexed("MRU%dFile", i, buffer, sizeof buffer, "");
        out.push_back(buffer);
    }
    return out;
}

TEST_P(RecentProfileSaved, ChangeIsInTheFileAtOnce)
{
    const SavedCase& c = GetParam();
    const std::string path = TestTempPath(std::string("RecentSaved-") + c.name + ".reg");
    std::remove(path.c_str());
    RegistryStore store(path, RegistryStore::Root::CurrentUser);
    {
        // Closing the section saves: the file starts with b, a hole, d.
        ProfileSection s(store, kKey, "Client");
        const char* values[] = {"b", "", "d"};
        for (int i = 0; i < 3; ++i)
            s.WriteStringIndexed("MRU%dFile", i, values[i]);
    }
    RecentProfile list;
    list.Attach(std::make_unique<ProfileSection>(store, kKey, "Client"), "MRU%dFile", 10, 1024);
    c.change(list);
    EXPECT_EQ(ValuesInFile(path), c.after);
}

std::vector<std::string> Ten(std::vector<std::string> front)
{
    front.resize(10);
    return front;
}

const SavedCase kSaved[] = {
    {"AddTop", [](RecentProfile& l) { l.AddTop("/x/neu.xdf"); }, Ten({"/x/neu.xdf", "b", "d"})},
    {"Remove", [](RecentProfile& l) { l.Remove(0); }, Ten({"", "d"})},
    {"Sort", [](RecentProfile& l) { l.AddTop("a"); l.AddTop("c"); l.Sort(); }, Ten({"a", "b", "c", "d"})},
    {"Clean", [](RecentProfile& l) { l.Clean([](const std::string& n) { return n == "d"; }); }, Ten({"b"})},
    {"Merge", [](RecentProfile& l) { l.MergeNames({"p"}); }, Ten({"p", "b", "d"})},
};

INSTANTIATE_TEST_SUITE_P(Changes, RecentProfileSaved, testing::ValuesIn(kSaved),
                         [](const testing::TestParamInfo<SavedCase>& info) { return info.param.name; });

}  // namespace

}  // namespace ORV_UNITY_ID
