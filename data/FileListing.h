// The listings the file information shows of a file's contents: a hex dump
// of its first bytes, the first lines of a text, and the caption and format
// texts around them. Each reads only a bounded prefix of the file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Lines of 8 bytes, at most 400 of them, and the bytes a text listing looks
// at (a text whose 200 lines do not end within them is listed as far as
// they go).
constexpr size_t kHexDumpLines = 400;
constexpr size_t kHexDumpBytes = kHexDumpLines * 8;
constexpr size_t kTextListingLines = 200;
constexpr size_t kTextLineChars = 200;
constexpr size_t kTextListingBytes = size_t(1) << 20;

// Appends n bytes as lower-case hex pairs: a blank after each but the
// last, and a second one where the bytes still to come are a multiple of 4.
void AppendHexBytes(std::string& out, const unsigned char* bytes, size_t n);
// A byte as the dumps show it: below 32 as ".", the upper half as its
// Windows-1252 character.
std::string DumpChar(unsigned char c);

// The dump of bytes, the start of a file: a line "------ 0x%.4x (%d) ------"
// before every 8th line, each line " %.4x:\t", the bytes in hex (two
// blanks after the 4th), a tab and the bytes as characters (below 32 as
// "."); "..." when more follow than the dump shows.
std::vector<std::string> HexDumpListing(std::string_view bytes, bool more);

// The first 200 lines as "%d: " and the line (200 characters at most,
// carriage returns as blanks); "..." when more lines follow.
std::vector<std::string> TextListing(std::string_view bytes, bool more);

// The comments and array descriptors of an ASYST data file: "%d
// Kommentar(e):" and each comment indented by two blanks, "%d Array(s):"
// and "  %d x %s [" with the count, the type name and the sizes joined by
// ", " and "]". A descriptor whose length is 0 or passes the header ends
// the listing with "Fehler :" and the reason. False when the file cannot
// be read as an ASYST file (error set).
bool AsystListing(const char* path, std::vector<std::string>& lines, std::string& error);

// The objects of an xdf container: with a title "Kommentar:", the title
// and "Objekte:" first (firstObject then 3, else 0); one line per
// directory entry, " %s (ID = %d)\t%s" with type name, type and title,
// indented by two characters per nesting level (at most 10); a
// continuation entry by its type name alone. kindWord receives the
// container's kind. False when the file is no readable container.
bool XdfListing(const char* path, std::vector<std::string>& lines, int& firstObject, long& kindWord,
                std::string& error);

// Reads the prefix a listing needs (limit bytes, one more to know whether
// more follow); false with error set when the file cannot be read.
bool ReadFilePrefix(const char* path, size_t limit, std::string& bytes, bool& more, std::string& error);

// The head ("Datei-Info"), with " (" title ")" when a title is given, at most 79
// characters: a title that does not fit is cut and ends with "...".
std::string FileInfoCaption(const char* title, const char* head = "Datei-Info");

// The format text of a file kind: 2 "XDF (Typ = %ld)" with the container's
// kind word, 3 "Asyst Datafile", 128 "Ascii-Text", the image and video
// kinds of the reader (FileKind codes) by their format, any other
// "unbekannt/binär".
std::string FileFormatText(int kind, long kindWord);
