// The document's whole state as an image-processing record: writing it,
// taking over a record read whole (so a damaged one changes nothing), the
// image alone of a record, and masters restored from their own files.
#include "imagedoc/ImageDocument.h"

#include "base/Errors.h"
#include "base/NewStr.h"
#include "data/UnknownFile.h"
#include "data/XtdDataFile.h"
#include "data/xdfile.h"
#include "image/ImageFileIter.h"
#include "imagedoc/ImageQuestions.h"
#include "imagedoc/MasterFiles.h"
#include "imagedoc/ProcessingRecord.h"
#include "stack/ImageList.h"

#include <cstring>
#include <filesystem>
#include <new>
#include <fstream>

namespace {

constexpr const char* kImageNotLoadedText = "Das Bild konnte nicht geladen werden!";
// Image, dark, flat and bad-pixel map share the first key. The regions and the distortion template
// have their own.
constexpr uint16_t kImageKey = 11201;
constexpr uint16_t kRegionKey = 11202;
constexpr uint16_t kTemplateKey = 11203;

bool Readable(const std::string& path)
{
    if (path.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

// A one-dimensional array has no second extent to ask for.
bool IsTwoDArray(const Arry& a)
{
    return !a.IsEmpty() && a.Rank() >= 2 && a.CountNarrowedDims() <= 2 && a.GetDimSize(1) > 0;
}

// A master held in a file of its own that cannot be read any more is
// embedded from now on.
uint16_t MasterOrdinal(MasterFrame& m, uint32_t& arrays)
{
    // Returns the position the master's array will have in the file and advances the counter, or
    // kAbsent when there is no image or its own file still holds it. It can change the master: an
    // unreadable file clears the file bit.
    if (!m.HasImage())
        return ProcessingHead::kAbsent;
    if ((m.flags & 3u) == 1u && !Readable(m.path))
        m.flags &= ~1u;
    if ((m.flags & 3u) == 1u)
        return ProcessingHead::kAbsent;
    // The number is given out before the array is written, so the calls must come in the order in
    // which WriteProcessing later writes. With 3 arrays in the file, an image takes 3, an embedded
    // dark 4, a flat in its own file none, and the bad-pixel map 5.
    return static_cast<uint16_t>(arrays++);
}

// Each of the two dimensions takes three values in a row: start, count, step. Without a section
// the target keeps its initial values.
void PutSection(const SubFieldRange* s, int32_t out[6])
{
    if (!s)
        return;
    for (int k = 0; k < 2; ++k) {
        out[3 * k] = static_cast<int32_t>(s[k].start);
        out[3 * k + 1] = static_cast<int32_t>(s[k].count);
        out[3 * k + 2] = static_cast<int32_t>(s[k].step);
    }
}

// Brings a settings block of an older version (bit 15 of its flag word,
// word 11, clear) to the current meaning of its flag word. There bit 8 asked
// for the sub-pixel fit (word 17 its radius); in a current block bit 8 is
// "&Skalierung einrasten" and stays.
void UpgradeAlignState(uint16_t* w)
{
    // Bit 15 marks a block as current, so a second call changes nothing. An old word 0x0101 sets
    // the radius to 1 and becomes 0x0001, then 0x0045 with bits 2 and 6 flipped, 0x8045 with the
    // mark and 0x8044 without bit 0. An old word 0 also ends as 0x8044, but sets word 18 to 999.
    if (!(w[11] & 0x8000)) {
        if (w[11] & 0x100) {
            w[17] = 1;
            w[11] &= static_cast<uint16_t>(~0x100u);
        }
        const bool bit0 = w[11] & 1;
        w[11] ^= 0x44;
        w[11] |= 0x8000;
        w[11] &= static_cast<uint16_t>(~1u);
        if (!bit0)
            w[18] = 999;
    }
}

} // namespace

// Appends the document's state to an open file. The head goes first and names the later objects by
// ordinals worked out in advance, so the writing below must keep exactly that order and set of
// objects. Returns null on success; the first error stops the rest.
const char* ImageDocument::WriteProcessing(xdfile& file, bool forProject)
{
    ProcessingHead h;
    h.zoom = view_.zoom;
    h.viewFlags = view_.viewFlags;
    h.dataSetIndex = source_.dataSetIndex;
    PutSection(sections_.Get(2), h.section);
    std::memcpy(h.alignState, alignment_.manualAlignState, sizeof h.alignState);
    // Shifted by 2 so that -1, no active section, fits an unsigned byte as 1. ReadProcessing
    // subtracts it again.
    h.activeSection = static_cast<uint8_t>(sections_.Active() + 2);
    MasterFrame& dark = masters_.dark;
    MasterFrame& flat = masters_.flat;
    MasterFrame& bias = masters_.bias;
    MasterFrame& bad = masters_.badPixels;

    const Arry* image = !localImage_.IsEmpty() ? &localImage_ : nullptr;
    // A data set's image is stored only outside a project and only if it has two dimensions. A
    // local image takes precedence.
    if (!image && !forProject && source_.dataSetImage && IsTwoDArray(*source_.dataSetImage))
        image = source_.dataSetImage;
    // Counting starts at the arrays already in the file, so a record can be added behind others.
    uint32_t arrays = file.CountEntries(XdfArray);
    if (image)
        h.imageOrd = static_cast<uint16_t>(arrays++);
    h.darkOrd = MasterOrdinal(dark, arrays);
    h.flatOrd = MasterOrdinal(flat, arrays);
    // A pending master has no image yet, but its title must survive the saving.
    if (dark.HasImage() || (dark.flags & MasterFrame::kPending))
        CopyTitle(h.darkDescription, dark.description.c_str());
    if (flat.HasImage() || (flat.flags & MasterFrame::kPending))
        CopyTitle(h.flatDescription, flat.description.c_str());
    if (bad.HasImage())
        h.badPixelOrd = static_cast<uint16_t>(arrays++);
    if (!sections_.Regions().IsEmpty())
        h.regionOrd = static_cast<uint16_t>(arrays++);
    const bool withTemplate = IsTwoDArray(distortion_.Array());
    // Stored as ordinal plus one, unlike the other ordinals: array 7 is written as 8.
    if (withTemplate)
        h.templateMark = static_cast<int16_t>(arrays++ + 1);
    // Points at the first of three strings written in a row: description, dark path, flat path.
    // The paths are written even when empty, which keeps the three together.
    h.textOrd = static_cast<uint16_t>(file.CountEntries(XdfString));
    h.chainOrd = static_cast<uint16_t>(file.CountEntries(XdfStrings));
    h.paramsOrd = static_cast<uint16_t>(file.CountEntries(XdfColorSettings));
    const bool withList = List().Count() > 0;
    if (withList)
        h.listOrd = static_cast<uint16_t>(file.CountEntries(XdfImageFileList));
    h.darkWeight = dark.weight;
    h.flatWeight = flat.weight;
    h.biasWeight = bias.weight;
    h.darkFlags = dark.flags;
    h.flatFlags = flat.flags;
    const bool biasLoaded = bias.HasImage() || (bias.flags & MasterFrame::kPending);
    // No array is written for the bias, only its path, description, weight and flags. The pending
    // flag therefore marks a loaded bias as one still to be fetched.
    h.biasFlags = bias.flags | (biasLoaded ? MasterFrame::kPending : 0u);
    h.storageFlags = PackStorageFlags(dark.flags, flat.flags);

    uint8_t bytes[ProcessingHead::kSize];
    // The head is encoded once and not patched later, so its fields must be complete here.
    h.Encode(bytes);
    uint32_t entry = 0;
    if (const char* error = file.AddEntry(&entry, 0))
        return error;
    file.RawWrite(bytes, ProcessingHead::kSize);
    file.SetEntryType(entry, XdfImageSession);
    if (const char* error = file.AdvanceEnd(ProcessingHead::kSize))
        return error;

    const char* error = nullptr;
    if (image)
        error = file.WriteArray(*image, 0, kImageKey);
    if (!error && ProcessingHead::Present(h.darkOrd))
        error = file.WriteArray(dark.image, 0, kImageKey);
    if (!error && ProcessingHead::Present(h.flatOrd))
        error = file.WriteArray(flat.image, 0, kImageKey);
    if (!error && ProcessingHead::Present(h.badPixelOrd))
        error = file.WriteArray(bad.image, 0, kImageKey);
    if (!error) {
        // An empty description is replaced by a generated one and marked with 1, as is a text
        // still equal to the generated one. The mark lets a later reading tell it from a text the
        // user wrote.
        if (description_.empty())
            error = file.WriteCString(BuildDefaultDescription().c_str(), 1, 1);
        else
            error = file.WriteCString(description_.c_str(), description_ == generatedDescription_ ? 1 : 0, 1);
    }
    if (!error)
        error = file.WriteCString(dark.path.c_str(), 0, 1);
    if (!error)
        error = file.WriteCString(flat.path.c_str(), 0, 1);
    if (!error && withList)
        error = List().WriteRecord(file, 0);
    if (!error)
        error = view_.ownParams.Write(file);
    if (!error) {
        NewStr chain;
        // The order must match chainTargets in ReadProcessing, which assigns the six texts by
        // position.
        for (const std::string* text : {&bias.path, &dark.description, &flat.description, &bias.description,
                                        &bad.path, &bad.description})
            chain.AddEntry(text->c_str(), 100);
        error = file.WriteStringObject(&chain, 0);
    }
    if (!error && !sections_.Regions().IsEmpty())
        error = file.WriteArray(sections_.Regions(), 0, kRegionKey);
    if (!error && withTemplate)
        error = file.WriteArray(distortion_.Array(), 0, kTemplateKey);
    return error;
}

// Takes over record index from the file. The content is first read whole into c, and an error
// there returns before the document is touched. Mode 2 goes on without an unreadable image,
// fetches no masters from their files and does not redraw. sourcePath gives the folder in which
// master files are also looked for.
const char* ImageDocument::ReadProcessing(xdfile& file, int32_t index, int mode, const char* sourcePath)
{
    ProcessingContent c;
    if (const char* error = ReadProcessingContent(file, index, mode == 1, c))
        return error;
    const ProcessingHead& h = c.head;
    // A shorter head carries no alignment settings, so the current ones stay.
    if (h.size >= ProcessingHead::kSize) {
        std::memcpy(alignment_.manualAlignState, h.alignState, sizeof alignment_.manualAlignState);
        UpgradeAlignState(alignment_.manualAlignState);
    }
    view_.zoom = h.zoom;
    view_.viewFlags = h.viewFlags;
    source_.dataSetIndex = h.dataSetIndex;

    // The masters as the record holds them.
    MasterFrame* all[4] = {&masters_.dark, &masters_.flat, &masters_.bias, &masters_.badPixels};
    // Releasing alone is not relied on for the texts: a path or description left from the previous
    // state would otherwise pass for the record's.
    for (MasterFrame* m : all) {
        m->Release();
        m->description.clear();
        m->path.clear();
    }
    masters_.dark.DropScaled();
    MasterFrame& dark = masters_.dark;
    MasterFrame& flat = masters_.flat;
    MasterFrame& bias = masters_.bias;
    MasterFrame& bad = masters_.badPixels;
    UnpackStorageFlags(h.storageFlags, dark.flags, flat.flags);
    dark.weight = h.darkWeight;
    flat.weight = h.flatWeight;
    bias.weight = h.biasWeight;
    dark.image = std::move(c.dark);
    flat.image = std::move(c.flat);
    bad.image = std::move(c.badPixels);
    dark.description = TitleOfField(h.darkDescription);
    flat.description = TitleOfField(h.flatDescription);
    dark.path = c.darkFile;
    flat.path = c.flatFile;
    std::string* chainTargets[6] = {&bias.path, &dark.description, &flat.description, &bias.description,
                                    &bad.path, &bad.description};
    // Runs after the titles from the head, so a text present in the chain replaces the one from
    // the fixed field.
    for (int i = 0; i < 6; ++i)
        if (c.chainPresent[i])
            *chainTargets[i] = c.chain[i];
    // With a chain, the record also carries the full flag words, and they replace the flags
    // unpacked from the storage flags above.
    if (ProcessingHead::Present(h.chainOrd)) {
        dark.flags = h.darkFlags;
        flat.flags = h.flatFlags;
        bias.flags = h.biasFlags;
        bad.weight = 0;
    }
    description_ = c.description;
    // Remembered so that ShowLoadedMaster and WriteProcessing can tell whether the description is
    // still the generated one. It is empty for a text of the user's own.
    generatedDescription_ = c.descriptionGenerated ? c.description : std::string();

    if (c.list)
        List() = *c.list;
    if (c.hasParams)
        view_.ownParams.Assign(c.params);
    sections_.Regions() = std::move(c.regions);
    distortion_.Array() = std::move(c.distortionTemplate);

    // The image: a data set's image becomes the document's own; a data set
    // the record names whose arrays cannot be read as numbers gives none.
    source_.listImageShown = false;
    if (c.storeImageUnread && mode != 2)
        return kImageNotLoadedText;
    if (!c.image.IsEmpty()) {
        // Held across SetLocalImage so that the record's correction switches are in force
        // afterwards, whatever that call does to them.
        const uint16_t flags = view_.ownParams.correctionFlags;
        SetLocalImage(std::move(c.image), false);
        view_.ownParams.correctionFlags = flags;
        if (h.dataSetIndex >= 0)
            source_.dataSetIndex = -(h.dataSetIndex + 2);
    } else {
        localImage_.Free();
        // Without this, ReloadImage could later take the previous file for the source of the
        // image.
        file_ = FileImageState{};
    }

    SubFieldRange ranges[2];
    for (int k = 0; k < 2; ++k)
        ranges[k] = {static_cast<uint32_t>(h.section[3 * k]), static_cast<uint32_t>(h.section[3 * k + 1]),
                     static_cast<uint32_t>(h.section[3 * k + 2])};
    sections_.Set(2, ranges);
    int active = static_cast<int>(h.activeSection) - 2;
    // Sections 0 and 1 are not made active for a record without a list.
    if (!ProcessingHead::Present(h.listOrd) && (active == 0 || active == 1))
        active = -1;
    sections_.SetActive(active);

    // Masters held in files of their own come from there.
    std::string sourceDir;
    if (sourcePath && *sourcePath)
        sourceDir = std::filesystem::path(sourcePath).parent_path().string();
    for (int kind : {MasterKind::Dark, MasterKind::Flat}) {
        MasterFrame& m = masters_.GetMaster(kind);
        const uint16_t ordinal = kind == MasterKind::Dark ? h.darkOrd : h.flatOrd;
        // An embedded master has already been moved in from the record.
        if (ProcessingHead::Present(ordinal) || mode == 2)
            continue;
        // A file-backed master is read again from its path or from the source folder. One that is
        // neither embedded nor bound to a file has no pixels to come and is released.
        if ((m.flags & 3u) == 1u && !m.path.empty())
            MasterFiles(*this).Reload(kind, sourceDir);
        else
            m.Release();
    }
    // Comes after all masters are in place, because the table is built from the flat that is
    // finally in force. State and redraw follow from it.
    masters_.BuildFlatTable();
    UpdateImageState();
    if (mode != 2)
        Redraw(true);
    return nullptr;
}

// Shows the list's master after a record was loaded. The format word is put back afterwards, so
// the loaded setting outlives the master's own. A description that is still the generated one is
// emptied on success, and WriteProcessing then builds it afresh; a text the user wrote stays.
bool ImageDocument::ShowLoadedMaster()
{
    const uint16_t format = view_.ownParams.format;
    const bool shown = ShowMasterImage(true);
    if (shown && !generatedDescription_.empty() && description_ == generatedDescription_)
        description_.clear();
    view_.ownParams.format = format;
    return shown;
}


const char* ImageDocument::SaveProcessingFile(const std::string& path)
{
    XtdDataFile file;
    if (const char* error = file.Create(path.c_str(), 0, "", 1))
        return error;
    const char* error = WriteProcessing(file, false);
    // Unfinished, the new file is dropped and the old one stays.
    const char* closed = file.Close(error == nullptr);
    // The error from writing comes before one from closing, as it is the cause. The document takes
    // the new path only once the file is closed without error.
    if (error || closed)
        return error ? error : closed;
    source_.processingFile = path;
    source_.processingFileNamed = true;
    return nullptr;
}

// Opens a file and loads one of its records. An index of -2 means the last one without asking; any
// other index outside the range asks the user if there are several. Returns null on success,
// otherwise the message.
const char* ImageDocument::OpenProcessingFile(const std::string& path, int32_t index)
{
    XtdDataFile file;
    if (const char* error = file.Open(path.c_str(), 0))
        return error;
    const int32_t count = static_cast<int32_t>(file.CountEntries(XdfImageSession));
    if (count == 0) {
        (void)file.Close(false);
        return "Die Datei enthält keine Bildbearbeitungsobjekte!";
    }
    if (index < 0 || index >= count) {
        if (index == -2 || count == 1) {
            index = count - 1;
        } else {
            // The prompt counts from 1 and proposes the last record: of 3 records it offers 3,
            // which becomes index 2.
            int32_t chosen = count;
            if (!questions_.AskInteger("Bildbearbeitungs-Auswahl", "Welche Bildbearbeitung soll geladen werden?",
                                       chosen, 1, count) ||
                chosen < 1 || chosen > count) {
                (void)file.Close(false);
                // An empty text, not null, tells the caller that nothing was loaded but there is
                // no message to show.
                return "";
            }
            index = chosen - 1;
        }
    }
    const char* error = nullptr;
    // Exceptions are turned into texts here, so the file is closed below on these paths too.
    try {
        error = ReadProcessing(file, index, 0, path.c_str());
    } catch (const std::bad_alloc&) {
        error = "Nicht ausreichend Speicher verfügbar!";
    } catch (const AnyError&) {
        // Whatever the record's arrays make of the window, the user hears
        // of it as a damaged record.
        error = ProcessingDamagedText();
    }
    (void)file.Close(false);
    // A failed load leaves the document without a named file, while the earlier path itself stays
    // recorded.
    source_.processingFileNamed = error == nullptr;
    if (!error)
        source_.processingFile = path;
    return error;
}
