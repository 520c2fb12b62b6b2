// The users' guide to the command language takes its reference of the
// built-ins from their rows: every row carries its arguments, answer,
// example and what the example shows, with as many arguments as the row
// takes; a row that lacks one is named; the page (docs/commands.md) has the
// place the reference goes, and lists the names the language has taken
// before a program declares any. (tests/app/GuideExamples_test.cpp runs the
// examples in the program.)
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/CmdBuiltins.h"
#include "script/CmdGuide.h"
#include "script/CmdSymbolTable.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

std::string ReadGuide()
{
    std::ifstream in(TestSourcePath(__FILE__, "../../docs/commands.md"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void NoHandler(CmdValue&, int32_t, CmdValue*, int32_t) {}

// Program text is read in capitals: a name with small letters is never found.
bool Reachable(const std::string& name)
{
    for (char c : name)
        if (c >= 'a' && c <= 'z')
            return false;
    return true;
}

}  // namespace

TEST(CommandsGuide, EveryBuiltinRowCarriesAWholeGuideEntry)
{
    std::string gaps;
    for (const std::string& gap : CmdGuideGaps())
        gaps += gap + "\n";
    EXPECT_EQ(gaps, "") << "give these rows their guide entries (script/CmdSymbolTable.h, CmdRowDoc)";
}

// Each fault of a row is named with the row; a whole row is not.
TEST(CommandsGuide, ARowThatTheGuideCannotShowIsNamed)
{
    struct Case {
        CmdRowSpec row;
        std::vector<std::string> gaps;
    };
    const Case cases[] = {
        {{"WHOLE", 2, 1, NoHandler, {"a, [b]", "a sum", "PRINT(WHOLE(1, 2))", "3"}}, {}},
        {{"QUIET", 1, 1, NoHandler, {"a", "nothing", "QUIET(1)", ""}}, {}},
        {{"BARE", 1, 1, NoHandler},
         {"BARE: no arguments written", "BARE: no answer written", "BARE: no example",
          "BARE: what the example shows is not written"}},
        {{"NOANSWER", 1, 1, NoHandler, {"a", "", "PRINT(NOANSWER(1))", "1"}}, {"NOANSWER: no answer written"}},
        {{"NOEX", 1, 1, NoHandler, {"a", "b", nullptr, "1"}}, {"NOEX: no example"}},
        {{"OTHER", 1, 1, NoHandler, {"a", "b", "PRINT(OTHERS(1))", "1"}}, {"OTHER: the example does not use it"}},
        {{"UNSHOWN", 1, 1, NoHandler, {"a", "b", "PRINT(UNSHOWN(1))", nullptr}},
         {"UNSHOWN: what the example shows is not written"}},
        {{"THREE", 3, 1, NoHandler, {"a, [b]", "c", "PRINT(THREE(1))", "1"}},
         {"THREE: 2 arguments written, the row takes 3"}},
        {{"NESTED", 2, 1, NoHandler, {"f(a, b), [c]", "d", "PRINT(NESTED(1))", "1"}}, {}},
        {{"ANY", -2, 1, NoHandler, {"a, ...", "e", "PRINT(ANY(1, 2, 3))", "6"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.name);
        const CmdRowSpec rows[] = {c.row};
        const CmdRowList families[] = {rows};
        EXPECT_EQ(CmdGuideGaps(families), c.gaps);
    }
}

TEST(CommandsGuide, ACallIsWrittenAsTheRowIsCalled)
{
    const CmdRowSpec plain{"EXP", 1, CMD_CALL_PLAIN, NoHandler, {"x", "", "", ""}};
    const CmdRowSpec object{"GETCMNT", 1, CMD_CALL_OBJECT, NoHandler, {"object", "", "", ""}};
    const CmdRowSpec objectArgs{"SETAXIS", 3, CMD_CALL_OBJECT, NoHandler, {"plot, axis, [f(a, b)]", "", "", ""}};
    const CmdRowSpec declaration{"VAR", 0, CMD_CALL_DECL, nullptr, {"name [= value], ...", "", "", ""}};
    EXPECT_EQ(CmdGuideCall(plain), "EXP(x)");
    EXPECT_EQ(CmdGuideCall(object), "object.GETCMNT()");
    EXPECT_EQ(CmdGuideCall(objectArgs), "plot.SETAXIS(axis, [f(a, b)])");
    EXPECT_EQ(CmdGuideCall(declaration), "VAR name [= value], ...");
}

// The page made from docs/commands.md holds every built-in's call, answer
// and example once, family by family, where the page's marker stood.
TEST(CommandsGuide, ThePageTakesEveryBuiltinAtItsMarker)
{
    const std::string page = ReadGuide();
    ASSERT_FALSE(page.empty());
    const size_t marker = page.find(kCmdGuideMarker);
    ASSERT_NE(marker, std::string::npos) << "docs/commands.md lost its line " << kCmdGuideMarker;
    EXPECT_EQ(page.find(kCmdGuideMarker, marker + 1), std::string::npos);
    const std::string made = CmdGuideMakePage(page);
    EXPECT_EQ(made.substr(0, marker), page.substr(0, marker));
    EXPECT_EQ(made.find(kCmdGuideMarker), std::string::npos);
    size_t last = marker;
    const auto families = CmdBuiltinFamilies();
    for (size_t f = 0; f < families.size(); ++f) {
        const size_t heading = made.find("\n### " + CmdGuideFamilyTitle(f) + "\n", last);
        ASSERT_NE(heading, std::string::npos) << CmdGuideFamilyTitle(f);
        last = heading;
        for (const CmdRowSpec& row : families[f]) {
            const size_t call = made.find("- `" + CmdGuideCall(row) + "`", last);
            ASSERT_NE(call, std::string::npos) << row.name;
            last = call;
            if (row.doc.example) {
                EXPECT_NE(made.find(row.doc.example, call), std::string::npos) << row.name;
            }
        }
    }
    EXPECT_EQ(CmdGuideMakePage("no marker here"), "");
}

// The page names every name a program cannot declare because the language
// has it already: the constants (those a program can reach), the keywords,
// THIS and V0 to V9.
TEST(CommandsGuide, ThePageListsTheNamesTheLanguageHasTaken)
{
    const std::string page = ReadGuide();
    const size_t begin = page.find("## Names the language has taken");
    ASSERT_NE(begin, std::string::npos);
    const std::string section = page.substr(begin, page.find("\n## ", begin + 1) - begin);
    std::vector<std::string> names = {"THIS"};
    for (int v = 0; v <= 9; ++v)
        names.push_back("V" + std::to_string(v));
    for (const CmdConstantSpec& constant : CmdConstantRows())
        if (Reachable(constant.name))
            names.push_back(constant.name);
    for (const CmdRowSpec& keyword : CmdKeywordRows())
        names.push_back(keyword.name);
    for (const std::string& name : names)
        EXPECT_NE(section.find("`" + name + "`"), std::string::npos) << name;
}

}  // namespace ORV_UNITY_ID
