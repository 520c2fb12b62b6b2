// A failing write of the file layer for the tests of what a full disk does:
// the n-th write of one call fails, the writes after it succeed again, and
// every test starts with the fault off whatever the test before it left (a
// test that stopped half-way included).
#pragma once

#include <utility>

#include "data/FileIo.h"
#include "support/TestEnv.h"

// Global names: the header is included once per batch of test files, and the
// reset is registered once per test program (an inline variable).
inline const EachTestReset noWriteFaultLeft([] { SetWriteFault(0); });

// Runs write() with the n-th write of the file layer from now on failing
// with the error number err (ENOSPC, a full disk); the fault is off again
// when write() returns or throws.
template <class Write>
decltype(auto) WithWriteFault(int n, Write&& write, int err = 28)
{
    struct FaultOff {
        ~FaultOff() { SetWriteFault(0); }
    } off;
    SetWriteFault(n, err);
    return std::forward<Write>(write)();
}
