// SAVE, SAVEAS, SAVETXT, SAVEIMG and SAVEXLS of a program reach the
// client's exports with the records the file built-ins send: mode words,
// separator texts and line frames, and 0 for a set beyond the count.
#include "script/CmdSaveRequests.h"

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
#include "script/CmdFileOps.h"

namespace ORV_UNITY_ID {

namespace {

struct Host : SetExportHost {
    void ShowError(const char* text, const char*) override { errors.push_back(text); }
    bool EditComments(const char*, std::string[4], bool*) override { return true; }
    int EditSetComment(const char* caption, std::string&, bool&, bool) override
    {
        captions.push_back(caption);
        return XdfSaveHost::kOk;
    }
    void AddRecentDataFile(const char*) override {}
    bool EditExportComment(const char*, std::string&, const char*) override { return true; }
    std::vector<std::string> errors, captions;
};

struct SaveFixture {
    SaveFixture()
    {
        (void)store.InsertSets(0, 3);
        for (int n = 0; n < 3; ++n) {
            FillValues(store.GetSet(uint32_t(n))->X, {1.5, 2, 3});
            FillValues(store.GetSet(uint32_t(n))->Y, {-1, 0.25, 8});
            store.GetSet(uint32_t(n))->flags |= CSF_Modified;
        }
        setFile.SetOwner(&questions);
        importFile.SetOwner(&questions);
        setFile.SetFilter(ImportFileFilter(0));
        importFile.SetFilter(ImportFileFilter(2));
    }
    // Operation op on set n with the second and third words.
    int32_t Send(int32_t op, int64_t n, CmdRequestArg b, CmdRequestArg c, bool* served = nullptr)
    {
        CmdRequest request;
        request.type = CRQ_DATASET;
        request.status = op;
        request.argA.value = n;
        request.argB = b;
        request.argC = c;
        const bool s = CmdServeSaveRequest(exports, request);
        if (served)
            *served = s;
        return request.status;
    }
    bool Modified(int n) { return (store.GetSet(uint32_t(n))->flags & CSF_Modified) != 0; }

    DataSetStore store;
    XFileData setFile, importFile;
    ScriptedFileQuestions questions;
    Host host;
    SetExports exports{store, setFile, importFile, host};
};

CmdRequestArg ValueArg(int64_t v)
{
    CmdRequestArg a;
    a.value = v;
    return a;
}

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
    const int32_t abc[3] = {TextArrangeRows, int32_t(kTextExportDecimalComma), 1};
    EXPECT_EQ(f.Send(CMD_OP_SAVETXT, 1, CmdRefArg(&names), CmdRefArg(abc)), 1);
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
    EXPECT_EQ(f.Send(CMD_OP_SAVE, 0, CmdRequestArg{}, ValueArg(0x103)), 1);
    EXPECT_FALSE(f.Modified(0));
    const std::string path = ImportTestPath("cmdsave", "satz.xdf");
    (void)::unlink(path.c_str());
    EXPECT_EQ(f.Send(CMD_OP_SAVEAS, 2, CmdRefArg(path.c_str()), ValueArg(0x101)), 1);
    EXPECT_EQ(f.host.captions, std::vector<std::string>{"Kommentar zu Datensatz 3"});
    EXPECT_FALSE(f.Modified(2));
    EXPECT_EQ(f.Send(CMD_OP_SAVE, 2, CmdRequestArg{}, ValueArg(2)), 1);  // adds, no comment dialog
    EXPECT_EQ(f.host.captions.size(), 1u);
    xdfile file;
    ASSERT_EQ(file.Open(path.c_str(), 0), nullptr);
    EXPECT_EQ(file.CountEntries(XdfDataSet), 2u);
    EXPECT_EQ(f.questions.dialogs, 0);
}

TEST(CmdSaveRequests, MissingSetsAndUnwrittenKindsAnswerZero)
{
    SaveFixture f;
    const int32_t abc[3] = {0, 0, 0};
    const std::string name = ImportTestPath("cmdsave", "x.bmp");
    EXPECT_EQ(f.Send(CMD_OP_SAVEIMG, 0, CmdRefArg(name.c_str()), CmdRefArg(abc)), 0);
    EXPECT_EQ(f.Send(CMD_OP_SAVEXLS, 0, CmdRefArg(name.c_str()), CmdRefArg(abc)), 0);
    EXPECT_EQ(f.host.errors, (std::vector<std::string>{kNoImageExport, kNoSpreadsheetExport}));
    CmdTextExportNames names;
    names.name = name.c_str();
    for (int32_t op : {CMD_OP_SAVE, CMD_OP_SAVEAS, CMD_OP_SAVETXT, CMD_OP_SAVEIMG, CMD_OP_SAVEXLS}) {
        const CmdRequestArg b = op == CMD_OP_SAVETXT ? CmdRefArg(&names) : CmdRefArg(name.c_str());
        const CmdRequestArg c = op == CMD_OP_SAVE || op == CMD_OP_SAVEAS ? ValueArg(1) : CmdRefArg(abc);
        EXPECT_EQ(f.Send(op, 3, b, c), 0) << op;
    }
    EXPECT_EQ(f.host.errors.size(), 2u);
    bool served = true;
    f.Send(CMD_OP_ISDIRTY, 0, CmdRequestArg{}, CmdRequestArg{}, &served);
    EXPECT_FALSE(served);
    f.Send(CMD_OP_OPENIMG, 0, CmdRequestArg{}, CmdRequestArg{}, &served);
    EXPECT_FALSE(served);
    CmdRequest other;
    other.type = CRQ_MSGBOX;
    other.status = CMD_OP_SAVE;
    EXPECT_FALSE(CmdServeSaveRequest(f.exports, other));
}

}  // namespace ORV_UNITY_ID
