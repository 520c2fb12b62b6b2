// Pasting arrays and data sets from the clipboard, and copying one record of
// an xdf file onto it. Diagrams, curves and plots are read and written by the
// plot windows, which hand their copier in through SetPlotRecordCopier.
#pragma once

#include <cstdint>
#include <string>

class Arry;
class ClipboardPort;
class d3DPtrSet;
class xdfile;

// Copies the record (type 15, 20 or 21, the ordinal-th of its type) of the
// source into the target stream, with everything it consists of; the
// failure's text or null.
using PlotRecordCopier = const char* (*)(xdfile& source, uint16_t type, int32_t ordinal, xdfile& target);
void SetPlotRecordCopier(PlotRecordCopier copier);

// The arrays of the first pastable format into out (new arrays, null where
// none), converted to the wanted element type unless it is -1; title (may be
// null) receives the data set's title.
const char* PasteArrays(ClipboardPort& port, Arry* out[3], int32_t wanted, std::string* title);
// Releases the set's arrays and pastes Double arrays into its slots, each
// filled slot owned.
const char* PasteIntoPtrSet(ClipboardPort& port, d3DPtrSet& set, std::string* title);
// Copies the entry at the directory index of the xdf file onto the clipboard
// in its format (strings as plain text); null when the index holds no entry
// or the type has no format.
const char* CopyRecordToClipboard(ClipboardPort& port, const char* path, int32_t index);
