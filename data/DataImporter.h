// The shared layer of every import into the data-set store: settling the
// set that receives the data (asking when needed), storing the read arrays
// into it after a question before fields are lost, and naming the set.
#pragma once

#include <cstdint>
#include <functional>

#include "data/ImportRequest.h"

class Arry;
class DataSetStore;

class DataImporter {
public:
    // Mode bits of AssignArrays beyond the assignment kind (bit 0) and the
    // template (mode / 2 - 1 for mode 2 or more, bits 1 to 30).
    static constexpr uint32_t kTakeArrays = 0x80000000u;  // move the arrays in, emptying them
    static constexpr uint32_t kTemplateMask = 0x7FFFFFFEu;
    // How many sets past the last one an import may create.
    static constexpr int32_t kNewSetRoom = 3000;

    DataImporter(DataSetStore& store, ImportHost& host);

    DataSetStore& Store() { return store_; }
    ImportHost& Host() { return host_; }

    // The settled target index, or -2.
    int32_t ChooseReadTarget(int32_t target, uint32_t* importFlags);
    // The chosen index (the set exists) or -1. Flags: bit 0 offers new sets
    // (up to count + 3000), bit 1 shows the overwrite box, bit 2 words it
    // as the sequence choice.
    int32_t ChooseTargetSet(const char* prompt, int32_t proposal, uint32_t flags, uint32_t* importFlags);
    // Stores the arrays (each may be null) into the request's target; false
    // when nothing was stored. A failure while the new arrays are built
    // leaves the set as it was.
    bool AssignArrays(ImportRequest& request, Arry* x, Arry* y, Arry* z, uint32_t mode, bool modified,
                      bool confirm, uint32_t* importFlags);
    // Before only X and Y of a set are replaced: whether its Z may go.
    bool AskDropZ(int32_t set, bool modified);
    void RegisterReadSet(ImportRequest& request, const char* title, const char* fileName);
    // Title "base (name, detail)" and then as RegisterReadSet.
    void FinishReadSet(ImportRequest& request, const char* base, const char* detail, bool withFileName);
    // Clears the import marks of all sets, before an import.
    void ClearImportMarks();
    // The set after the last one an import wrote.
    int32_t LastReadIndex() const;

    void ReportCreationFailure();
    void ReportSetCreationError(const char* text);

    // Tests: called before each new array is built (0 X, 1 Y, 2 Z); may
    // throw to show that a failure leaves the set alone.
    void SetBuildHook(std::function<void(int)> hook) { buildHook_ = std::move(hook); }

private:
    DataSetStore& store_;
    ImportHost& host_;
    std::function<void(int)> buildHook_;
};

// The name part of a path ('/' or '\' separates).
const char* FileNamePartOf(const char* path);
