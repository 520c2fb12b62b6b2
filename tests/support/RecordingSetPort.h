// A set port that writes each call as a line ("MoveSets 1 2 0") and gives
// the test's answer: `answer` for the numbers (true when not 0), `title` for
// GETCMNT, `fileName` and `ownFileName` for GETFILENAME. The import and
// export records are left to the tests that read them (CmdFileOps_test).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "script/CmdFileOps.h"
#include "script/SetPort.h"

namespace set_fake {

// Turns calls on the port into text lines that a test can compare in order. The overrides pass
// their name and numbers to Note, which appends one line to calls and returns answer. Integer
// results hand that value on unchanged and most bool results compare it with 0, while Title and
// FileName reply from their own fields. One answer serves many methods, so a test that wants a
// single call to fail has to change it between calls.
class RecordingSetPort : public SetPort {
public:
    std::vector<std::string> calls;
    // Integer methods return this as it is, so with the default 1 ActiveSet names set 1 and
    // IsModified reports a modified set.
    int32_t answer = 1;
    std::string title;
    std::string fileName;
    bool ownFileName = true;

    int32_t CreateSets(int32_t index, int32_t count) override { return Note("CreateSets", {index, count}); }
    int32_t ClearSet(int32_t index) override { return Note("ClearSet", {index}); }
    int32_t RemoveSets(int32_t index, int32_t count) override { return Note("RemoveSets", {index, count}); }
    int32_t MoveSets(int32_t index, int32_t count, int32_t target) override
    {
        return Note("MoveSets", {index, count, target});
    }
    void AssignSet(int32_t target, int32_t source, uint32_t mode) override
    {
        // The mode stays unsigned in the log: 0xFFFFFFFF is written as 4294967295, not as -1.
        Note("AssignSet", {target, source, static_cast<int64_t>(mode)});
    }
    int32_t SelectActiveSet(int32_t set) override { return Note("SelectActiveSet", {set}); }
    int32_t ActiveSet() override { return Note("ActiveSet", {}); }
    std::string Title(int32_t set) override
    {
        Note("Title", {set});
        return title;
    }
    int32_t Rename(int32_t set, const std::string& name) override { return Note("Rename", {set}, name); }
    int32_t MarkModified(int32_t set, bool on) override { return Note("MarkModified", {set, on ? 1 : 0}); }
    int32_t IsModified(int32_t set) override { return Note("IsModified", {set}); }
    bool FileName(int32_t set, std::string& name) override
    {
        Note("FileName", {set});
        // The name is filled in even when ownFileName is false, so a caller gets both the text and
        // the refusal.
        name = fileName;
        return ownFileName;
    }
    int32_t SetFileName(int32_t set, const std::string& name) override { return Note("SetFileName", {set}, name); }
    int32_t Open(int32_t set, const std::string& file, int32_t record) override
    {
        // Note puts numbers before text, so record comes ahead of file in the line: set 2, file
        // a.txt and record 0 give Open 2 0 "a.txt".
        return Note("Open", {set, record}, file);
    }
    int32_t OpenText(int32_t set, const std::string& file, TextImportSettings* settings) override
    {
        // Only the presence of settings is logged, as 1 or 0; the settings are neither read nor
        // changed here.
        return Note("OpenText", {set, settings ? 1 : 0}, file);
    }
    int32_t OpenBinary(int32_t set, const std::string& file, const BinImportFormat* format) override
    {
        return Note("OpenBinary", {set, format ? 1 : 0}, file);
    }
    int32_t OpenSheet(int32_t set, const std::string& file, const SheetRequest&) override
    {
        return Note("OpenSheet", {set}, file);
    }
    int32_t OpenImage(int32_t set, const std::string& file, int32_t mode) override
    {
        return Note("OpenImage", {set, mode}, file);
    }
    bool Save(int32_t set, const std::string* file, uint32_t mode) override
    {
        // A null file is logged as Save and a given one as SaveAs. Save still ends in an empty
        // pair of quotes, because an empty text is passed on rather than left out.
        return Note(file ? "SaveAs" : "Save", {set, static_cast<int64_t>(mode)}, file ? *file : "") != 0;
    }
    bool SaveText(int32_t set, const CmdTextExportNames& names, int32_t arrangement, uint32_t flags,
                  int32_t mode) override
    {
        return Note("SaveText", {set, arrangement, static_cast<int64_t>(flags), mode}, names.name ? names.name : "") !=
               0;
    }
    bool SaveImage(int32_t set, const std::string& file, int32_t mode) override
    {
        return Note("SaveImage", {set, mode}, file) != 0;
    }
    bool SaveSheet(int32_t set, const std::string& file, int32_t mode) override
    {
        return Note("SaveSheet", {set, mode}, file) != 0;
    }
    bool CopySet(int32_t set) override { return Note("CopySet", {set}) != 0; }
    bool PasteIntoSet(int32_t set) override { return Note("PasteIntoSet", {set}) != 0; }
    int32_t AddToPlot(int32_t set, int32_t plot, int32_t diagram, int32_t curve) override
    {
        return Note("AddToPlot", {set, plot, diagram, curve});
    }

private:
    // The default text marks a call that has no text argument. An empty string therefore can't
    // serve as the mark: it is a real argument and is logged as "".
    int32_t Note(const char* name, std::initializer_list<int64_t> values, const std::string& text = "\x01")
    {
        std::string line = name;
        for (int64_t v : values)
            line += " " + std::to_string(v);
        if (text != "\x01")
            line += " \"" + text + "\"";
        calls.push_back(line);
        return answer;
    }
};

}  // namespace set_fake
