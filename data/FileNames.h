// Small helpers on file names and paths: the file-name part, extensions,
// device and pipe names, removing and probing files. Stored paths may use '\'
// or '/' as separator; names and extensions compare without case.
#pragma once

#include <cstdint>

class NewStr;

// The part after the last separator (the whole path when there is none);
// null for null.
const char* FileNamePart(const char* path);
// The part after the last '.' of the whole text, or its end.
const char* ExtensionPart(const char* text);
// The part after the last '.' of the file-name part, or the end of the path.
const char* FileExtension(const char* path);
bool HasExtension(const char* path, const char* extension);
// list ends with a null pointer; false when the path has no extension.
bool HasExtensionInList(const char* path, const char* const* list);
// Not empty and free of '*' and '?'.
bool IsPlainFileName(const char* name);
// "COM" or "LPT" in any case, a digit 1 to 9, an optional ':', then blanks.
bool IsDeviceName(const char* name);
// "\\server\pipe\..." with "pipe" in any case.
bool IsNamedPipe(const char* path);
// Appends "." and the extension unless the name is empty (result null), the
// extension is null, the name holds a '.' anywhere, or it is a device or pipe
// name. Returns the name's text.
const char* AddDefaultExtension(NewStr& name, const char* extension);
// The directory part of path goes to directory (with its trailing separator
// when keepSeparator is set; "" or the separator alone when path has none);
// returns the file-name part.
const char* SplitDirectory(const char* path, NewStr& directory, uint8_t keepSeparator);
// False only when the file exists and access to delete it was denied.
[[nodiscard]] bool RemoveFile(const char* path);
// The file can be opened read-only.
bool CanOpenFile(const char* path);
