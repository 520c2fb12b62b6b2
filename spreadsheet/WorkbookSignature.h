// Whether a file is a workbook of the format its name selects, told by its
// bytes alone: the compound document of the binary format, the zip archive
// of the XML formats with the parts that make it a workbook, or a markup
// page. Appending to a file trusts it only when it is one. A zip workbook
// whose parts inflate beyond what a read takes in is refused before the
// office loads it, by the sizes its directory declares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// True when the file at path is a workbook of the workbook format code
// (39 the binary format, 51 the Office Open XML workbook, 60 the
// OpenDocument spreadsheet, 44 a markup page; the text formats take any
// file).
bool IsWorkbookOfFormat(const std::string& path, int formatCode);

// True when the first size bytes of a file (the start of a zip archive)
// open an OpenDocument spreadsheet package: a first, stored entry
// "mimetype" that names the spreadsheet type.
bool IsOpenDocumentSpreadsheet(const uint8_t* head, size_t size);

// The most bytes the XML parts of a zip workbook may inflate to: twenty
// times the doubles of the most cells a read takes in (4,000,000 cells).
// A sheet of that many numbers takes well below it; beyond it the office
// grows by gigabytes while it loads.
constexpr uint64_t kWorkbookInflatedMax = uint64_t(20) * 8 * 4000000;

// "Die Arbeitsmappe ist entpackt mit %llu Bytes zu groß; ..." (size, bound)
extern const char* const kWorkbookTooLarge;

// The bytes the XML parts (the sheets, their strings and styles) of a zip
// workbook (xlsx, ods) inflate to, summed from the sizes its central
// directory declares; 0 for a file that is no zip archive.
uint64_t WorkbookInflatedSize(const std::string& path);
// The message for a zip workbook that inflates beyond kWorkbookInflatedMax,
// naming its size, or whose declared work passes the read bound
// (WorkbookWork.h), naming what is too large; empty for any other file.
std::string WorkbookTooLarge(const std::string& path);

// The workbook at path protects its structure: no sheet may be added,
// removed or renamed. Read with an XML parser from the workbook part of a
// zip workbook (xlsx, ods) itself, which the office does not always take
// in, and from the globals of a binary workbook (xls).
bool WorkbookStructureProtected(const std::string& path);
