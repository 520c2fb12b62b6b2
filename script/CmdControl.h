// The loop record that FOREACH hands to the host: the array walked element by
// element in index order (last dimension fastest), and the variables that
// receive the indices and the element value on every step. The record walks
// a view of its own on the array's storage and writes only the doubles of
// variable rows, so a loop body that undefines or re-dimensions them leaves
// nothing dangling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Arry.h"

class CmdForEachState {
public:
    // Positions the cursor on the first element; index variables (one per
    // dimension, may be null) receive 0, the element variable (may be null)
    // the first element's value.
    CmdForEachState(const Arry& array, double* element, std::vector<double*> indices);

    // Moves to the next element and writes the variables; false after the
    // last element (the variables then keep the last values).
    bool Next();
    // Writes the element variable's value into the element under the cursor.
    void WriteBack();
    // Visible index of the cursor in dimension d.
    uint32_t Index(int d) const { return position_[static_cast<size_t>(d)]; }
    const Arry& Array() const { return view_; }
    bool AtEnd() const { return done_; }

private:
    void Publish();

    Arry view_;
    double* element_;
    std::vector<double*> indices_;
    std::vector<uint32_t> position_;
    std::vector<uint32_t> counts_;
    bool done_ = false;
};
