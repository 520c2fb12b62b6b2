// PasteArrays, PasteIntoPtrSet, PasteTextAsData and CopyRecordToClipboard.
#include "data/ClipboardTransfer.h"

#include <cstring>
#include <memory>
#include <string>

#include "base/Arry.h"
#include "base/LeBytes.h"
#include "base/NewMem.h"
#include "base/NewStr.h"
#include "data/ClipFormat.h"
#include "data/AsciiFile.h"
#include "data/ClipboardTexts.h"
#include "data/LineReader.h"
#include "data/TextImportSettings.h"
#include "data/XFileData.h"
#include "data/XtdClipbdFile.h"
#include "data/XtdDataFile.h"
#include "data/d3DPtrSet.h"

namespace {

// Moves data between the clipboard and the program's arrays, data sets and xdf records. Pasting
// picks one pastable format, opens a stream on it and reads up to three arrays in the way that
// format needs; plain text goes through the text import instead, from memory. Copying reads one
// record and, by its type, puts it on as text, as a raw block or as a stream that is written first
// and then handed over. Failures travel as message texts with null for success, except in
// PasteTextAsData, which returns a bool. The copier held here must be set before diagrams, curves
// or plots can be copied.
PlotRecordCopier g_plotCopier = nullptr;

constexpr uint32_t kAxisRecordSize = 548;
constexpr uint16_t kRichTextTag = 14511;

// Each slot is nulled after its delete, so the caller keeps no dangling pointer and a second call
// does no harm.
void DropArrays(Arry* out[3])
{
    for (int i = 0; i < 3; ++i) {
        delete out[i];
        out[i] = nullptr;
    }
}

// Rich text starts with the tag and the size of a head that the text follows.
const char* CopyRichText(ClipboardPort& port, XtdDataFile& file, int32_t ordinal)
{
    NewMem<char> block;
    uint32_t size = 0;
    if (const char* error = file.ReadBlockInto(ordinal, XdfRtf, block, nullptr, &size))
        return error;
    const auto* bytes = reinterpret_cast<const uint8_t*>(block.Data());
    uint32_t start = 0;
    // The size test makes sure that the four bytes of tag and head size exist before they are
    // read. The head size counts from the start of the block: with 16 in a block of 100 bytes, the
    // text is the 84 bytes from offset 16. Without the tag the whole block is text.
    if (size > 3 && GetU16LE(bytes) == kRichTextTag)
        start = GetU16LE(bytes + 2);
    // A head size beyond the block would make the unsigned size - start wrap to a huge length;
    // clamped, it gives an empty text.
    if (start > size)
        start = size;
    // The length is passed because the block need not end in a zero byte; the string supplies the
    // terminator that c_str() needs.
    std::string text(block.Data() + start, size - start);
    return CopyTextToClipboard(port, text.c_str(), 1);
}

}  // namespace

// Passing null removes the copier again, after which those three record types are refused with a
// message.
void SetPlotRecordCopier(PlotRecordCopier copier)
{
    g_plotCopier = copier;
}

const char* PasteArrays(ClipboardPort& port, Arry* out[3], int32_t wanted, std::string* title)
{
    // The outputs are reset before anything can fail, because PasteIntoPtrSet looks at the slots
    // even after an error.
    for (int i = 0; i < 3; ++i)
        out[i] = nullptr;
    if (title)
        title->clear();
    const int32_t format = GetPastableClipFormat(port);
    if (format < 0)
        return kClipNoFormatText;
    XtdClipbdFile stream(port, format);
    // A nonzero result means failure here, the reverse of the port's bool results.
    if (stream.CheckOpen())
        return kClipNoDataText;
    if (format == ClipStoreSet) {
        // ReadStoreSet takes no element type, so only -1 (as stored) and Double can be served; any
        // other wanted type is refused before reading.
        if (wanted != -1 && wanted != static_cast<int32_t>(ArryElemType::Double))
            return kClipConvertText;
        return stream.ReadStoreSet(0, out, title, nullptr);
    }
    if (ClipFormatAccepts(format, ClipDataSet)) {
        // The reader's own message is replaced by the general one, and arrays it filled before
        // failing are freed so that they do not leak.
        if (stream.ReadDataSetArrays(0, out, -3, wanted, title, nullptr)) {
            DropArrays(out);
            return kClipErrorText;
        }
        return nullptr;
    }
    // A single array goes into slot 0; the other two slots stay null and the title stays empty.
    if (ClipFormatAccepts(format, ClipArray))
        return stream.ReadArray(0, out[0], 0, wanted);
    return kClipNoArraysText;
}

// The set is emptied before the paste is tried, so after a failure its former arrays are gone.
const char* PasteIntoPtrSet(ClipboardPort& port, d3DPtrSet& set, std::string* title)
{
    set.ReleaseAll();
    Arry* out[3] = {nullptr, nullptr, nullptr};
    const char* error = PasteArrays(port, out, static_cast<int32_t>(ArryElemType::Double), title);
    // This runs after an error too: an array that was read before the failure gets an owner
    // instead of leaking.
    for (int i = 0; i < 3; ++i) {
        if (out[i]) {
            set.SetArray(i, out[i], d3DPtrSet::HandOver);
            set.SetOwned(i, 1);
        }
    }
    return error;
}

bool PasteTextAsData(ClipboardPort& port, d2DSet& target, TextImportUi* ui, std::string* error)
{
    if (error)
        error->clear();
    // Declared before the file, so it is destroyed after it and the attached bytes outlive their
    // reader.
    NewStr text;
    if (const char* failure = PasteClipboardText(port, text)) {
        if (error)
            *error = failure;
        return false;
    }
    const char* bytes = text.Text() ? text.Text() : "";
    const size_t length = std::strlen(bytes);
    // AttachMemory gets a 32-bit length; without this test the cast below would silently cut a
    // longer text.
    if (length > UINT32_MAX) {
        if (error)
            *error = kClipErrorText;
        return false;
    }
    AsciiFile file;
    file.AttachMemory(bytes, static_cast<uint32_t>(length));
    TextImportSettings settings;
    // Detection reads lines from the same file that the import uses, so the position has to be set
    // back to 0 before the import.
    LineReader lines(&file);
    (void)settings.DetectFromStream(lines);
    // The text has no file name; the import rewinds it and skips the lines
    // found before the first data line.
    XFileData owner;
    // The settings now point to a local object and must not be kept beyond this function.
    settings.owner = &owner;
    if (!ui)
        settings.flags |= TextImportSettings::kNoDialog;
    (void)file.SeekTo(0);
    // The import gets a string of its own because error may be null.
    std::string failure;
    if (!ImportTextData(file, target, settings, ui, &failure)) {
        if (error)
            *error = failure;
        return false;
    }
    return true;
}

// The directory index is first turned into an ordinal among the entries of the same type, since
// the record readers address a record by type and ordinal. Each case then leaves its result in
// error and falls out of the switch, so that the file is closed in one place.
const char* CopyRecordToClipboard(ClipboardPort& port, const char* path, int32_t index)
{
    XtdDataFile file;
    if (const char* error = file.Open(path, 0))
        return error;
    // LastEntry is itself a valid index: when it is 4, index 4 is accepted and 5 returns null.
    if (index < 0 || static_cast<uint32_t>(index) > file.LastEntry())
        return nullptr;
    const xdfile::Entry entry = file.GetEntry(static_cast<uint32_t>(index));
    const int32_t format = EntryTypeClipFormat(entry.type);
    if (entry.type == XdfFree || entry.type == XdfContinuation || format == -1)
        return nullptr;
    const int32_t ordinal = file.GetOrdinal(index, entry.type);
    const char* error = nullptr;
    switch (entry.type) {
    case XdfString:
    case XdfStrings: {
        NewStr text;
        error = file.ReadString(ordinal, text, entry.type);
        if (!error)
            error = CopyTextToClipboard(port, text.Text() ? text.Text() : "", 1);
        break;
    }
    case XdfRtf:
        error = CopyRichText(port, file, ordinal);
        break;
    case XdfArray: {
        Arry* array = nullptr;
        error = file.ReadArray(ordinal, array, 0, -1);
        // Takes over whatever the read left, null included, so the array is freed on every path.
        // It is dereferenced below only without an error, which relies on ReadArray delivering an
        // array whenever it reports none.
        std::unique_ptr<Arry> owned(array);
        XtdClipbdFile stream;
        if (!error)
            error = stream.WriteArray(*array, 0, entry.key);
        if (!error)
            error = stream.PutOnClipboard(port, nullptr, ClipArray);
        break;
    }
    case XdfDataSet: {
        Arry* arrays[3] = {nullptr, nullptr, nullptr};
        std::string title;
        uint16_t firstKey = 0;
        error = file.ReadDataSetArrays(ordinal, arrays, -3, -1, &title, &firstKey);
        XtdClipbdFile stream;
        if (!error)
            error = stream.WriteArrays(arrays, entry.key, 0, title.c_str(), firstKey);
        // Freed right after writing, since the stream no longer needs them; this also clears up
        // after a read that failed half way.
        DropArrays(arrays);
        if (!error)
            error = stream.PutOnClipboard(port, nullptr, ClipDataSet);
        break;
    }
    case XdfDiagram:
    case XdfCurve:
    case XdfPlot: {
        // The break leaves only the switch, so the file is still closed below.
        if (!g_plotCopier) {
            error = kClipCannotCopyText;
            break;
        }
        XtdClipbdFile stream;
        error = g_plotCopier(file, entry.type, ordinal, stream);
        // Three record types share this case, so the format comes from the entry's type and not
        // from a constant.
        if (!error)
            error = stream.PutOnClipboard(port, nullptr, format);
        break;
    }
    case XdfStoreSet:
        // Accepted: the window that lists the file copies nothing for it.
        break;
    case XdfAxis: {
        // The same constant sizes the buffer, the read and the clipboard block; the three must
        // stay equal.
        uint8_t axis[kAxisRecordSize];
        error = file.ReadBlock(ordinal, XdfAxis, axis, kAxisRecordSize, nullptr);
        if (!error)
            error = PutClipboardBlock(port, axis, kAxisRecordSize, nullptr, ClipAxis);
        break;
    }
    default:
        // Fits, optics evaluations, file lists, colour settings and image
        // sessions are copied by their windows.
        error = kClipCannotCopyText;
        break;
    }
    (void)file.Close(false);  // only read
    return error;
}
