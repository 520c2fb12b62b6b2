// The fixed block of comment lines that the data-file formats carry: four
// lines of 80 bytes each, every line zero-terminated.
#pragma once

constexpr int kCommentLineCount = 4;
constexpr int kCommentLineLength = 80;
constexpr int kCommentBlockSize = kCommentLineCount * kCommentLineLength;

// Copies text into line n (0 to 3) of block, cut to 79 bytes on a character
// boundary; any other n changes nothing.
void SetCommentLine(char* block, int n, const char* text);
// Empties the four lines, then sets line 0 to text.
void ResetCommentLines(char* block, const char* text);
