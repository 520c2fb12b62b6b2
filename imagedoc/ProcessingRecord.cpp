// Head layout and reading of the image-processing record. Sub-records are
// read one directory entry after the other; only the head's ordinals tell
// which follow, so the order here is the writer's.
#include "imagedoc/ProcessingRecord.h"

#include "base/Errors.h"
#include "base/LeBytes.h"
#include "base/NewStr.h"
#include "data/DataFileError.h"
#include "data/xdfile.h"
#include "stack/ImageList.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Converts the processing head between its stored bytes and ProcessingHead, and reads the
// sub-records that follow it. ReadProcessingContent runs ReadHead, which decodes and checks the
// head, and then ReadBody, which walks the shared file cursor through the sub-records. Each helper
// reads at the cursor and leaves it one entry further on, so a sub-record skipped or read out of
// turn would shift all later ones. Errors travel back as texts, with null meaning success.
constexpr uint16_t kOrdinalOffsets[9] = {2, 4, 6, 8, 10, 12, 14, 16, 18};

// Pairs index i (0 to 8) with kOrdinalOffsets[i], so both lists must keep the same order: index 4
// is flatOrd at byte 10. The pointer leads into h itself, which lets Decode write through it.
uint16_t* Ordinals(ProcessingHead& h, int i)
{
    uint16_t* fields[9] = {&h.imageOrd, &h.darkOrd, &h.listOrd, &h.paramsOrd, &h.flatOrd,
                           &h.textOrd, &h.chainOrd, &h.badPixelOrd, &h.regionOrd};
    return fields[i];
}

// Leaves the cursor on the entry after `at` unless the reader moved past it.
void StepPast(xdfile& file, uint32_t at)
{
    // A reader may stop on its own entry or already stand on a later one. Only in the first case
    // is the cursor put back and moved on, so no entry is passed twice.
    if (file.Cursor() <= at) {
        file.SetCursor(at);
        file.NextEntry();
    }
}

// Whether the container holds a data-set record with that identifier.
bool HoldsStoreSet(xdfile& file, uint32_t identifier)
{
    const uint32_t at = file.Cursor();
    bool found = false;
    uint8_t head[44];
    // Any error from ReadStoreSetHead ends the scan, which also covers running past the last set.
    for (int32_t n = 0; !found && file.ReadStoreSetHead(n, head) == nullptr; ++n)
        found = GetU32LE(head + 4) == identifier;
    // The scan moves the cursor, and the caller's place among the sub-records must survive it.
    file.SetCursor(at);
    return found;
}

bool IsTwoD(const Arry& a)
{
    // More than two dimensions are accepted as long as CountNarrowedDims gives at most 2. The
    // first two must not be empty.
    return !a.IsEmpty() && a.Rank() >= 2 && a.GetDimSize(0) > 0 && a.GetDimSize(1) > 0 &&
           a.CountNarrowedDims() <= 2;
}

// An array sub-record at the cursor; the image, masters and template must be
// two-dimensional.
const char* ReadArrayHere(xdfile& file, Arry& out, bool twoD)
{
    const uint32_t at = file.Cursor();
    Arry* read = nullptr;
    if (const char* error = file.ReadArray(-1, read, 0, -1))
        return error;
    // The owner frees the array on the damaged path too. Since out is swapped only after the
    // check, a rejected array leaves it as it was.
    std::unique_ptr<Arry> owner(read);
    if (twoD && !IsTwoD(*owner))
        return ProcessingDamagedText();
    out.Swap(*owner);
    StepPast(file, at);
    return nullptr;
}

const char* ReadTextHere(xdfile& file, std::string& out, uint16_t* key)
{
    const uint32_t at = file.Cursor();
    NewStr text;
    if (const char* error = file.ReadCString(-1, text))
        return error;
    // The key belongs to the entry just read, so it is fetched before StepPast moves on.
    if (key)
        *key = file.GetCurrentKey();
    out = text.Text() ? text.Text() : "";
    StepPast(file, at);
    return nullptr;
}

// Checks the head's fields that the reader relies on.
bool HeadValid(const ProcessingHead& h, uint32_t count)
{
    // PackStorageFlags fills bits 2 to 13 only, at most 0x3FFC. A set bit among 0, 1, 14 and 15
    // therefore means damage.
    if (h.storageFlags & 0xC003)
        return false;
    if (h.templateMark < 0)
        return false;
    // A data set's index n becomes -(n + 2) once its image is taken over.
    if (h.dataSetIndex > INT32_MAX - 2)
        return false;
    // The section ends at byte 51, so a shorter head is not tested: its steps would read as zero
    // and fail. The counts at index 1 and 4 are not checked, as -1 is their default.
    if (count >= 52 && (h.section[2] <= 0 || h.section[5] <= 0 || h.section[0] < 0 || h.section[3] < 0))
        return false;
    // Byte 266 is there only from 267 stored bytes on. The values 1 to 4 stand for the section
    // numbers -1 to 2.
    if (count >= 267 && (h.activeSection < 1 || h.activeSection > 4))
        return false;
    return true;
}

const char* ReadHead(xdfile& file, int32_t index, ProcessingHead& head)
{
    uint8_t bytes[ProcessingHead::kSize] = {};
    if (const char* error = file.ReadSizedBlock(index, XdfImageSession, bytes, ProcessingHead::kSize, 1))
        return error;
    const uint32_t stored = GetU16LE(bytes);
    // The record's first word gives its size. A head of 400 bytes is decoded up to byte 335, a
    // shorter one only as far as it reaches.
    const uint32_t count = std::min<uint32_t>(stored, ProcessingHead::kSize);
    head.Decode(bytes, count);
    head.size = static_cast<uint16_t>(stored);
    if (!HeadValid(head, count))
        return ProcessingDamagedText();
    return nullptr;
}

const char* ReadChain(xdfile& file, ProcessingContent& out)
{
    const uint32_t at = file.Cursor();
    NewStr chain;
    if (const char* error = file.ReadStrings(-1, chain))
        return error;
    // The chain array has six places, so further strings are ignored. With fewer, the rest keep
    // chainPresent false, which tells a missing text from an empty one.
    const int n = std::min(MultiStrCount(chain.Text()), 6);
    for (int i = 0; i < n; ++i) {
        const char* text = MultiStrEntry(chain, i);
        out.chain[i] = text ? text : "";
        out.chainPresent[i] = text != nullptr;
    }
    StepPast(file, at);
    return nullptr;
}

const char* ReadBody(xdfile& file, bool fromProject, ProcessingContent& out)
{
    // Reads the sub-records in their stored order, which is not the order of the head's ordinals:
    // the list is the third ordinal but comes after the masters and texts. errorStage is set
    // before each step, so after a failure it still names that step.
    ProcessingHead& h = out.head;
    out.errorStage = 4;
    if (ProcessingHead::Present(h.imageOrd)) {
        if (const char* error = ReadArrayHere(file, out.image, true))
            return error;
    } else if (!fromProject && h.dataSetIndex >= 0) {
        // The image of a data set that the record names: its third array.
        const uint32_t at = file.Cursor();
        // FindStoreSet hands over arrays that are owned here. The loop below deletes them whatever
        // the outcome.
        Arry* arrays[3] = {};
        const uint32_t id = static_cast<uint32_t>(h.dataSetIndex);
        const char* error = file.FindStoreSet(id, arrays);
        if (!error && arrays[2] && IsTwoD(*arrays[2])) {
            // The swap leaves the empty array in arrays[2], so the delete loop does not touch the
            // image data.
            out.image.Swap(*arrays[2]);
            out.imageFromStore = true;
        } else if (error) {
            // A data set that cannot be read does not fail the record: the image stays empty, and
            // this flag tells an unreadable set from one that is not in the container.
            out.storeImageUnread = HoldsStoreSet(file, id);
        }
        for (Arry* a : arrays)
            delete a;
        // The search went elsewhere in the container, while the next sub-record still stands at
        // the old place.
        file.SetCursor(at);
    }
    out.errorStage = 5;
    if (ProcessingHead::Present(h.darkOrd))
        if (const char* error = ReadArrayHere(file, out.dark, true))
            return error;
    if (ProcessingHead::Present(h.flatOrd))
        if (const char* error = ReadArrayHere(file, out.flat, true))
            return error;
    // Bad pixels, like the regions further down, need not be two-dimensional.
    if (ProcessingHead::Present(h.badPixelOrd))
        if (const char* error = ReadArrayHere(file, out.badPixels, false))
            return error;
    out.errorStage = 6;
    // One ordinal stands for three texts in a row: description, dark file and flat file. All three
    // must be read to reach the next sub-record.
    if (ProcessingHead::Present(h.textOrd)) {
        uint16_t key = 0;
        if (const char* error = ReadTextHere(file, out.description, &key))
            return error;
        out.descriptionGenerated = key == 1;
        if (const char* error = ReadTextHere(file, out.darkFile, nullptr))
            return error;
        if (const char* error = ReadTextHere(file, out.flatFile, nullptr))
            return error;
    } else {
        // Without texts the title comes from the head's flat description, and both file names stay
        // empty.
        out.description = TitleOfField(h.flatDescription);
    }
    out.errorStage = 7;
    if (ProcessingHead::Present(h.listOrd)) {
        const uint32_t at = file.Cursor();
        out.list = std::make_unique<ImageList>();
        if (const char* error = out.list->LoadRecord(file, -1, nullptr))
            return error;
        StepPast(file, at);
    }
    out.errorStage = 8;
    if (ProcessingHead::Present(h.paramsOrd)) {
        const uint32_t at = file.Cursor();
        if (const char* error = out.params.Read(file, -1))
            return error;
        out.hasParams = true;
        StepPast(file, at);
    }
    out.errorStage = 9;
    if (ProcessingHead::Present(h.chainOrd))
        if (const char* error = ReadChain(file, out))
            return error;
    if (ProcessingHead::Present(h.regionOrd))
        if (const char* error = ReadArrayHere(file, out.regions, false))
            return error;
    // The mark is the ordinal plus 1, so absence is 0 here and not kAbsent.
    if (h.templateMark != 0)
        if (const char* error = ReadArrayHere(file, out.distortionTemplate, true))
            return error;
    out.errorStage = 0;
    return nullptr;
}

} // namespace

// Writes exactly kSize bytes to out. Clearing them first makes the bytes without a field, such as
// 286 to 335, zero.
void ProcessingHead::Encode(uint8_t* out) const
{
    std::memset(out, 0, kSize);
    PutU16LE(out, size);
    // Ordinals needs a head it may change, and this method is const.
    ProcessingHead copy = *this;
    for (int i = 0; i < 9; ++i)
        PutU16LE(out + kOrdinalOffsets[i], *Ordinals(copy, i));
    PutU16LE(out + 20, zoom);
    PutU16LE(out + 22, viewFlags);
    PutU32LE(out + 24, static_cast<uint32_t>(dataSetIndex));
    for (int i = 0; i < 6; ++i)
        PutU32LE(out + 28 + 4 * i, static_cast<uint32_t>(section[i]));
    std::memcpy(out + 52, flatDescription, kDescriptionSize);
    std::memcpy(out + 132, darkDescription, kDescriptionSize);
    // Bytes 131 and 211 end the two descriptions, so a text filling all 80 characters loses its
    // last one.
    out[52 + kDescriptionSize - 1] = 0;
    out[132 + kDescriptionSize - 1] = 0;
    for (int i = 0; i < kAlignWords; ++i)
        PutU16LE(out + 212 + 2 * i, alignState[i]);
    PutU32LE(out + 256, static_cast<uint32_t>(darkWeight));
    PutU32LE(out + 260, static_cast<uint32_t>(flatWeight));
    PutU16LE(out + 264, storageFlags);
    out[266] = activeSection;
    // Decode does not read this byte back.
    out[267] = 1;
    PutU32LE(out + 268, static_cast<uint32_t>(biasWeight));
    PutU32LE(out + 272, darkFlags);
    PutU32LE(out + 276, flatFlags);
    PutU32LE(out + 280, biasFlags);
    PutU16LE(out + 284, static_cast<uint16_t>(templateMark));
}

void ProcessingHead::Decode(const uint8_t* in, uint32_t count)
{
    // Fields beyond the stored bytes read as zero, ordinals as absent.
    uint8_t bytes[kSize] = {};
    count = std::min<uint32_t>(count, kSize);
    std::memcpy(bytes, in, count);
    // Zero would be a valid ordinal, so one that is not stored whole becomes kAbsent. With 19
    // bytes, badPixelOrd (16 and 17) is kept and regionOrd (18 and 19) is absent.
    for (int i = 0; i < 9; ++i)
        if (kOrdinalOffsets[i] + 2u > count)
            PutU16LE(bytes + kOrdinalOffsets[i], kAbsent);
    size = GetU16LE(bytes);
    for (int i = 0; i < 9; ++i)
        *Ordinals(*this, i) = GetU16LE(bytes + kOrdinalOffsets[i]);
    zoom = GetU16LE(bytes + 20);
    viewFlags = GetU16LE(bytes + 22);
    // A zero from the padding would name data set 0, so a head that ends before byte 28 gets -1.
    dataSetIndex = count >= 28 ? GetI32LE(bytes + 24) : -1;
    for (int i = 0; i < 6; ++i)
        section[i] = GetI32LE(bytes + 28 + 4 * i);
    std::memcpy(flatDescription, bytes + 52, kDescriptionSize);
    std::memcpy(darkDescription, bytes + 132, kDescriptionSize);
    flatDescription[kDescriptionSize - 1] = 0;
    darkDescription[kDescriptionSize - 1] = 0;
    for (int i = 0; i < kAlignWords; ++i)
        alignState[i] = GetU16LE(bytes + 212 + 2 * i);
    darkWeight = GetI32LE(bytes + 256);
    flatWeight = GetI32LE(bytes + 260);
    storageFlags = GetU16LE(bytes + 264);
    activeSection = bytes[266];
    biasWeight = GetI32LE(bytes + 268);
    darkFlags = GetU32LE(bytes + 272);
    flatFlags = GetU32LE(bytes + 276);
    biasFlags = GetU32LE(bytes + 280);
    templateMark = GetI16LE(bytes + 284);
}

// Bits 0-1 of dark go to 2-3 and those of flat to 4-5; bits 2-5 of dark go to 6-9 and those of
// flat to 10-13. Dark 5 and flat 18 give 4 + 64 + 32 + 4096 = 0x1064. Higher bits are dropped.
uint16_t PackStorageFlags(uint32_t dark, uint32_t flat)
{
    return static_cast<uint16_t>(((dark & 3u) << 2) | ((flat & 3u) << 4) | (((dark >> 2) & 15u) << 6) |
                                 (((flat >> 2) & 15u) << 10));
}

// The inverse of PackStorageFlags: 0x1064 gives dark 1 + 4 = 5 and flat 2 + 16 = 18.
void UnpackStorageFlags(uint16_t packed, uint32_t& dark, uint32_t& flat)
{
    dark = ((packed >> 2) & 3u) | (((packed >> 6) & 15u) << 2);
    flat = ((packed >> 4) & 3u) | (((packed >> 10) & 15u) << 2);
}

const char* ProcessingDamagedText()
{
    return DataFileErrorText(DFE_BadObjectSize);
}

// After a failure out may be partly filled, so it is usable only when null is returned. Exceptions
// from the array and list code end here as texts.
const char* ReadProcessingContent(xdfile& file, int32_t index, bool fromProject, ProcessingContent& out)
{
    try {
        out.errorStage = 1;
        if (const char* error = ReadHead(file, index, out.head))
            return error;
        // Given the cursor's own position, StepPast moves on exactly one entry, from the head to
        // the first sub-record.
        StepPast(file, file.Cursor());
        return ReadBody(file, fromProject, out);
    } catch (const std::bad_alloc&) {
        return "Nicht ausreichend Speicher verfügbar!";
    } catch (const AnyError&) {
        // An array that cannot serve as what the record says it is.
        return ProcessingDamagedText();
    }
}

const char* ReadProcessingImageOnly(xdfile& file, int32_t index, Arry& image, std::string& description)
{
    try {
        ProcessingHead head;
        if (const char* error = ReadHead(file, index, head))
            return error;
        // Unlike ReadBody, this does not turn to a data set when the record has no image of its
        // own.
        if (!ProcessingHead::Present(head.imageOrd))
            return "Die Bildbearbeitung enthält kein lokales Bild!";
        StepPast(file, file.Cursor());
        Arry read;
        if (const char* error = ReadArrayHere(file, read, true))
            return error;
        // From here on the call succeeds: a description that cannot be read is left empty and not
        // reported.
        image.Swap(read);
        description.clear();
        if (!ProcessingHead::Present(head.textOrd)) {
            description = TitleOfField(head.flatDescription);
            return nullptr;
        }
        // Dark, flat and bad pixels stand between the image and the texts. Each present one is
        // passed as one entry without being read.
        for (uint16_t ordinal : {head.darkOrd, head.flatOrd, head.badPixelOrd})
            if (ProcessingHead::Present(ordinal))
                file.NextEntry();
        std::string text;
        if (!ReadTextHere(file, text, nullptr))
            description = text;
        return nullptr;
    } catch (const std::bad_alloc&) {
        return "Nicht ausreichend Speicher verfügbar!";
    } catch (const AnyError&) {
        return ProcessingDamagedText();
    }
}
