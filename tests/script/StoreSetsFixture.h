// Test helper: the programs' set operations served from a store of the
// test's own (CmdStoreSets over a scripted loader and exports, as the client
// completes it), and a host whose runs reach them through the set port.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/DataLoader.h"
#include "data/DataSetStore.h"
#include "data/ImportFakes.h"
#include "data/ScriptedFileQuestions.h"
#include "data/SetExports.h"
#include "data/TextImportFakes.h"
#include "data/XFileData.h"
#include "data/XdfSave.h"
#include "script/CmdPorts.h"
#include "script/CmdHost.h"
#include "script/CmdStoreDataSets.h"

// The exports' dialogs answered OK; the error boxes and comment captions
// kept.
struct RecordingExportHost : SetExportHost {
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

// The client's part kept plain: the failures shown are listed, the import
// name and the sheet import are the test's.
class TestStoreSets : public CmdStoreSets {
public:
    using CmdStoreSets::CmdStoreSets;

    bool CopySet(int32_t) override { return false; }
    bool PasteIntoSet(int32_t) override { return false; }
    int32_t AddToPlot(int32_t, int32_t, int32_t, int32_t) override { return 0; }

    std::vector<std::string> failures;
    std::string importName;
    // (set, file, request) -> read; none: the loader's message.
    std::function<bool(int32_t, const std::string&, const SheetRequest&)> sheets;

protected:
    void ShowFailure(const std::string& text) override { failures.push_back(text); }
    std::string ImportName() override { return importName; }
    bool ReadSheet(int32_t set, const std::string& file, const SheetRequest& sheet) override
    {
        return sheets ? sheets(set, file, sheet) : CmdStoreSets::ReadSheet(set, file, sheet);
    }
};

struct StoreSetsFixture {
    StoreSetsFixture()
    {
        setFile.SetOwner(&questions);
        importFile.SetOwner(&questions);
        setFile.SetFilter(ImportFileFilter(0));
        importFile.SetFilter(ImportFileFilter(2));
    }

    DataSetStore store;
    ScriptedImportHost importHost;
    ScriptedTextImportUi ui;
    DataLoader loader{store, importHost, ui};
    XFileData setFile, importFile;
    ScriptedFileQuestions questions;
    RecordingExportHost exportHost;
    SetExports exports{store, setFile, importFile, exportHost};
    TestStoreSets sets{store, loader, exports};
};

// A host that serves no request and hands out the set port alone.
class SetPortHost : public CmdHost {
public:
    explicit SetPortHost(SetPort& sets) : sets_(sets) {}
    CmdPorts Ports() override
    {
        CmdPorts ports;
        ports.sets = &sets_;
        return ports;
    }


private:
    SetPort& sets_;
};
