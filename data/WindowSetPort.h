// The client's data sets as its windows reach them: the curve transfer of
// plot, fit and extra-data windows (a set's arrays read into a curve, a
// curve's arrays stored into a set), the notice that sets were changed, and a
// set's own input window. One typed call each; the client serves it from its
// store, windows find it through their client (shell/WindowQueries.h), tests
// put a fake in its place.
#pragma once

#include <cstdint>
#include <string>

class Arry;
class CurveLayoutX;

// The answer's bit for "keep the previous sequence".
constexpr int32_t kKeepSequence = 0x4000;

// What a transfer hands back.
struct SetTransfer {
    // The set's shape bits (GetSetShape, with kKeepSequence when the user
    // chose to keep the sequence); -1 when the user cancelled or the set
    // could not be made, -2 when the set does not exist; any other negative
    // set asked for comes back as it was (nothing done), -3 with the count in
    // index.
    int32_t code = -2;
    // The set used; -1 when none.
    int32_t index = -1;
    // The set's arrays, owned by the store (z null for a set of two arrays);
    // null when no set was used.
    Arry* x = nullptr;
    Arry* y = nullptr;
    Arry* z = nullptr;
    // Reading: the set's name.
    std::string title;
};

// What a window stores into a set: null arrays leave the set's own alone.
struct SetArrays {
    const Arry* x = nullptr;
    const Arry* y = nullptr;
    const Arry* z = nullptr;
    std::string name;
};

// Each call's body is its "nothing done" answer (no sets, nothing read or
// stored, no window), so a fake overrides only what its test uses.
class WindowSetPort {
public:
    virtual ~WindowSetPort() = default;

    // The number of sets.
    virtual int32_t SetCount() { return 0; }
    // Set `set` read (-1 the active set; -2 the user chooses, the active set
    // proposed; -4 the same, offering to keep the sequence): its name, shape
    // and arrays, and with a layout its curve layout copied into it. True
    // when the client served the request (the answer says what was done).
    virtual bool ReadSet(int32_t /*set*/, CurveLayoutX* /*layout*/, SetTransfer& /*answer*/) { return false; }
    // The arrays and name stored into set `set` (as for ReadSet; a set past
    // the end is made first); the set is shown changed and the answer's
    // arrays are the set's. True when the client served the request.
    virtual bool StoreArrays(int32_t /*set*/, const SetArrays& /*arrays*/, SetTransfer& /*answer*/) { return false; }
    // Sets changed by a window or a program: set n (0 or more) is shown
    // changed; -1 marks every set changed first; every value ends with the
    // notice of changed data.
    virtual void ShowSetsChanged(int32_t /*set*/) {}
    // True when the sets have input windows of their own.
    virtual bool HasInputWindows() { return false; }
    // The input window of the set opened, or brought up when it has one;
    // true when there is a window, false for a set that does not exist.
    virtual bool OpenInputWindow(int32_t /*set*/) { return false; }
    // After a window wrote into the set's arrays: the set becomes the active
    // one and its change (with the sets sharing its arrays) is published to
    // every window. Nothing for a set that does not exist.
    virtual void ActivateChangedSet(int32_t /*set*/) {}
};
