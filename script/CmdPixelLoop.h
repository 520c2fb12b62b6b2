// The loop record that FORRGB, FORRGBA, FORRGB16 and FORRGBA16 hand to the
// host: the picture array, the channels to visit, and the array variable that
// holds the current channel of every pixel while the loop body runs. The
// record keeps a view of its own on the picture and finds the variable's
// array through its symbol row at every step, so a body that undefines or
// re-dimensions either leaves nothing dangling.
#pragma once

#include <cstdint>

#include "base/Arry.h"

class CmdPixelLoopState {
public:
    // mask: bit c set visits channel c (0 red, 1 green, 2 blue, 3 alpha).
    // targetRow: the symbol row of the loop variable, or -1 when the target
    // is an array owned elsewhere (a data-set column), given as target.
    CmdPixelLoopState(const Arry& source, int32_t targetRow, Arry* target, double* counter, uint32_t mask,
                      bool sixteen);

    // The first channel of the mask; false when the mask has none.
    bool Start();
    // The target becomes a Double copy of the source holding the current
    // channel of every element (nothing when the variable holds no array).
    void Load();
    // Writes the target back into the current channel of the source.
    void Store();
    // Moves to the next channel of the mask and writes it to the counter;
    // false when there is none.
    bool Next();

    int Channel() const { return channel_; }
    bool IsSixteen() const { return sixteen_; }
    const Arry& Source() const { return source_; }
    // The loop variable's array as it is now; null when it holds none.
    Arry* Target() const;

private:
    bool Advance(int from);

    uint32_t mask_;
    bool sixteen_;
    Arry source_;
    int channel_ = -1;
    double* counter_;
    int32_t targetRow_;
    Arry* target_;
};
