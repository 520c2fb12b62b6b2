// The client's clipboard service for programs: a text, a number's text or an
// array put on the clipboard, and the clipboard's text, array or bitmap
// handed back to the program.
#pragma once

struct CmdPanelRequest;
class ClipboardPort;

// COPY: argA the kind (0 the text argB, 2 the array argB as an xdf stream,
// 3 the text argC); status 1 on success, else 0.
void ServeClipboardCopy(ClipboardPort& port, CmdPanelRequest& request);

// PASTE: argA the paste bits. The text goes into the std::string at argC
// when the clipboard holds text and bit 0 is set or none of the program's
// formats is there (status 8); otherwise, with bit 2, the first array of the
// program's format, or a bitmap as an array of packed pixels, becomes a new
// Arry at *argB (status 4). Status -1 when the clipboard cannot be opened, 0
// when nothing applied.
void ServeClipboardPaste(ClipboardPort& port, CmdPanelRequest& request);
