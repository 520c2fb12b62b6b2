// Whether a file is a workbook of the format its name selects, told by its
// bytes alone: the compound document of the binary format, the zip archive
// of the XML formats with the parts that make it a workbook, or a markup
// page. Appending to a file trusts it only when it is one.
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
