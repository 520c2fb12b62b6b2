// Reduction of an image by whole blocks: every n x n block of the source
// becomes one colour pixel whose channels are the block's sums times a scale
// (1 / n² for means, 1 for sums), calibrated sample by sample on the way.
#pragma once

#include <cstdint>
#include <functional>

class Arr2DIter;
class Arry;

struct BlockReduceParams {
    int32_t n = 2;        // block side, limited to the source's width and height
    double scale = 1.0;   // the sums are multiplied by scale / n²
    int sampleKind = 1;   // 0 bytes 0..2 of the value x 256, 1 three 16-bit words, 2 grey 8.8, 7 the first word
    bool weights = false; // kind 1: the fourth word is a weight, reduced like the colours
};

// Calibrates the channels of the sample at (x, y) of the source in place
// (values may go negative on the way).
using BlockCalibrateFn = std::function<void(uint32_t x, uint32_t y, int32_t channels[3])>;

// out becomes (width / n) x (height / n) colour pixels of the cursor's
// range. Channels are trunc(sum x scale / n²), negative values 0 and values
// beyond 16 bits 65535; the fourth word is the colour tag, or the reduced
// weight. calibrate may be empty. False (out unchanged) for an empty cursor.
bool BlockReduce(Arr2DIter& source, const BlockReduceParams& params, const BlockCalibrateFn& calibrate, Arry& out);
