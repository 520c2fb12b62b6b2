// What the wide run kernels of the resampler share: the terms of a run or a
// block of a turned frame, and the AVX-512 forms of the run and the block
// (FrameResamplerWide512.cpp), which the AVX2 forms stand in for where the
// processor lacks the 512-bit registers. Both give SampleGreyInside's values
// to the bit.
#pragma once

#include <cstdint>

struct WideRunTerms {
    const uint8_t* base;
    int32_t sx, sy;
    // 16-bit samples with the right neighbour (1) or the one below (2)
    // beside them; 0 for packed pixels.
    int pairs;
    const double* colG; // m0 (x - cx) of every column
    const double* colF; // m1 (x - cx)
    double scx, scy;
    const double* rowG; // the row terms of TurnRow (eight rows for a block)
    const double* rowF;
};

// Whether the processor has the AVX-512 sets the 512-bit forms use (F, BW,
// DQ and VL).
bool ProcessorHasWideRuns512();

// Pixels x .. x + n - 1 of one row, eight at a time; returns n rounded down
// to eight.
uint32_t WideRun512(const WideRunTerms& t, int32_t x, uint32_t n, int32_t* out);

// Columns x .. x + n - 1 of eight rows, row r's samples to out + r stride.
void WideBlock512(const WideRunTerms& t, int32_t x, uint32_t n, int32_t* out, uint32_t stride);
