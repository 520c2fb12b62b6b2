// The path change of an image list's files: entries in the old folder move
// with their subfolders, the others only when the user agrees, files missing
// at the new place as the one question decides; and the check of the
// master file after loading, with the folder of the loaded file offered
// first and the search as second choice.
#include "imagedoc/ListPathChange.h"

#include "DocTestSupport.h"
#include "stack/ImageList.h"
#include "support/CaseNames.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ORV_UNITY_ID {

namespace {

void Touch(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "x";
}

ImageList ListOf(const std::vector<std::string>& names)
{
    ImageList list;
    for (const std::string& n : names)
        list.SetEntry(list.Count(), n);
    list.SetMaster(0);
    return list;
}

std::vector<std::string> Names(const ImageList& list)
{
    std::vector<std::string> out;
    for (int32_t p = 0; p < list.Count(); ++p)
        out.push_back(list.Name(p));
    return out;
}

struct PathCase {
    const char* name;
    std::vector<MasterQuestions::Answer> answers;
    int changed;
    std::vector<std::string> expected;  // relative to the new folder, "!" + old name: unchanged
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplaceListPathTable : public testing::TestWithParam<PathCase> {};

// Old folder alt/ with a.fit, sub/b.fit and c.fit; another folder anders/
// with d.fit. At the new place exist a.fit, sub/b.fit and d.fit.
TEST_P(ReplaceListPathTable, ChangesWhatTheAnswersAllow)
{
    const PathCase& c = GetParam();
    const std::string root = TestTempPath(std::string("pfade-") + c.name);
    const std::string oldDir = root + "/alt/", newDir = root + "/neu/";
    for (const char* f : {"a.fit", "sub/b.fit", "d.fit"})
        Touch(newDir + f);
    ImageList list = ListOf({oldDir + "a.fit", oldDir + "sub/b.fit", root + "/anders/d.fit", oldDir + "c.fit"});
    ScriptedImageQuestions q;
    for (MasterQuestions::Answer a : c.answers)
        q.answers.push_back(a);
    EXPECT_EQ(ReplaceListPath(list, oldDir + "a.fit", newDir + "a.fit", q), c.changed);
    std::vector<std::string> expected;
    for (const std::string& e : c.expected)
        expected.push_back(e[0] == '!' ? root + e.substr(1) : newDir + e);
    EXPECT_EQ(Names(list), expected);
    EXPECT_TRUE(q.answers.empty());
}

using A = MasterQuestions::Answer;
const PathCase kPathCases[] = {
    {"OthersAndMissingToo", {A::Yes, A::Yes}, 4, {"a.fit", "sub/b.fit", "d.fit", "c.fit"}},
    {"OthersButNotMissing", {A::Yes, A::No}, 3, {"a.fit", "sub/b.fit", "d.fit", "!/alt/c.fit"}},
    {"OnlyTheOldFolder", {A::No, A::No}, 2, {"a.fit", "sub/b.fit", "!/anders/d.fit", "!/alt/c.fit"}},
    {"CancelKeepsWhatChanged", {A::No, A::Cancel}, 2, {"a.fit", "sub/b.fit", "!/anders/d.fit", "!/alt/c.fit"}},
};
INSTANTIATE_TEST_SUITE_P(Answers, ReplaceListPathTable, testing::ValuesIn(kPathCases), PrintedCaseName());

TEST(CheckListMasterFile, AMasterFoundBesideTheLoadedFileMovesTheListThere)
{
    const std::string root = TestTempPath("master-beiseite");
    Touch(root + "/hier/m.fit");
    Touch(root + "/hier/f.fit");
    ImageList list = ListOf({root + "/weg/m.fit", root + "/weg/f.fit"});
    ScriptedImageQuestions q;
    q.answers = {A::Yes};
    bool modified = false;
    int searched = 0;
    EXPECT_TRUE(CheckListMasterFile(list, root + "/hier/sitzung.qim", "Bild 1", q, [&] { return ++searched; },
                                    modified));
    EXPECT_TRUE(modified);
    EXPECT_EQ(searched, 0);
    EXPECT_EQ(Names(list), (std::vector<std::string>{root + "/hier/m.fit", root + "/hier/f.fit"}));
    ASSERT_EQ(q.texts.size(), 1u);
    EXPECT_NE(q.texts[0].find("sie konnte aber im aktuellen Verzeichnis lokalisiert werden!"), std::string::npos);
    EXPECT_EQ(q.captions[0], "Bild 1");
}

TEST(CheckListMasterFile, DecliningOffersTheSearchAndOnlyAChangeShowsTheMaster)
{
    const std::string root = TestTempPath("master-suche");
    Touch(root + "/hier/m.fit");
    for (int changed : {0, 2}) {
        ImageList list = ListOf({root + "/weg/m.fit"});
        ScriptedImageQuestions q;
        q.answers = {A::No, A::Yes};
        bool modified = true;
        EXPECT_EQ(CheckListMasterFile(list, root + "/hier/s.qim", "Bild 2", q, [&] { return changed; }, modified),
                  changed > 0);
        EXPECT_EQ(modified, changed > 0);
        ASSERT_EQ(q.texts.size(), 2u);
        EXPECT_NE(q.texts[1].find("Möchten Sie jetzt den Pfad der Bilddateien suchen und ersetzen?"),
                  std::string::npos);
    }
    // A present master file asks nothing; a list without master shows nothing.
    Touch(root + "/da/m.fit");
    ImageList present = ListOf({root + "/da/m.fit"});
    ScriptedImageQuestions q;
    bool modified = true;
    EXPECT_TRUE(CheckListMasterFile(present, "", "Bild", q, nullptr, modified));
    EXPECT_FALSE(modified);
    ImageList none;
    EXPECT_FALSE(CheckListMasterFile(none, "", "Bild", q, nullptr, modified));
    EXPECT_TRUE(q.texts.empty());
}

} // namespace

}  // namespace ORV_UNITY_ID
