// Why an export could not store its file, in words a user can act on: a full
// disk ("Diskette/Platte voll") and a read-only file system are named for
// every format, the office's as the program's own.
#pragma once

#include <cstdint>
#include <string>

// "Dateisystem schreibgeschützt"
extern const char* const kSheetReadOnlyFileSystem;

// The text of a file error code of an export (DataFileErrorText's; a
// read-only file system, EROFS, has its own).
const char* SheetFileErrorText(int32_t code);

// What the folder tells of a failed store into it: its file system is
// read-only, or it has not a megabyte left; null when neither.
const char* StoreFailureCause(const std::string& folder);
