// Text files of the command language: a part of a file read as lines or
// bytes into a string, and a string saved as a file that replaces the old
// one only once it is whole.
#pragma once

#include <cstdint>
#include <string>

class XFileData;

// Sub-code 0: count whole lines (line ends included) after skipping first
// lines (a negative count reaches the end); sub-code 1: count bytes from byte
// offset first (negative: all that are left). The bytes are read as UTF-8
// when valid, else as Windows-1252. Returns the number of file bytes read, 0
// for nothing, -1 with the error text in *error.
int32_t CmdReadTextPart(const std::string& path, int subCode, int32_t first, int32_t count, std::string& text,
                        std::string* error);

// Writes text (UTF-8) as the file; false with the error text in *error.
bool CmdSaveTextFile(const std::string& path, const std::string& text, std::string* error);

// Saves text through the client's file data for data files, as a raw data
// file: save mode 0 (and 3 up) asks whether to append to or overwrite a file
// that exists, 1 overwrites, 2 appends to a file that exists; the old file is
// kept under the data's backup extension, and a new file replaces it only
// once it is whole. A plain proposed name is taken as it is; else (or with
// none) the dialog "Text-Datei speichern (*.txt)" asks. 1 when written; 0
// when cancelled or failed ("Fehler beim Schreiben der Datei" to the data's
// owner). The data's file kind is restored afterwards.
int32_t CmdSaveTextThrough(XFileData& data, const std::string& proposed, const std::string& text, int saveMode);
