// The string side of the command language shared between families: the
// string operators '+', '/', '+=' and '/=', the string form of REPLACE, the
// conversion of backslash sequences and the Windows-1252 codes of characters
// used by CODE, CHR and SECTION.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CmdValue;

// Operator flags of CmdStringOperator: bit 0 assigns the result to the left
// operand, bit 1 adds the right string as a new entry of a list.
enum CmdStringOpFlags : int {
    CMD_STROP_PLUS = 0,
    CMD_STROP_PLUS_ASSIGN = 1,
    CMD_STROP_SLASH = 2,
    CMD_STROP_SLASH_ASSIGN = 3,
};

// left op right with a string left operand. A right number drops that many
// characters from the start (flags 0 only); a right string is appended, or
// with bit 1 added as a new list entry (entries are separated by a zero byte
// inside the text).
void CmdStringOperator(CmdValue& result, CmdValue& left, CmdValue& right, int flags);

// REPLACE on a text: args[0] the text, args[1] a position or the text to
// find, args[2] the new text, args[3] the length or occurrence count. With
// inPlace a variable holding the text receives the result.
void CmdReplaceInString(CmdValue& result, CmdValue* args, int32_t count, bool inPlace);

// In place: "\\" a backslash, "\t" a tab, "\n" a line feed, "\r" a carriage
// return (with merge a line feed; "\r\n" and "\n\r" then become one line
// feed); any other backslash stays as it is.
void CmdConvertEscapes(std::string& text, bool merge);

// Characters (UTF-8 sequences) of a text, and the byte offset of character
// k (the text's size when k is beyond).
int32_t CmdTextChars(const std::string& text);
size_t CmdTextOffset(const std::string& text, int32_t k);

// The signed 8-bit Windows-1252 code of one UTF-8 character; characters
// without a Windows-1252 code give the code of '?'.
int32_t CmdCharCode(std::string_view character);
// The UTF-8 text of the character with the Windows-1252 code (low 8 bits);
// code 0 gives an empty text.
std::string CmdCodeChar(int32_t code);

// The entries of a string value: a multi-string (an owned text or string
// variable) holds them separated by NUL, a final empty entry left out; any
// other string is one entry.
std::vector<std::string> CmdStringEntries(const CmdValue& cell);
