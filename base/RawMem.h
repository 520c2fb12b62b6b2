// Raw memory helpers: filling with a repeated pattern, exchanging two blocks
// and the strictly forward byte copy.
#pragma once

#include <cstddef>

// Fills nbytes with copies of the k-byte pattern; a pattern of k equal bytes
// (zeros, for instance) takes the byte-fill path. When nbytes is not a
// multiple of k the last copy is cut at nbytes. Nothing for k = 0.
void FillPattern(void* buffer, size_t nbytes, const void* pattern, size_t k);

// Exchanges the contents of two non-overlapping blocks of n bytes.
void SwapBlocks(void* a, void* b, size_t n);

// Copies n bytes forward, one at a time. With destination inside the source
// range (destination > source) the copy repeats the first bytes, as byte
// copies of overlapping runs rely on.
void CopyBytes(void* destination, const void* source, size_t n);
