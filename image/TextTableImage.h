// Text tables of numbers with a decimal comma shown as grey images: the
// first line describes the table ("... consisting of R lines with C ..."),
// every further line is one row.
#pragma once

#include <cstdint>
#include <string>

class Arry;
class AsciiFile;
class ImageFileIter;

// Reads the numbers of the file from its position on into a two-dimensional
// Double array of columns x rows (rows along the second dimension), the
// first skipColumns values of each line dropped. A 2-D array given gives the
// row width and the first row capacity, else 300 values and 200 rows. A
// line with fewer values keeps the values of the line before for the rest;
// a line with no more values than skipped ends the read with a message;
// false (with message) when no rows could be read.
bool ReadTextTable(AsciiFile& file, uint32_t skipColumns, Arry& array, std::string& message);

// The table as the iterator's frame (frame 0 only): the first line replaces
// the iterator's infoText; infoOnly sets only the size the line claims.
bool ReadTextTableImage(const char* name, int handle, int32_t frameIndex, bool asArray, ImageFileIter& iter,
                        bool infoOnly);
