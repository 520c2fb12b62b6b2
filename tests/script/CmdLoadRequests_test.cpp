// OPEN, OPENTXT, OPENBIN, OPENXLS and OPENIMG of a program on a set: the
// set port's loads through the client's loader.
#include "script/CmdStoreDataSets.h"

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
#include "StoreSetsFixture.h"
#include "spreadsheet/SheetRequest.h"

namespace ORV_UNITY_ID {

namespace {

struct LoadFixture : StoreSetsFixture {
    LoadFixture() { (void)store.InsertSets(0, 2); }
    std::vector<double> Y() { return ImportedValues(store.GetSet(1)->Y); }
};

std::string WriteBytes(const std::string& name, const std::string& bytes)
{
    const std::string path = ImportTestPath("cmdload", name);
    WriteFileBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return path;
}

}  // namespace

// OPEN, OPENTXT and OPENBIN of a program load the named file into the
// addressed set through the client's loader, without a file dialog.
TEST(CmdLoadRequests, OpenTextBinaryAndXdfFillTheAddressedSet)
{
    {
        LoadFixture f;
        const std::string path = WriteBytes("werte.txt", "1 10\n2 20\n3 30\n");
        EXPECT_EQ(f.sets.OpenText(1, path, nullptr), 1);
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
        EXPECT_EQ(f.sets.OpenBinary(1, path, &format), 1);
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
        EXPECT_EQ(f.sets.Open(1, path, 2), 1);
        EXPECT_EQ(f.Y(), (std::vector<double>{20, 21}));
    }
}

// Without the client's sheet import spreadsheets cannot go into sets: 0
// with the error box. OPENIMG hands the picture to the host's image import
// (the client's road is tested with the client); a host without one does
// not know the format.
TEST(CmdLoadRequests, SpreadsheetsAnswerZeroAndImagesGoToTheHostsImageImport)
{
    LoadFixture f;
    EXPECT_EQ(f.sets.OpenSheet(1, "mappe.xls", SheetRequest{}), 0);
    ASSERT_EQ(f.importHost.log.size(), 1u);
    EXPECT_EQ(f.importHost.log[0], std::string("error|<product>|") + kLoadNoSpreadsheets);

    const std::string png = WriteBytes("bild.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\0'));
    f.importHost.log.clear();
    EXPECT_EQ(f.sets.OpenImage(1, png, 3), 0);
    ASSERT_EQ(f.importHost.log.size(), 1u);
    EXPECT_NE(f.importHost.log[0].find("Kann Dateiformat nicht erkennen!"), std::string::npos) << f.importHost.log[0];
}

// With the client's sheet import the OPENXLS request reaches it with the
// name and the set, and its answer becomes the program's.
TEST(CmdLoadRequests, SheetsGoToTheClientsSheetLoader)
{
    LoadFixture f;
    SheetRequest record;
    record.sheetNumber = 3;
    std::vector<std::string> calls;
    f.sets.sheets = [&](int32_t n, const std::string& name, const SheetRequest& r) {
        calls.push_back(name + "|" + std::to_string(n) + "|" + std::to_string(r.sheetNumber));
        return calls.size() == 1;
    };
    EXPECT_EQ(f.sets.OpenSheet(1, "mappe.xlsx", record), 1);
    EXPECT_EQ(f.sets.OpenSheet(1, "mappe.xlsx", record), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"mappe.xlsx|1|3", "mappe.xlsx|1|3"}));
    EXPECT_TRUE(f.importHost.log.empty());
}

}  // namespace ORV_UNITY_ID
