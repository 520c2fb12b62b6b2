// The block of four 80-byte comment lines (see CommentLines.h).
#include "data/CommentLines.h"

#include <cstring>

#include "base/TextFuncs.h"

void SetCommentLine(char* block, int n, const char* text)
{
    if (!block || n < 0 || n >= kCommentLineCount)
        return;
    (void)StrCopyBounded(block + n * kCommentLineLength, text, kCommentLineLength);
}

void ResetCommentLines(char* block, const char* text)
{
    if (!block)
        return;
    // Clears all 320 bytes, so no remains of older texts stay behind the terminators.
    std::memset(block, 0, kCommentBlockSize);
    SetCommentLine(block, 0, text);
}
