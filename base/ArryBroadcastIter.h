// The walk over all innermost runs of an array in row-major order (outermost
// dimension slowest), optionally paired with a second array of lower or equal
// rank that is repeated over the first one's leading dimensions. Every
// element-wise engine walks with it; the loops over a run use raw pointers.
#pragma once

#include <cstdint>

class Arry;

class ArryBroadcastIter {
public:
    // Prepares the walk of array a; the first Next() gives the first run.
    void Init(const Arry& a);
    // Prepares b as the partner of the walker a (call a.Init(...) first and
    // check the shapes with CheckShapes).
    void InitPartner(const Arry& b, const ArryBroadcastIter& a);
    // 0 when b's visible counts equal a's trailing counts, else 1 + the index
    // of a's first active dimension that differs (b's rank must not exceed a's).
    static int MatchDepth(const Arry& a, const Arry& b);
    // ArryError 10 when b cannot be broadcast over a: b's rank above a's (or
    // b empty; value: b's rank), or a count mismatch (value: MatchDepth).
    static void CheckShapes(const Arry& a, const Arry& b);

    // Moves to the next run (of this walker and, when given, its partner);
    // false when the walk is over.
    bool Next(ArryBroadcastIter* partner = nullptr);

    // The current run: first element, number of elements, byte step.
    uint8_t* Run() const { return data_ + offset_; }
    uint32_t RunCount() const { return runCount_; }
    int64_t RunStep() const { return runStep_; }
    // Visible index of outer active dimension d (d < rank - 1) of the run.
    uint32_t Index(int d) const { return index_[d]; }
    int OuterCount() const { return outer_; }

private:
    static constexpr int kMax = 10;

    uint8_t* data_ = nullptr;
    int64_t offset_ = 0;     // byte offset of the current run's first element
    uint32_t runCount_ = 0;
    int64_t runStep_ = 0;
    int outer_ = 0;          // active dimensions before the run dimension
    int shift_ = 0;          // partner only: rank difference to the walker
    bool started_ = false;
    bool done_ = true;
    uint32_t count_[kMax] = {};
    int64_t step_[kMax] = {};
    uint32_t index_[kMax] = {};
};
