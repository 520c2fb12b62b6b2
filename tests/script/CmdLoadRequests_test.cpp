#include "script/CmdLoadRequests.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "base/Arry.h"
#include "data/DataLoader.h"
#include "data/DataSetStore.h"
#include "data/ImportFakes.h"
#include "data/TextImportFakes.h"
#include "data/XdfTestUtil.h"
#include "data/XtdDataFile.h"
#include "script/CmdFileOps.h"
#include "spreadsheet/SheetRequest.h"

namespace ORV_UNITY_ID {

namespace {

struct LoadFixture {
    LoadFixture() : loader(store, host, ui) { (void)store.InsertSets(0, 2); }
    // Operation op on set 1 with the name and the third argument.
    int32_t Send(int32_t op, const std::string& name, CmdRequestArg c, bool* served = nullptr)
    {
        CmdRequest request;
        request.type = CRQ_DATASET;
        request.status = op;
        request.argA.value = 1;
        request.argB.ref = name.c_str();
        request.argC = c;
        const bool s = CmdServeLoadRequest(loader, request, sheets);
        if (served)
            *served = s;
        return request.status;
    }
    std::vector<double> Y() { return ImportedValues(store.GetSet(1)->Y); }

    DataSetStore store;
    ScriptedImportHost host;
    ScriptedTextImportUi ui;
    DataLoader loader;
    CmdSheetLoader sheets;
};

std::string WriteBytes(const std::string& name, const std::string& bytes)
{
    const std::string path = ImportTestPath("cmdload", name);
    WriteFileBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return path;
}

CmdRequestArg ValueArg(int64_t v)
{
    CmdRequestArg a;
    a.value = v;
    return a;
}

}  // namespace

// OPEN, OPENTXT and OPENBIN of a program load the named file into the
// addressed set through the client's loader, without a file dialog.
TEST(CmdLoadRequests, OpenTextBinaryAndXdfFillTheAddressedSet)
{
    {
        LoadFixture f;
        const std::string path = WriteBytes("werte.txt", "1 10\n2 20\n3 30\n");
        EXPECT_EQ(f.Send(CMD_OP_OPENTXT, path, CmdRefArg(nullptr)), 1);
        EXPECT_EQ(f.Y(), (std::vector<double>{10, 20, 30}));
    }
    {
        LoadFixture f;
        const double values[3] = {1.5, -2.25, 4};
        const std::string path =
            WriteBytes("werte.bin", std::string(reinterpret_cast<const char*>(values), sizeof values));
        BinImportFormat format;
        format.elements.type = ~BinDouble;  // no format dialog
        format.target = 1;
        EXPECT_EQ(f.Send(CMD_OP_OPENBIN, path, CmdRefArg(&format)), 1);
        EXPECT_EQ(f.Y(), (std::vector<double>{1.5, -2.25, 4}));
    }
    {
        LoadFixture f;
        const std::string path = ImportTestPath("cmdload", "saetze.xdf");
        (void)::unlink(path.c_str());
        XtdDataFile w;
        ASSERT_EQ(w.Create(path.c_str(), 0, ""), nullptr);
        for (int i = 0; i < 2; ++i) {
            d3DSet set;
            set.X.Init1D(ArryElemType::Double, 2);
            set.X.FillLinear(0, 1);
            set.Y.Init1D(ArryElemType::Double, 2);
            set.Y.FillLinear(10.0 * (i + 1), 10.0 * (i + 1) + 1);
            set.Set2D(true);
            ASSERT_EQ(w.WriteDataSet(set, 2, 0, "Satz", 0), nullptr);
        }
        ASSERT_EQ(w.Close(true), nullptr);
        // Record 2 (a = 2), no record choice.
        EXPECT_EQ(f.Send(CMD_OP_OPEN, path, ValueArg(2)), 1);
        EXPECT_EQ(f.Y(), (std::vector<double>{20, 21}));
    }
}

// Spreadsheets and images cannot go into sets in this version: 0 with the
// error box; other operations are left to the store's service.
TEST(CmdLoadRequests, SpreadsheetsAndImagesAnswerZeroWithTheirMessage)
{
    LoadFixture f;
    bool served = false;
    EXPECT_EQ(f.Send(CMD_OP_OPENXLS, "mappe.xls", CmdRefArg(nullptr), &served), 0);
    EXPECT_TRUE(served);
    EXPECT_EQ(f.Send(CMD_OP_OPENIMG, "bild.png", CmdRefArg(nullptr), &served), 0);
    EXPECT_TRUE(served);
    ASSERT_EQ(f.host.log.size(), 2u);
    EXPECT_EQ(f.host.log[0], std::string("error|<product>|") + kLoadNoSpreadsheets);
    EXPECT_EQ(f.host.log[1], std::string("error|<product>|") + kLoadNoImages);
    EXPECT_EQ(f.Send(CMD_OP_SAVE, "", CmdRefArg(nullptr), &served), CMD_OP_SAVE);
    EXPECT_FALSE(served);
}

// With the client's sheet loader the OPENXLS record reaches it with the
// name and the set, and its answer becomes the status.
TEST(CmdLoadRequests, SheetsGoToTheClientsSheetLoader)
{
    LoadFixture f;
    SheetRequest record;
    record.sheetNumber = 3;
    std::vector<std::string> calls;
    f.sheets = [&](const char* name, int32_t n, const SheetRequest& r) {
        calls.push_back(std::string(name) + "|" + std::to_string(n) + "|" + std::to_string(r.sheetNumber));
        return calls.size() == 1;
    };
    EXPECT_EQ(f.Send(CMD_OP_OPENXLS, "mappe.xlsx", CmdRefArg(&record)), 1);
    EXPECT_EQ(f.Send(CMD_OP_OPENXLS, "mappe.xlsx", CmdRefArg(&record)), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"mappe.xlsx|1|3", "mappe.xlsx|1|3"}));
    EXPECT_TRUE(f.host.log.empty());
}

}  // namespace ORV_UNITY_ID
