// The command language's image request for the document's image, its raw
// data (whole or the active section) and the masters.
#include "imagedoc/ImageDocument.h"

#include "image/ImageFileType.h"
#include "imagedoc/ImageQuestions.h"
#include "imagedoc/ImageSave.h"

#include <algorithm>
#include <cctype>

namespace {


// Unsigned parameters keep tolower defined for bytes above 127. Names of different length compare
// unequal.
bool SaveSameNoCase(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

} // namespace

// The low two bits of options[2] choose the image (0), dark (1) or flat (2). options[1] carries
// the flags: 0x01 mosaic, 0x10 alpha, 0x40 pass the image in force, 0x80 cut to the active
// section, with the file type in bits 8 to 10. options[0] is the preset. 0 is returned when
// nothing was written.
int ImageDocument::SaveImageRequest(const std::string& name, const int options[3])
{
    const int what = options[2] & 3;
    if (what == 3)
        return 0;
    const bool cut = options[1] & 0x80;
    if (what == 1 || what == 2) {
        const int kind = what == 1 ? MasterKind::Dark : MasterKind::Flat;
        MasterFrame& m = masters_.GetMaster(kind);
        if (!m.HasImage())
            return 0;
        // Without a name the master goes to its recorded path.
        const std::string path = name.empty() ? m.path : name;
        const FileTypeChoice type = ChooseFileTypeByName(path, 0, kImageSaveExtensions, 8);
        if (path.empty() || type.code == 0) {
            questions_.Error(path + " :\n\n" + (type.message ? type.message : kSaveNoImageDataText), "Fehler:");
            return 0;
        }
        Arry section;
        // If there is no active section or the cut fails, the whole master is written.
        const bool narrowed = cut && sections_.HasActiveSubField() && sections_.CutToSection(section, m.image);
        ImageSaveOptions o;
        o.preset = options[0];
        const bool grey = (m.flags & MasterFrame::kGrey) || (kind == MasterKind::Dark && (m.flags & MasterFrame::kRawMark));
        o.flags = grey ? kImageSaveGrey : 0;
        const int r = SaveImageAs(*this, type.code, path, narrowed ? &section : &m.image, &o, m.description);
        if (r == 0)
            return 0; // nothing written: the recorded file stays
        // Must run before m.path is overwritten below; saving under another name leaves the mark
        // alone.
        if (r == 1 && (m.flags & MasterFrame::kFileBacked) && SaveSameNoCase(path, m.path)) {
            // An 8-bit file replaced the master's own file.
            m.flags &= ~MasterFrame::kFileBacked;
            MarkModified();
        }
        m.path = path;
        return r;
    }

    std::string text = CurrentDescription().empty() ? BuildDefaultDescription() : CurrentDescription();
    const Arry* image = nullptr;
    // Declared outside the block because image may point to it until SaveImageAs has run.
    Arry section;
    // Without 0x40 image stays null, and 0x80 then has no effect.
    if (options[1] & 0x40) {
        image = GetImageArray();
        if (!image) {
            questions_.Error(kSaveNoImageDataText, "Fehler:");
            return 0;
        }
        if (cut && sections_.HasActiveSubField() && sections_.CutToSection(section, *image))
            image = &section;
    }
    // 0x300 gives type 3; 0 leaves the choice to the name's extension.
    int code = (options[1] >> 8) & 7;
    if (code == 0) {
        const FileTypeChoice type = ChooseFileTypeByName(name, 0, kImageSaveExtensions, 8);
        if (type.code == 0) {
            questions_.Error(name + " :\n\n" + type.message, "Fehler:");
            return 0;
        }
        code = type.code;
    }
    ImageSaveOptions o;
    o.preset = options[0];
    if (options[1] & 0x10)
        o.flags |= kImageSaveAlpha;
    if (options[1] & 0x01) {
        o.flags |= kImageSaveMosaic;
        text += " - als Bayerbild\n\r";
    }
    return SaveImageAs(*this, code, name, image, &o, text);
}
