// Filling and copying large memory blocks over the cores: the sums of a
// stack and the copies of whole frames are hundreds of megabytes, and
// spreading their first touch also spreads the kernel's zeroing of fresh
// pages. Small blocks stay on one core; the bytes written are the same.
#pragma once

#include <cstddef>

// Sets bytes bytes at p to zero. An empty block may be null.
void BlockZero(void* p, size_t bytes);
// The same for a block of the program's own heap (new or malloc): its whole
// pages are handed back to the system, which maps zero pages again where the
// block is next written. A buffer of sums that is cleared for later passes
// then holds no memory until it is written, and a fresh one is not touched.
void BlockZeroHeap(void* p, size_t bytes);
// Hands the whole pages within a block of the program's heap back to the
// system, on this thread: a buffer that is done with, a part at a time. What
// the block then holds is undefined until it is written.
void BlockDiscard(void* p, size_t bytes);
// Asks for huge pages under a block that is about to be written from end
// to end: one fault per 2 MiB in place of one per 4 KiB page. Only advice.
void BlockAdviseHugePages(void* p, size_t bytes);
// Copies bytes bytes from src to dst; overlapping blocks are moved as
// memmove does.
void BlockCopy(void* dst, const void* src, size_t bytes);
