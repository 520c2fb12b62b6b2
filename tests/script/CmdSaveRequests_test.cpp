// SAVE, SAVEAS, SAVETXT, SAVEIMG and SAVEXLS of a program reach the
// client's exports through the set port: mode words, separator texts and
// line frames, and 0 for a set beyond the count.
#include "script/CmdStoreDataSets.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "data/DataLoader.h"
#include "data/DataSetStore.h"
#include "data/ExportTestUtil.h"
#include "data/ImportFakes.h"
#include "data/ScriptedFileQuestions.h"
#include "data/SetExports.h"
#include "data/XdfSave.h"
#include "data/XdfTestUtil.h"
#include "data/xdfile.h"
#include "StoreSetsFixture.h"
#include "script/CmdFileOps.h"

namespace ORV_UNITY_ID {

namespace {

struct SaveFixture : StoreSetsFixture {
    SaveFixture()
    {
        (void)store.InsertSets(0, 3);
        for (int n = 0; n < 3; ++n) {
            FillValues(store.GetSet(uint32_t(n))->X, {1.5, 2, 3});
            FillValues(store.GetSet(uint32_t(n))->Y, {-1, 0.25, 8});
            store.GetSet(uint32_t(n))->flags |= CSF_Modified;
        }
    }
    bool Modified(int n) { return (store.GetSet(uint32_t(n))->flags & CSF_Modified) != 0; }
};

std::string FileText(const std::string& path)
{
    const std::vector<uint8_t> bytes = FileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// SAVETXT's three texts are the separator and the frame of each line; its
// integers the arrangement, the export flags and the mode index.
TEST(CmdSaveRequests, TextExportTakesSeparatorsAndLineFrames)
{
    SaveFixture f;
    const std::string path = ImportTestPath("cmdsave", "zeilen.txt");
    (void)::unlink(path.c_str());
    CmdTextExportNames names;
    names.name = path.c_str();
    names.separators[0] = ";";
    names.separators[1] = "[";
    names.separators[2] = "]";
    EXPECT_TRUE(f.sets.SaveText(1, names, TextArrangeRows, kTextExportDecimalComma, 1));
    EXPECT_EQ(FileText(path), "[1,5;2;3]\r\n[-1;0,25;8]\r\n");
    EXPECT_FALSE(f.Modified(1));
    EXPECT_TRUE(f.Modified(0));
    EXPECT_EQ(f.questions.dialogs, 0);
}

// SAVE and SAVEAS: the low byte of the word is the mode index, the second
// byte asks for the comment; index 3 only clears the mark.
TEST(CmdSaveRequests, XdfSavesReadTheModeWord)
{
    SaveFixture f;
    EXPECT_TRUE(f.sets.Save(0, nullptr, 0x103));
    EXPECT_FALSE(f.Modified(0));
    const std::string path = ImportTestPath("cmdsave", "satz.xdf");
    (void)::unlink(path.c_str());
    EXPECT_TRUE(f.sets.Save(2, &path, 0x101));
    EXPECT_EQ(f.exportHost.captions, std::vector<std::string>{"Kommentar zu Datensatz 3"});
    EXPECT_FALSE(f.Modified(2));
    EXPECT_TRUE(f.sets.Save(2, nullptr, 2));  // adds, no comment dialog
    EXPECT_EQ(f.exportHost.captions.size(), 1u);
    xdfile file;
    ASSERT_EQ(file.Open(path.c_str(), 0), nullptr);
    EXPECT_EQ(file.CountEntries(XdfDataSet), 2u);
    EXPECT_EQ(f.questions.dialogs, 0);
}

TEST(CmdSaveRequests, MissingSetsAndUnwrittenKindsAnswerZero)
{
    SaveFixture f;
    const std::string name = ImportTestPath("cmdsave", "x.bmp");
    EXPECT_FALSE(f.sets.SaveImage(0, name, 0));
    EXPECT_FALSE(f.sets.SaveSheet(0, name, 0));
    EXPECT_EQ(f.exportHost.errors, (std::vector<std::string>{kNoImageExport, kNoSpreadsheetExport}));
    CmdTextExportNames names;
    names.name = name.c_str();
    EXPECT_FALSE(f.sets.Save(3, nullptr, 1));
    EXPECT_FALSE(f.sets.Save(3, &name, 1));
    EXPECT_FALSE(f.sets.SaveText(3, names, 0, 0, 0));
    EXPECT_FALSE(f.sets.SaveImage(3, name, 0));
    EXPECT_FALSE(f.sets.SaveSheet(3, name, 0));
    EXPECT_EQ(f.exportHost.errors.size(), 2u);
}

}  // namespace ORV_UNITY_ID
