// The users' guide to the command language (docs/commands.md) lists every
// built-in of the symbol table with its argument count, family by family in
// table order, between its two markers: the list is made from the table, so
// a built-in added, removed or given another count fails here until the list
// is made again (ORV_UPDATE_DOCS=1 writes it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>

#include "script/CmdBuiltins.h"
#include "script/CmdSymbolTable.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

const char kBegin[] = "<!-- built-ins: made from the table by tests/script/CommandsGuide_test.cpp -->\n";
const char kEnd[] = "<!-- end of the built-ins -->\n";

// The families in the order of CmdBuiltinFamilies().
const char* const kFamilies[] = {
    "Control",           "Pixel loops",         "Program and events", "Mathematics",
    "Reductions",        "Colours",             "Interpolation",      "Fourier transforms",
    "Polynomials",       "Output",              "Assignment",         "Slices",
    "Building arrays",   "Indexing",            "Shape",              "Value classes",
    "Sorting",           "Filters",             "Mapping",            "Windows",
    "Data sets",         "Opening and saving",  "Plots",              "Fits",
    "Images",            "Dialogs for the user", "Running text",      "Strings",
    "Reading text",      "File names",          "Clipboard",          "Date and time",
};

std::string Count(int32_t n)
{
    return n == -2 ? "any" : n < 0 ? "any (" + std::to_string(n) + ")" : std::to_string(n);
}

std::string EscapeCell(const std::string& name)
{
    std::string out;
    for (char c : name) {
        if (c == '|')
            out += "\\|";
        else
            out += c;
    }
    return out;
}

// The list as the table gives it.
std::string BuiltinList()
{
    std::ostringstream out;
    const auto families = CmdBuiltinFamilies();
    for (size_t f = 0; f < families.size(); ++f) {
        out << "\n### " << (f < std::size(kFamilies) ? kFamilies[f] : "More") << "\n\n";
        out << "| built-in | arguments |\n|---|---|\n";
        for (const CmdRowSpec& row : families[f])
            out << "| `" << EscapeCell(row.name) << "` | " << Count(row.number) << " |\n";
    }
    out << "\n";
    return out.str();
}

std::string GuidePath()
{
    return TestSourcePath(__FILE__, "../../docs/commands.md");
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(CommandsGuide, ListsEveryBuiltinWithItsArgumentCount)
{
    ASSERT_EQ(CmdBuiltinFamilies().size(), std::size(kFamilies)) << "a family without a heading here";
    const std::string path = GuidePath();
    std::string guide = ReadAll(path);
    ASSERT_FALSE(guide.empty()) << path;
    const size_t begin = guide.find(kBegin);
    const size_t end = guide.find(kEnd);
    ASSERT_NE(begin, std::string::npos) << "the list's first marker";
    ASSERT_NE(end, std::string::npos) << "the list's last marker";
    ASSERT_LT(begin, end);
    const size_t from = begin + std::strlen(kBegin);
    const std::string wanted = BuiltinList();
    if (const char* update = std::getenv("ORV_UPDATE_DOCS"); update && *update == '1') {
        guide.replace(from, end - from, wanted);
        std::ofstream(path, std::ios::binary) << guide;
        return;
    }
    const std::string listed = guide.substr(from, end - from);
    // Every built-in named with its count, each one reported on its own.
    for (const CmdRowList& family : CmdBuiltinFamilies())
        for (const CmdRowSpec& row : family) {
            const std::string line = "| `" + EscapeCell(row.name) + "` | " + Count(row.number) + " |\n";
            EXPECT_NE(listed.find(line), std::string::npos) << "missing or with another count: " << row.name;
        }
    EXPECT_EQ(listed, wanted) << "docs/commands.md's list differs from the table; ORV_UPDATE_DOCS=1 "
                                 "build/tests/script_tests --gtest_filter=CommandsGuide.* makes it again";
}

}  // namespace ORV_UNITY_ID
