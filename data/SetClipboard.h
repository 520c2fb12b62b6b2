// Data sets through the clipboard: a set copied as a store data-set object,
// and a set object, data set, array or bitmap of another program pasted
// into a set.
#pragma once

#include <cstdint>

class Arry;
class ClipboardPort;
class DataImporter;
class DataSetStore;

// What the paste asks of the window layer.
class SetPasteHost {
public:
    virtual ~SetPasteHost() = default;
    // The error box with the caption.
    virtual void ShowError(const char* text, const char* caption) = 0;
    // The field (0 X, 1 Y, 2 Z) a pasted array replaces; -1 when cancelled.
    virtual int32_t AskArrayField() = 0;
    // Whether the clipboard holds a bitmap of another program.
    virtual bool HasBitmap() = 0;
    // The clipboard's bitmap into z, each pixel as R + 256 G + 65536 B;
    // null or the error text.
    virtual const char* PasteBitmap(Arry& z) = 0;
};

// Paste flags.
constexpr uint32_t kPasteHeaderOnly = 0x1;   // a set object keeps the set's layout and labels
constexpr uint32_t kPasteQuiet = 0x2;        // no error box
constexpr uint32_t kPastePrivate = 0x4;      // the pasted arrays get storage of their own, only their sections

// Set n as a store data-set object (format 12); false on any failure.
bool CopySetToClipboard(ClipboardPort& port, const DataSetStore& store, int32_t n);

// Pastes what the clipboard holds into set n; true when something was
// pasted. Errors are shown under "Fehler beim Einfügen" unless quiet.
bool PasteIntoSet(ClipboardPort& port, DataImporter& importer, int32_t n, uint32_t flags, SetPasteHost& host);
