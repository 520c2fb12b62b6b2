// Programs copy a set onto the clipboard and paste it into another through
// operations 1028 and 1029; a missing set answers 0.
#include "script/CmdClipboardRequests.h"

#include <gtest/gtest.h>

#include <string>

#include "data/DataLoader.h"
#include "data/DataSetStore.h"
#include "data/ExportTestUtil.h"
#include "data/FakeClipboard.h"
#include "data/ImportFakes.h"
#include "data/SetClipboard.h"
#include "data/TextImportFakes.h"

namespace ORV_UNITY_ID {

namespace {

// Stands in for the program's window during a paste: no array field is chosen (-1) and no bitmap
// is offered. Error texts are kept in errors, so a test can prove that a failed paste raised no
// message box.
struct NoBitmapHost : SetPasteHost {
    void ShowError(const char* text, const char*) override { errors.push_back(text); }
    int32_t AskArrayField() override { return -1; }
    bool HasBitmap() override { return false; }
    const char* PasteBitmap(Arry&) override { return "keine"; }
    std::vector<std::string> errors;
};

}  // namespace

TEST(CmdClipboardRequests, CopyAndPasteMoveASetAndAMissingSetAnswersZero)
{
    DataSetStore store;
    ScriptedImportHost importHost;
    ScriptedTextImportUi ui;
    DataLoader loader(store, importHost, ui);
    (void)store.InsertSets(0, 3);
    FillValues(store.GetSet(0)->X, {1, 2});
    FillValues(store.GetSet(0)->Y, {5, 6});
    FakeClipboard port;
    NoBitmapHost host;
    // The status field works both ways: it carries the operation code in and the answer out, so a
    // fresh request is built per call.
    auto send = [&](int32_t op, int64_t n) {
        CmdRequest r;
        r.type = CRQ_DATASET;
        r.status = op;
        r.argA.value = n;
        EXPECT_TRUE(CmdServeClipboardRequest(port, loader, host, r));
        return r.status;
    };
    // This has to run before the first copy, while the fake clipboard still holds nothing.
    EXPECT_EQ(send(CMD_OP_PASTESET, 2), 0);  // nothing to paste, and no box
    EXPECT_EQ(send(CMD_OP_COPYSET, 0), 1);
    EXPECT_EQ(send(CMD_OP_PASTESET, 2), 1);
    EXPECT_EQ(ValueBytes(store.GetSet(2)->Y), ValueBytes(store.GetSet(0)->Y));
    // Three sets were inserted, numbered 0 to 2, so 3 is the first number without a set.
    EXPECT_EQ(send(CMD_OP_COPYSET, 3), 0);
    EXPECT_EQ(send(CMD_OP_PASTESET, 3), 0);
    EXPECT_TRUE(host.errors.empty());
    // An operation outside the pair is declined with false, which is why this request can't go
    // through send, where true is expected.
    CmdRequest other;
    other.type = CRQ_DATASET;
    other.status = 1027;
    EXPECT_FALSE(CmdServeClipboardRequest(port, loader, host, other));
}

}  // namespace ORV_UNITY_ID
