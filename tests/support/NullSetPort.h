// The set port with every operation answering "nothing done": no set made
// (-1), 0, false, an empty text. A test's fake derives from it and overrides
// only the operations its test uses, so a new set operation touches no fake.
#pragma once

#include <cstdint>
#include <string>

#include "script/SetPort.h"

namespace null_port {

class NullSetPort : public SetPort {
public:
    int32_t CreateSets(int32_t, int32_t) override { return -1; }
    int32_t ClearSet(int32_t) override { return 0; }
    int32_t RemoveSets(int32_t, int32_t) override { return 0; }
    int32_t MoveSets(int32_t, int32_t, int32_t) override { return 0; }
    void AssignSet(int32_t, int32_t, uint32_t) override {}
    int32_t SelectActiveSet(int32_t) override { return 0; }
    int32_t ActiveSet() override { return 0; }
    std::string Title(int32_t) override { return {}; }
    int32_t Rename(int32_t, const std::string&) override { return 0; }
    int32_t MarkModified(int32_t, bool) override { return 0; }
    int32_t IsModified(int32_t) override { return 0; }
    bool FileName(int32_t, std::string& name) override
    {
        name.clear();
        return false;
    }
    int32_t SetFileName(int32_t, const std::string&) override { return 0; }
    int32_t Open(int32_t, const std::string&, int32_t) override { return 0; }
    int32_t OpenText(int32_t, const std::string&, TextImportSettings*) override { return 0; }
    int32_t OpenBinary(int32_t, const std::string&, const BinImportFormat*) override { return 0; }
    int32_t OpenSheet(int32_t, const std::string&, const SheetRequest&) override { return 0; }
    int32_t OpenImage(int32_t, const std::string&, int32_t) override { return 0; }
    bool Save(int32_t, const std::string*, uint32_t) override { return false; }
    bool SaveText(int32_t, const CmdTextExportNames&, int32_t, uint32_t, int32_t) override { return false; }
    bool SaveImage(int32_t, const std::string&, int32_t) override { return false; }
    bool SaveSheet(int32_t, const std::string&, int32_t) override { return false; }
    bool CopySet(int32_t) override { return false; }
    bool PasteIntoSet(int32_t) override { return false; }
    int32_t AddToPlot(int32_t, int32_t, int32_t, int32_t) override { return 0; }
};

}  // namespace null_port
