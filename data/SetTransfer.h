// The hand-over of a data input window's edited arrays to its data set. An
// edited array whose counterpart shares its buffer with other arrays may be
// written into that buffer (so every sharer sees the values) or replace the
// counterpart; the user decides once for all of them. Every new array is
// built before anything changes, so a failure leaves the set as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class Arry;
class d2DSet;

struct SetTransferRequest {
    // The edited X, Y and Z; a null one is skipped.
    const Arry* edited[3] = {};
    // The question about shared arrays: 1 yes (overwrite the shared data),
    // 0 no (new arrays), -1 cancel. Called with text and caption.
    std::function<int(const std::string&, const std::string&)> ask;
    // Called before each new array is built (its index 0-2); tests throw
    // from it to stand for a failed allocation.
    std::function<void(int)> beforeAllocation;
};

struct SetTransferResult {
    // 0 done, -4 cancelled by the user, -5 out of memory (error set).
    int32_t code = 0;
    const char* error = nullptr;
    // The number of shared counterparts asked about.
    int shared = 0;
};

// The text of the question for k shared arrays (1 to 3).
std::string SharedTransferQuestion(int k);
constexpr const char* kSharedTransferCaption = "Daten an Datensatz übertragen:";

SetTransferResult TransferToSet(d2DSet& set, const SetTransferRequest& request);
