// The client's data-set store as the command language sees it: a data-set
// list over the store's sets (the changed mark is the store's CSF_Changed
// flag), and the set operations of the programs served from the store, the
// loader and the exports, which the client completes into its set port.
#pragma once

#include <cstdint>
#include <string>

#include "script/CmdContext.h"
#include "script/SetPort.h"

class DataLoader;
class DataSetStore;
class SetExports;

class CmdStoreDataSets : public CmdDataSetList {
public:
    explicit CmdStoreDataSets(DataSetStore& store) : store_(store) {}

    int32_t Count() const override;
    Arry* Column(int32_t set, int axis) const override;
    void SetChangedMark(int32_t set, bool on) override;

private:
    DataSetStore& store_;
};

// The most sets a program may make the store hold.
constexpr uint32_t kCmdMaxDataSets = 1000000;

// The set operations of the programs (SetPort.h) served from the client's
// store, loader and exports. What is the client's own stays open: the
// clipboard and the plots (pure), the boxes that show a failure, the import
// name and the sheet import (hooks with plain answers).
class CmdStoreSets : public SetPort {
public:
    CmdStoreSets(DataSetStore& store, DataLoader& loader, SetExports& exports)
        : store_(store), loader_(loader), exports_(exports)
    {
    }

    int32_t CreateSets(int32_t index, int32_t count) override;
    int32_t ClearSet(int32_t index) override;
    int32_t RemoveSets(int32_t index, int32_t count) override;
    int32_t MoveSets(int32_t index, int32_t count, int32_t target) override;
    void AssignSet(int32_t target, int32_t source, uint32_t copyMode) override;
    int32_t SelectActiveSet(int32_t set) override;
    int32_t ActiveSet() override;

    std::string Title(int32_t set) override;
    int32_t Rename(int32_t set, const std::string& name) override;
    int32_t MarkModified(int32_t set, bool on) override;
    int32_t IsModified(int32_t set) override;
    bool FileName(int32_t set, std::string& name) override;
    int32_t SetFileName(int32_t set, const std::string& name) override;

    int32_t Open(int32_t set, const std::string& file, int32_t record) override;
    int32_t OpenText(int32_t set, const std::string& file, TextImportSettings* settings) override;
    int32_t OpenBinary(int32_t set, const std::string& file, const BinImportFormat* format) override;
    int32_t OpenSheet(int32_t set, const std::string& file, const SheetRequest& sheet) override;
    int32_t OpenImage(int32_t set, const std::string& file, int32_t mode) override;

    bool Save(int32_t set, const std::string* file, uint32_t mode) override;
    bool SaveText(int32_t set, const CmdTextExportNames& names, int32_t arrangement, uint32_t flags,
                  int32_t mode) override;
    bool SaveImage(int32_t set, const std::string& file, int32_t mode) override;
    bool SaveSheet(int32_t set, const std::string& file, int32_t mode) override;

protected:
    // A failure of a creation or a copy ("Zu viele Datensätze!", "Nicht
    // genug Speicher für alle Datensätze vorhanden!", a copy's error): the
    // client shows it in its error box; nothing by default.
    virtual void ShowFailure(const std::string& /*text*/) {}
    // The name GETFILENAME gives a set without a file name of its own: the
    // client's project file; none by default.
    virtual std::string ImportName() { return {}; }
    // A sheet read into the set (or the request's array); without the
    // client's sheet import 0 with the loader's message.
    virtual bool ReadSheet(int32_t set, const std::string& file, const SheetRequest& sheet);

    DataSetStore& Store() { return store_; }
    DataLoader& Loader() { return loader_; }

private:
    DataSetStore& store_;
    DataLoader& loader_;
    SetExports& exports_;
};
