// Reads a damaged project into a workspace without windows: the header, the
// description, the data-set records, the window records with the framing of
// their own records, the variables, recent lists, user buttons and layer
// names. Shared by the fuzz target and the seeded-mutation test; it must
// return for any input without a crash, a hang or an unbounded allocation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/ProjectFile.h"
#include "data/DataImporter.h"
#include "data/DataSetStore.h"
#include "data/ImportFakes.h"
#include "data/UserButtonSet.h"
#include "data/XtdMemFile.h"
#include "script/CmdStoredVars.h"
#include "script/TextBlock.h"
#include "settings/RecentProfile.h"

class DetachedWorkspace : public ProjectWorkspace {
public:
    DetachedWorkspace() { (void)store.EnsureSet(0); }

    ProjectState State() override { return state; }
    DataSetStore& Sets() override { return store; }
    const TextBlock* Description() override { return hasDescription ? &description : nullptr; }
    std::vector<ProjectWindowOut> WindowsOfKind(int kind) override
    {
        std::vector<ProjectWindowOut> out;
        for (const ProjectWindowRecord& r : windows)
            if (r.kind == kind)
                out.push_back({r, [](xdfile&) -> const char* { return nullptr; }});
        return out;
    }
    const char* WriteVariables(xdfile& f, std::string* warning) override { return CmdSaveVariables(f, 0, warning); }
    RecentProfile* RecentFiles(int) override { return nullptr; }
    RecentProfile* RecentDirs(int) override { return nullptr; }
    UserButtonSet& Buttons() override { return buttons; }
    void BusyText(const char*) override {}
    bool ConfirmNewerVersion() override { return true; }
    void Clear() override { windows.clear(); }
    void SetLoading(bool) override {}
    void SetCounter(int index, int32_t value) override { state.counters[static_cast<size_t>(index)] = value; }
    int32_t Counter(int index) override { return state.counters[static_cast<size_t>(index)]; }
    void SetDescription(const TextBlock& block) override
    {
        description = block;
        hasDescription = true;
    }
    DataImporter& Importer() override { return importer; }
    void EmptySet(int32_t n) override
    {
        if (QuelmoData* set = n >= 0 ? store.GetSet(static_cast<uint32_t>(n)) : nullptr)
            set->Reset();
    }
    void DeleteSetsAfter(int32_t n) override
    {
        const auto first = static_cast<uint32_t>(n + 1);
        if (first < store.SetCount())
            store.DeleteSets(first, store.SetCount() - first);
    }
    void ApplyState(const ProjectState& s, bool withPalette) override
    {
        const auto counters = state.counters;
        const auto palette = state.palette;
        state = s;
        state.counters = counters;
        if (!withPalette)
            state.palette = palette;
    }
    // The window takes its record; its own records stay unread, as a
    // window that stores nothing readable would leave them.
    const char* LoadWindow(const ProjectWindowRecord& record, xdfile&, int32_t) override
    {
        windows.push_back(record);
        windows.back().placement.style |= kStyleVisible;  // shown again
        return nullptr;
    }
    void RestoreStacking() override {}
    const char* ReadVariables(xdfile& f, std::string* report) override
    {
        return CmdLoadVariables(-1, f, report, nullptr);
    }
    void ShowVariablesReport(const std::string&) override {}
    void OpenManagerAt(uint32_t) override {}
    void ButtonsChanged() override {}
    void SetLayerNames(const uint8_t* names) override
    {
        layerNames.assign(names, names + 288);
        std::copy(names, names + 288, state.layerNames.begin());
        state.layerNamesCustomised = true;
    }

    DataSetStore store;
    ScriptedImportHost host;
    DataImporter importer{store, host};
    ProjectState state;
    TextBlock description;
    bool hasDescription = false;
    std::vector<ProjectWindowRecord> windows;
    UserButtonSet buttons;
    std::vector<uint8_t> layerNames;
};

// The result's error text, or "" after a whole load.
inline std::string ProjectReadAll(const uint8_t* data, size_t size)
{
    XtdMemFile f;
    if (f.AttachForeign(data, size) != nullptr)
        return "container";
    DetachedWorkspace ws;
    const ProjectReadResult result = ReadProject(f, ws);
    return result.error ? result.error : "";
}
