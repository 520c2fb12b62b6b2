// What the compound document of a binary workbook tells before the office
// loads it. Whether a workbook file is encrypted with a password, told by
// its bytes:
// a spreadsheet package whose manifest names encryption data, an Office
// workbook kept encrypted inside a compound document, or a binary workbook
// whose globals begin with the record of a password. Asked after the
// office could not load a file, so that the user is told why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// "Die Datei ist kennwortgeschützt."
extern const char* const kWorkbookEncrypted;

bool WorkbookEncrypted(const std::string& path);

// The binary workbook (xls) at path protects its structure: its globals
// hold the record of the protection, set.
bool BinaryWorkbookStructureProtected(const std::string& path);

// Hands the stream of the binary workbook at path ("Workbook", or "Book" of
// the older format) to sink piece by piece, up to most bytes; false when
// the file holds none, it ends early or sink returns false.
bool ReadBinaryWorkbookStream(const std::string& path, uint64_t most,
                              const std::function<bool(const uint8_t*, size_t)>& sink);
