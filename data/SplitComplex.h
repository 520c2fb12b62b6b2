// Splitting a Complex array into its real and imaginary parts through views
// on its storage, delivered into existing arrays or as new ones.
#pragma once

#include <cstdint>

class Arry;

// Mode 2: each target receives a new array (Arry::Assign); mode 1: likewise
// when the target's shape differs from the source's, else the values are
// written into the target's existing elements, as always in mode 0. Null
// targets are skipped. Array errors are thrown (e.g. a source that is not
// Complex, a mode-0 target of another shape).
void SplitComplex(const Arry& source, Arry* real, Arry* imag, int32_t mode);
