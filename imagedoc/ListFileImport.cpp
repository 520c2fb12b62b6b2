/*
 * Sorts a path by its content and loads it into the document as processing sessions, a text image
 * list or a single image. OpenSessionOrList goes by the file kind, and its 0 leaves an image to
 * the caller, for which OpenAsSingleImage builds a one-entry list. Import lets the list reader
 * fill a settings struct that starts from the document's present values and writes it back only
 * when the list was replaced. All lasting state lies in the document, held by reference, so it
 * must outlive this object.
 */
#include "imagedoc/ListFileImport.h"

#include "imagedoc/ImageDocument.h"

#include "data/UnknownFile.h"
#include "data/XtdDataFile.h"
#include "data/xdfile.h"
#include "image/ImageFileIter.h"
#include "imagedoc/ImageDocumentObserver.h"
#include "stack/ImageList.h"

namespace {

// Whether an xdf file holds image-processing records.
bool HoldsSessions(const std::string& path)
{
    XtdDataFile file;
    if (file.Open(path.c_str(), 0))
        return false;
    const bool any = file.CountEntries(XdfImageSession) > 0;
    (void)file.Close(false);
    return any;
}

} // namespace

ImageListFileSettings ListFileImport::Settings() const
{
    ImageListFileSettings s;
    s.Description = doc_.description_;
    s.PixelResolution = static_cast<int16_t>(doc_.alignment_.manualAlignState[AlignmentState::kPixelResolutionWord]);
    s.FormatWord = doc_.view_.ownParams.format;
    if (const SubFieldRange* third = doc_.sections_.Get(2)) {
        s.HasSection2 = true;
        s.Section2[0] = third[0];
        s.Section2[1] = third[1];
    }
    return s;
}

int32_t ListFileImport::Import(const std::string& path, ImageListFileQuestions& questions, std::string& error, int keep)
{
    ImageListFileSettings settings = Settings();
    // Cleared so that a set flag afterwards means the file brought a section; otherwise the
    // document keeps its own.
    settings.HasSection2 = false;
    // The reader puts an 8-bit value here only when the file gives one.
    constexpr uint32_t kNoFormat = 0x10000;
    // 0x10000 exceeds any 16-bit word, so it cannot be mistaken for a format that was read.
    settings.FormatWord = kNoFormat;
    const int32_t read = ImportImageList(path, keep == 1, doc_.List(), settings, questions, &error);
    if (read <= 0)
        return read;
    // Appended entries leave the description, format, section and master as they are; only the
    // title and the modified state follow.
    if (keep == 1) {
        if (doc_.observer_)
            doc_.observer_->TitleChanged();
        doc_.MarkModified();
        return read;
    }
    doc_.description_ = settings.Description;
    // The file's format word replaces the window's whole word: its upper
    // byte is cleared.
    if (settings.FormatWord != kNoFormat)
        doc_.view_.ownParams.format = static_cast<uint16_t>(settings.FormatWord & 0xFFu);
    uint16_t* align = doc_.alignment_.manualAlignState;
    align[AlignmentState::kPixelResolutionWord] = static_cast<uint16_t>(settings.PixelResolution);
    if (settings.HasSection2)
        doc_.sections_.Set(2, settings.Section2);
    doc_.SetListMaster(doc_.List().Master_Index);
    doc_.ShowMasterImage(true);
    return read;
}

int ListFileImport::OpenSessionOrList(const std::string& path, ImageListFileQuestions& questions, std::string& error)
{
    const uint16_t kind = GetFileKind(path.c_str(), nullptr);
    if (kind == FileKindXdf && HoldsSessions(path)) {
        const char* e = doc_.OpenProcessingFile(path, -1);
        if (!e)
            return 1;
        error = e;
        return -1;
    }
    if (kind >= FileKindText) {
        // A negative answer means declined: nothing is read, and the result is -1 with error
        // untouched.
        const int keep = doc_.AskKeepImages();
        return keep >= 0 && Import(path, questions, error, keep) > 0 ? 1 : -1;
    }
    return 0;
}

bool ListFileImport::OpenAsSingleImage(const std::string& path)
{
    const std::string block(path);
    doc_.List().SetFromBuffer(block.c_str(), 1);
    doc_.SetListMaster(0);
    doc_.description_.clear();
    return doc_.ShowMasterImage(true);
}
