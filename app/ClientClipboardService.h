// The client's clipboard service for programs: a text, a number's text or an
// array put on the clipboard, and the clipboard's text, array or bitmap
// handed back to the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Arry;
class ClipboardPort;
class DibImportQuestion;
struct CmdClipboardCopy;

// COPY: the text (a number's text) or the array as the program's format; 1
// on success, else 0.
int32_t ServeClipboardCopy(ClipboardPort& port, const CmdClipboardCopy& copy);

// PASTE: the text goes into text when the clipboard holds text and bits ask
// for text first (CMD_PASTE_PREFER_TEXT) or none of the program's formats is
// there (CMD_PASTE_TEXT); otherwise, when bits take arrays
// (CMD_PASTE_TAKE_ARRAY), the first array of the program's format, or a
// bitmap as an array of packed pixels, becomes array (CMD_PASTE_ARRAY). -1
// when the clipboard cannot be opened, 0 when nothing applied. question owns
// the bitmap's conversion (the client's window).
int32_t ServeClipboardPaste(ClipboardPort& port, DibImportQuestion* question, int32_t bits, std::string& text,
                            std::unique_ptr<Arry>& array);
