// Pasting arrays and data sets from the clipboard, pasting its plain text as a
// text data file, and copying one record of an xdf file onto it. Diagrams, curves and plots are read and written by the
// plot windows, which hand their copier in through SetPlotRecordCopier.
#pragma once

#include <cstdint>
#include <string>

class Arry;
class ClipboardPort;
class TextImportUi;
class d2DSet;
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
// The clipboard's plain text read as a text data file: the lines to skip and
// the decimal character detected from its beginning, then imported into the
// target by the text import (with ui its dialog first; without, none). True
// when the target took the data; otherwise error holds the failure's text
// (empty when the dialog was cancelled) and the target is unchanged.
bool PasteTextAsData(ClipboardPort& port, d2DSet& target, TextImportUi* ui, std::string* error);
// Copies the entry at the directory index of the xdf file onto the clipboard
// in its format (strings as plain text); null when the index holds no entry
// or the type has no format, and for a store data set, which is accepted and
// copies nothing.
const char* CopyRecordToClipboard(ClipboardPort& port, const char* path, int32_t index);
