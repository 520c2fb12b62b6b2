// The check before a command builds arrays whose size the user chose: the
// new bytes are compared with the machine's physical memory, so that a count
// typed by mistake ends with the out-of-memory message instead of a long
// swap storm or the kernel's OOM killer. Tests lower the limit.
#pragma once

#include <cstdint>

// The machine's physical memory in bytes, or the limit a test set.
uint64_t MemoryLimitBytes();
// Whether arrays of count elements of elemSize bytes, times copies, fit
// under the limit (overflow counts as not fitting).
bool MemoryAllows(uint64_t count, uint64_t elemSize, uint64_t copies = 1);
// 0 returns to the physical memory.
void SetMemoryLimitForTests(uint64_t bytes);
