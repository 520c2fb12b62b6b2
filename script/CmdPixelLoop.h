// The loop record that FORRGB, FORRGBA, FORRGB16 and FORRGBA16 hand to the
// host: the picture array, the channels to visit, and the array variable that
// holds the current channel of every pixel while the loop body runs.
#pragma once

#include <cstdint>

class Arry;

class CmdPixelLoopState {
public:
    // mask: bit c set visits channel c (0 red, 1 green, 2 blue, 3 alpha).
    CmdPixelLoopState(Arry* source, Arry* target, double* counter, uint32_t mask, bool sixteen);

    // The first channel of the mask; false when the mask has none.
    bool Start();
    // The target becomes a Double copy of the source holding the current
    // channel of every element.
    void Load();
    // Writes the target back into the current channel of the source.
    void Store();
    // Moves to the next channel of the mask and writes it to the counter;
    // false when there is none.
    bool Next();

    int Channel() const { return channel_; }
    bool IsSixteen() const { return sixteen_; }
    Arry* Source() const { return source_; }
    Arry* Target() const { return target_; }

private:
    bool Advance(int from);

    uint32_t mask_;
    bool sixteen_;
    Arry* source_;
    int channel_ = -1;
    double* counter_;
    Arry* target_;
};
