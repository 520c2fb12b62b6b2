// The image-list commands on generated lists: a range removed around the
// master with its confirmation, the counted questions and reports worded
// for one and for several entries, marking by shift and rotation, and the
// renaming of names and extensions with every answer to its questions.
#include "imagedoc/ListCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "stack/ImageList.h"
#include "support/ListEntries.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// n entries "<dir>/IMG_000<p>.CR2" numbered by position, all marked.
ImageList Series(const std::string& dir, int n)
{
    ImageList list;
    for (int p = 0; p < n; ++p) {
        // Creates the position and its file name; PutEntry then stores the remaining fields, and
        // the name is still there when the tests read it.
        list.SetEntry(p, dir + "/IMG_000" + std::to_string(p) + ".CR2");
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        e.Select = ImageListEntry::kMarked;
        list.PutEntry(p, e);
    }
    list.Is_Active = true;
    return list;
}

// Scripted answers; records what was asked.
class ScriptedRename : public RenameQuestions {
public:
    // Answers are taken from the front, one per question, so they must stand in the order in which
    // the questions come up.
    std::vector<NotFound> notFound;
    std::vector<Missing> missing;
    std::vector<std::string> asked;

    NotFound AskNotFound(const std::string& part) override
    {
        // Recorded before the answer is chosen, so the question that stops the renaming is counted
        // too.
        asked.push_back(RenameNotFoundText(part));
        // An unplanned question stops the renaming instead of reading an empty queue, and the case
        // then fails on its names or counts.
        if (notFound.empty())
            return StopRenaming;
        const NotFound a = notFound.front();
        notFound.erase(notFound.begin());
        return a;
    }
    Missing AskMissing(const std::string& newName) override
    {
        asked.push_back(RenameMissingText(newName));
        if (missing.empty())
            return StopMissing;
        const Missing a = missing.front();
        missing.erase(missing.begin());
        return a;
    }
};

}  // namespace

TEST(RemoveRange, KeepsTheMasterAndNamesItsPosition)
{
    ImageList list = Series("/d", 6);
    // Positions 0..5 carry the numbers 0 1 3 2 4 5; the master has number 3.
    ImageListEntry e = list.GetEntry(2);
    e.Number = 3;
    list.PutEntry(2, e);
    e = list.GetEntry(3);
    e.Number = 2;
    e.Frameindex = 7;
    list.PutEntry(3, e);
    list.Master_Index = 2;
    // The arguments count from 1 in number order, not by list position. Places 3 to 5 are the
    // numbers 2 to 4, so the range starts with IMG_0003, which was given number 2, and the master
    // with number 3 is called position 4.
    EXPECT_EQ(RemoveRangeText(list, 3, 5),
              "Damit werden alle Einträge\n\nvon: /d/IMG_0003.CR2, Frame 7\n  bis: /d/IMG_0004.CR2\n\nin der "
              "momentanen Reihenfolge entfernt.\nDer Master-Eintrag (Position 4) bleibt erhalten!");
    // The same range counted from 0, both ends included. Of its three entries the master stays,
    // which leaves 6 - 2 = 4.
    list.RemoveNumbers(2, 4);
    EXPECT_EQ(list.Count(), 4);
    // The index has to lead to the same file after the removal; the remaining numbers are closed
    // up to 0..3.
    EXPECT_EQ(list.Name(list.Master_Index), "/d/IMG_0002.CR2");
    EXPECT_EQ(ListNumbers(list), "0 1 2 3");
    // Outside the range the master is not named.
    EXPECT_EQ(RemoveRangeText(list, 1, 2).find("Master"), std::string::npos);
}

struct CountedText {
    // A function pointer, so that one test body serves both the question and the failure report.
    std::string (*make)(int32_t);
    int32_t n;
    const char* text;
};

class CountedTexts : public testing::TestWithParam<CountedText> {};

TEST_P(CountedTexts, ReadForOneAndForSeveral)
{
    EXPECT_EQ(GetParam().make(GetParam().n), GetParam().text);
}

// Each text is tested with 1 and with a larger count, because German changes the verb, the article
// and the pronoun along with the noun.
INSTANTIATE_TEST_SUITE_P(
    Table, CountedTexts,
    testing::Values(
        CountedText{UnalignedQuestionText, 1,
                    "Soll die Datei des nicht ausgerichteten Bildes in den Papierkorb verschoben werden, wenn sein "
                    "Eintrag gelöscht wird?"},
        CountedText{UnalignedQuestionText, 3,
                    "Sollen die Dateien der 3 nicht ausgerichteten Bilder in den Papierkorb verschoben werden, wenn "
                    "ihre Einträge gelöscht werden?"},
        CountedText{UnalignedFailureText, 1,
                    "Eine Bilddatei konnte nicht gelöscht werden und der Eintrag wurde in der Bilderliste belassen!"},
        CountedText{UnalignedFailureText, 2,
                    "2 Bilddateien konnten nicht gelöscht werden und die Einträge wurden in der Bilderliste "
                    "belassen!"}));

struct ReportCase {
    // By index: 0 could not be rated, 1 newly marked, 2 confirmed, 3 deselected, 4 left unmarked.
    // The last one is 0 in every row.
    std::vector<int32_t> counts;
    bool deselect;
    bool block;
    const char* text;
};

class RatingReport : public testing::TestWithParam<ReportCase> {};

TEST_P(RatingReport, SaysWhatTheRatingDid)
{
    const ReportCase& c = GetParam();
    // The block limits 2 and 9 are passed in every row but may appear in the text only where block
    // is set.
    EXPECT_EQ(RatingReportText(c.counts.data(), c.deselect, c.block, 2, 9), c.text);
}

// A zero count of confirmed or unrated entries drops its phrase, while the newly marked count is
// printed even as 0.
INSTANTIATE_TEST_SUITE_P(
    Table, RatingReport,
    testing::Values(ReportCase{{0, 3, 2, 0, 0, 0}, false, false, "3 Einträge wurden neu markiert, 2 bestätigt."},
                    ReportCase{{0, 1, 0, 0, 0, 0}, false, false, "1 Eintrag wurde neu markiert."},
                    ReportCase{{2, 0, 0, 1, 4, 0}, true, true,
                               "0 Einträge wurden neu markiert,\n1 Eintrag wurde abgewählt, 4 bleiben unmarkiert\n "
                               " (im Bilderblock von 2 bis 9).\n2 Einträge konnten nicht bewertet werden.."},
                    ReportCase{{1, 2, 0, 2, 1, 0}, true, false,
                               "2 Einträge wurden neu markiert,\n2 Einträge wurden abgewählt, 1 Eintrag bleibt "
                               "unmarkiert.\n1 Eintrag konnte nicht bewertet werden.."}));

TEST(SelectByShift, DistanceZeroUnmarksEveryShiftedEntry)
{
    ImageList list = Series("/d", 5);
    // Shifts are in 1/256 pixel: 256 is exactly one pixel, and (200, 200) has the length 282.8 /
    // 256 = 1.105 pixels, just outside the limit used below.
    const float shifts[5][2] = {{0, 0}, {256, 0}, {0, 0}, {0, -3}, {200, 200}};
    for (int p = 0; p < 5; ++p) {
        ImageListEntry e = list.GetEntry(p);
        e.X = shifts[p][0];
        e.Y = shifts[p][1];
        list.PutEntry(p, e);
    }
    const ListCommandValues fresh;  // the dialog's values at start
    // A limit of 0 without marking removes the mark from each entry beyond it, so even the shift
    // of 3/256 pixel is unmarked.
    SelectByShift(list, fresh.maxShift, fresh.markByShift);
    EXPECT_EQ(ListMarks(list), "10100");
    // Marking within 1 pixel takes back the entries up to that distance.
    SelectByShift(list, 1.0, true);
    // The limit itself is included, as the entry shifted by exactly one pixel shows. The last
    // entry lies beyond it and keeps its unmarked state.
    EXPECT_EQ(ListMarks(list), "11110");
    // The diagonal of a shift of 32767 / 256 = 127.996 pixels in both directions: 127.996 *
    // 1.41421 = 181.0138.
    EXPECT_NEAR(MaxShiftLimit(), 181.0138, 1e-4);
}

TEST(SelectByRotation, MarksOrUnmarksByTheAngle)
{
    ImageList list = Series("/d", 3);
    // The limits passed below are in degrees: 0.1 is 5.73 degrees and -0.5 is -28.6. The negative
    // angle must be judged by its size, or it would count as below 10.
    const double angles[3] = {0.0, 0.1, -0.5};  // radians
    for (int p = 0; p < 3; ++p) {
        ImageListEntry e = list.GetEntry(p);
        e.SetRotation(angles[p]);
        e.Select = 0;
        list.PutEntry(p, e);
    }
    SelectByRotation(list, 10.0, true);
    EXPECT_EQ(ListMarks(list), "110");
    // Unmarking touches only what lies above the limit: 5.73 degrees loses its mark, 0 keeps it.
    SelectByRotation(list, 1.0, false);
    EXPECT_EQ(ListMarks(list), "100");
}

TEST(RenameTexts, RefuseAnEmptySearchAndForbiddenCharacters)
{
    EXPECT_STREQ(CheckRenameTexts("", "x"), "Mindestens ein Zeichen muss ersetzt werden!");
    const char* forbidden = "Die Ersetzung enthält ein für Dateinamen nicht erlaubtes Zeichen!\n     Nicht erlaubt "
                            "sind: < > : \" / \\ | und Steuerzeichen.";
    for (const char* bad : {"a<b", "a>", ":", "x/y", "x\\y", "|", "\"", "a\tb"})
        EXPECT_STREQ(CheckRenameTexts("IMG", bad), forbidden) << bad;
    // Null means the texts are accepted. An empty replacement is allowed and simply cuts the part
    // out.
    EXPECT_EQ(CheckRenameTexts("IMG", ""), nullptr);
    // The bytes of the umlaut are above 127 in UTF-8 and negative as signed char, so a careless
    // test for control characters would refuse them.
    EXPECT_EQ(CheckRenameTexts("IMG", "DSC_ä"), nullptr);
    EXPECT_EQ(RenameNotFoundText("abc."), "Der Name <abc.> enthält den zu ersetzenden Teil nicht!\nWas nun?");
}

struct RenameCase {
    const char* name;
    // In order: the part to replace, its replacement, whether the extension is meant, and whether
    // the new file must exist.
    RenameRequest request;
    std::vector<RenameQuestions::NotFound> notFound;
    std::vector<RenameQuestions::Missing> missing;
    std::vector<std::string> expected;  // the names afterwards, relative to the folder
    int changed;
    size_t asked;
};

class RenameTable : public testing::TestWithParam<RenameCase> {};

TEST_P(RenameTable, ReplacesWhatTheAnswersAllow)
{
    const RenameCase& c = GetParam();
    // A folder per case keeps the files of one case from answering the existence check of another.
    const std::string dir = TestTempPath(std::string("rename-") + c.name);
    std::filesystem::create_directories(dir);
    ImageList list;
    // The lower-case name tests matching without regard to case, the fourth lacks the searched
    // IMG, and the last has no extension to replace.
    const char* names[] = {"IMG_0001.CR2", "img_0002.cr2", "x_IMG.CR2", "DSC_0004.CR2", "IMG_0005"};
    for (int p = 0; p < 5; ++p) {
        list.SetEntry(p, dir + "/" + names[p]);
        std::ofstream(dir + "/" + names[p]) << "x";
    }
    std::ofstream(dir + "/DSC_0001.CR2") << "x";  // the only renamed file that exists
    list.SetMaster(0);
    ScriptedRename q;
    q.notFound = c.notFound;
    q.missing = c.missing;
    const RenameResult r = RenameListFiles(list, c.request, q);
    std::vector<std::string> got;
    for (int32_t p = 0; p < list.Count(); ++p)
        got.push_back(list.Name(p).substr(dir.size() + 1));
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(r.changed, c.changed);
    EXPECT_EQ(q.asked.size(), c.asked);
    // The master is entry 0, so the flag must agree with whether the first name changed.
    EXPECT_EQ(r.masterRenamed, got[0] != names[0]);
}

using RQ = RenameQuestions;
// In check-keep, DSC_0001 exists and passes silently; img_0002 is asked and kept, x_IMG asked and
// changed, DSC_0004 asked for lacking the part, IMG_0005 asked and kept: four questions, two
// changes. NeverChange silences later questions about missing files but not those about a missing
// part, hence two questions in check-never. A stop keeps the changes already made.
const RenameCase kRenameCases[] = {
    {"names", {"IMG", "DSC", false, false}, {RQ::Ignore}, {},
     {"DSC_0001.CR2", "DSC_0002.cr2", "x_DSC.CR2", "DSC_0004.CR2", "DSC_0005"}, 4, 1},
    {"stop", {"IMG", "DSC", false, false}, {RQ::StopRenaming}, {},
     {"DSC_0001.CR2", "DSC_0002.cr2", "x_DSC.CR2", "DSC_0004.CR2", "IMG_0005"}, 3, 1},
    {"extension", {"cr2", "DNG", true, false}, {RQ::IgnoreAlways}, {},
     {"IMG_0001.DNG", "img_0002.DNG", "x_IMG.DNG", "DSC_0004.DNG", "IMG_0005"}, 4, 1},
    // With checking: only DSC_0001.CR2 exists.
    {"check-keep", {"IMG", "DSC", false, true}, {RQ::Ignore}, {RQ::KeepName, RQ::ChangeAnyway, RQ::KeepName},
     {"DSC_0001.CR2", "img_0002.cr2", "x_DSC.CR2", "DSC_0004.CR2", "IMG_0005"}, 2, 4},
    {"check-never", {"IMG", "DSC", false, true}, {RQ::Ignore}, {RQ::NeverChange},
     {"DSC_0001.CR2", "img_0002.cr2", "x_IMG.CR2", "DSC_0004.CR2", "IMG_0005"}, 1, 2},
    {"check-stop", {"IMG", "DSC", false, true}, {}, {RQ::StopMissing},
     {"DSC_0001.CR2", "img_0002.cr2", "x_IMG.CR2", "DSC_0004.CR2", "IMG_0005"}, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Answers, RenameTable, testing::ValuesIn(kRenameCases),
                         [](const testing::TestParamInfo<RenameCase>& i) {
                             // GoogleTest allows only letters, digits and underscores in parameter
                             // names, so the hyphens of the case names are replaced.
                             std::string n = i.param.name;
                             for (char& ch : n)
                                 if (ch == '-')
                                     ch = '_';
                             return n;
                         });

}  // namespace ORV_UNITY_ID
