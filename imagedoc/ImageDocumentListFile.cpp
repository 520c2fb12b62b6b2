// Files opened into the document that are no images: an image-processing
// file, or the image list's text file (read in place of or behind the
// list), and the list written as text with the window's settings.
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

ImageListFileSettings ImageDocument::ListFileSettings() const
{
    ImageListFileSettings s;
    s.Description = description_;
    s.PixelResolution = static_cast<int16_t>(alignment_.manualAlignState[AlignmentState::kPixelResolutionWord]);
    s.FormatWord = view_.ownParams.format;
    if (const SubFieldRange* third = sections_.Get(2)) {
        s.HasSection2 = true;
        s.Section2[0] = third[0];
        s.Section2[1] = third[1];
    }
    return s;
}

int32_t ImageDocument::ImportListFile(const std::string& path, ImageListFileQuestions& questions, std::string& error,
                                      int keep)
{
    ImageListFileSettings settings = ListFileSettings();
    settings.HasSection2 = false;
    // The reader puts an 8-bit value here only when the file gives one.
    constexpr uint32_t kNoFormat = 0x10000;
    settings.FormatWord = kNoFormat;
    const int32_t read = ImportImageList(path, keep == 1, List(), settings, questions, &error);
    if (read <= 0)
        return read;
    if (keep == 1) {
        if (observer_)
            observer_->TitleChanged();
        MarkModified();
        return read;
    }
    description_ = settings.Description;
    // The file's format word replaces the window's whole word: its upper
    // byte is cleared.
    if (settings.FormatWord != kNoFormat)
        view_.ownParams.format = static_cast<uint16_t>(settings.FormatWord & 0xFFu);
    alignment_.manualAlignState[AlignmentState::kPixelResolutionWord] = static_cast<uint16_t>(settings.PixelResolution);
    if (settings.HasSection2)
        sections_.Set(2, settings.Section2);
    SetListMaster(List().Master_Index);
    ShowMasterImage(true);
    return read;
}

int ImageDocument::OpenSessionOrList(const std::string& path, ImageListFileQuestions& questions, std::string& error)
{
    const uint16_t kind = GetFileKind(path.c_str(), nullptr);
    if (kind == FileKindXdf && HoldsSessions(path)) {
        const char* e = OpenProcessingFile(path, -1);
        if (!e)
            return 1;
        error = e;
        return -1;
    }
    if (kind >= FileKindText) {
        const int keep = AskKeepImages();
        return keep >= 0 && ImportListFile(path, questions, error, keep) > 0 ? 1 : -1;
    }
    return 0;
}

bool ImageDocument::OpenAsSingleImage(const std::string& path)
{
    const std::string block(path);
    List().SetFromBuffer(block.c_str(), 1);
    SetListMaster(0);
    description_.clear();
    return ShowMasterImage(true);
}
