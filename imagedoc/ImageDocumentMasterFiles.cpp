// Image masters and their files: reading a master from an image file,
// restoring a master a session names only by its file, and writing a master
// to a file of its own, which it is then bound to.
#include "imagedoc/ImageDocument.h"

#include "data/UnknownFile.h"
#include "image/ImageFileIter.h"
#include "image/ImageFileType.h"
#include "imagedoc/ImageQuestions.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace {

// The texts with %s go through MasterKindText together with the kind before they are shown.
constexpr const char* kMissingMasterText = "Die eingetragene Master-%s Datei konnte nicht gefunden werden!";
constexpr const char* kChooseMasterTitle = "Master-%s auswählen (*.bmp, *.png, ...)";
constexpr const char* kEightBitQuestion =
    "Achtung: Das gewählte Format für die Master-%s Datei besitzt nur 8 Bit Auflösung!\n"
    "Soll die auslagerte Datei trotzdem zur Korrektur verwendet werden?";
constexpr const char* kSaveMasterCaption = "Master-%s speichern";
constexpr const char* kNoImageDataText = "Keine geeigneten Bilddaten vorhanden!";

// Tests by opening, so a file that exists but may not be read counts as missing too. The answer
// holds only for this moment; LoadMasterFromFile still reports its own failures.
bool CanOpen(const std::string& path)
{
    if (path.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

std::string MasterFilePart(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// Names of different length are unequal because both ends are given to std::equal. The unsigned
// char parameters keep bytes above 127 from reaching tolower as negative values, which would be
// undefined.
bool SameNoCase(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

} // namespace

// Reads a master from name, or from its recorded path when name is null. The master changes only
// after the image was read, so a failure leaves it as it was. With kReading set it restores a
// session's master and keeps weight and description; otherwise it sets up a new one.
bool ImageDocument::LoadMasterFromFile(int kind, const char* name, bool install)
{
    MasterFrame& m = masters_.GetMaster(kind);
    const std::string path = name ? name : m.path;
    // A master is read as stored: no master corrects it.
    ImageFileIter iter(view_.currentParams);
    // A failed open is accepted as long as the reader still has a source; the user is not asked
    // about a warning here.
    if (!iter.Open(path.c_str(), 0, true, FileKindUnknown) && !iter.HasSource()) {
        ReportError((path + ":\n" + iter.ErrorText()).c_str());
        return false;
    }
    Arry image;
    if (!ReadImageInto(iter, image, path.c_str()))
        return false;
    m.image = std::move(image);
    m.path = path;
    m.flags |= MasterFrame::kFileBacked;
    // LoadPendingMaster sets kReading beforehand. This branch clears it on success only, so after
    // a failed attempt the next file is still read as a restore.
    if (m.flags & MasterFrame::kReading) {
        if (kind != MasterKind::Bias)
            masters_.InvalidateDerived(kind);
        m.flags &= ~(MasterFrame::kReading | MasterFrame::kPending);
        return true;
    }
    m.weight = 0;
    m.description = MasterFilePart(path);
    m.flags &= ~MasterFrame::kRawMark;
    // A dark or bias with at least one grey diagonal hit is marked as raw and grey. A flat does
    // not get the raw mark.
    if (kind != MasterKind::Flat && DiagonalGreyCount(m.image) >= 1)
        m.flags |= MasterFrame::kRawMark | MasterFrame::kGrey;
    if (kind != MasterKind::Bias)
        masters_.InstallMaster(kind, false, install ? 1 : 2);
    m.flags &= ~MasterFrame::kPending;
    return true;
}

// Looks for the file in three places: the recorded path, the same file name beside the session
// file, and a file the user chooses. If all fail, the correction is switched off and the master
// released. A master whose two low flag bits are not exactly 1 is released at once.
bool ImageDocument::LoadPendingMaster(int kind, const char* sessionFile, const char* description)
{
    MasterFrame& m = masters_.GetMaster(kind);
    if ((m.flags & 3u) != 1u) {
        m.Release();
        return false;
    }
    m.flags |= MasterFrame::kReading;
    std::string name = m.path;
    // A recorded "/a/dark.tif" with the session "/s/x.xdf" is tried as "/s/dark.tif", so a folder
    // moved as a whole still works.
    if (!CanOpen(name) && sessionFile && *sessionFile)
        name = (std::filesystem::path(sessionFile).parent_path() / MasterFilePart(m.path)).string();
    auto takeDescription = [&] {
        if (description && *description)
            m.description = description;
        if (kind == MasterKind::Flat)
            m.flags &= ~MasterFrame::kRawMark;
    };
    if (CanOpen(name) && LoadMasterFromFile(kind, name.c_str(), true)) {
        takeDescription();
        return true;
    }
    // Only a missing file is reported here. One that opens but cannot be read as an image has
    // already been reported by LoadMasterFromFile.
    if (!CanOpen(name))
        questions_.Error(name + " :\n\n" + MasterKindText(kind, kMissingMasterText), "Fehler:");
    // Copied because LoadMasterFromFile overwrites m.path, and the comparison below needs the old
    // name.
    const std::string recorded = m.path;
    const std::string chosen = ChooseMasterFile(MasterKindText(kind, kChooseMasterTitle), recorded);
    if (!chosen.empty() && LoadMasterFromFile(kind, chosen.c_str(), true)) {
        MarkModified();
        // A file of another name is a different master, so earlier consents to it lapse and it
        // does not get the session's description. The same name, whatever its case, counts as the
        // recorded file moved elsewhere.
        if (!SameNoCase(MasterFilePart(chosen), MasterFilePart(recorded)))
            m.flags &= ~(MasterFrame::kIgnoreMisfit | MasterFrame::kConfirmed);
        else
            takeDescription();
        return true;
    }
    const uint16_t enable = kind == MasterKind::Dark ? MasterSet::kDarkOn : MasterSet::kFlatOn;
    const bool wasOn = view_.ownParams.correctionFlags & enable;
    view_.ownParams.correctionFlags &= static_cast<uint16_t>(~enable);
    if (wasOn)
        MarkModified();
    m.Release();
    return false;
}

// Writes the master and binds it to the new file. Returns 0 when there is no image or writing
// fails, otherwise the depth result of the format. A result of 1 brings up the 8-bit question, and
// it is returned whether or not the user agrees.
int ImageDocument::SaveMasterToFile(int kind, const std::string& path, int code)
{
    MasterFrame& m = masters_.GetMaster(kind);
    if (!m.HasImage()) {
        questions_.Error(kNoImageDataText, "Fehler:");
        return 0;
    }
    // The raw mark counts for masters other than flats, and a raw master is written as grey even
    // without the grey flag.
    const bool raw = kind != MasterKind::Flat && (m.flags & MasterFrame::kRawMark);
    const bool grey = raw || (m.flags & MasterFrame::kGrey);
    if (const char* error = WriteImageFile(code, path.c_str(), m.image, false, 85, grey, m.description.c_str())) {
        questions_.Error(path + " :\n\n" + error, "Fehler:");
        return 0;
    }
    const int r = SavedDepthResult(code);
    // The question comes after the writing, so the new file stays on disk even when the user
    // declines to use it.
    if (r == 1 && questions_.Ask(MasterKindText(kind, kEightBitQuestion), MasterKindText(kind, kSaveMasterCaption),
                                 MasterQuestions::YesNo) != MasterQuestions::Yes) {
        // The master stays as it was, unless its own file was overwritten.
        if ((m.flags & MasterFrame::kFileBacked) && SameNoCase(m.path, path)) {
            // The file now holds the reduced data, while the full image is only in memory. Without
            // its file flag the master no longer relies on that file.
            m.flags &= ~MasterFrame::kFileBacked;
            MarkModified();
        }
        return r;
    }
    m.path = path;
    m.flags |= MasterFrame::kFileBacked;
    MarkModified();
    return r;
}
