/*
 * Moves calibration masters between files and the document's master records. Load reads dark, flat
 * and bias as images and hands any other kind to LoadBadPixels, which asks the user how to combine
 * crop and pixel list with the present ones. LoadPending sets kReading before it calls Load; under
 * that flag the loaders replace the image but keep the weight and description already in the
 * record. Reload exchanges just image and path, and Save writes the image out and may tie the
 * record to the new file. Errors are shown to the user here, so callers need only the result.
 */
#include "imagedoc/MasterFiles.h"

#include "imagedoc/ImageDocument.h"

#include "calib/BadPixelFile.h"
#include "data/DataFileError.h"
#include "data/FileIo.h"
#include "data/FileNames.h"
#include "data/UnknownFile.h"
#include "image/BadPixelMap.h"
#include "image/ImageFileIter.h"
#include "image/ImageFileType.h"
#include "imagedoc/ImageQuestions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kMissingMasterText = "Die eingetragene Master-%s Datei konnte nicht gefunden werden!";
constexpr const char* kChooseMasterTitle = "Master-%s auswählen (*.bmp, *.png, ...)";
constexpr const char* kEightBitQuestion =
    "Achtung: Das gewählte Format für die Master-%s Datei besitzt nur 8 Bit Auflösung!\n"
    "Soll die auslagerte Datei trotzdem zur Korrektur verwendet werden?";
constexpr const char* kSaveMasterCaption = "Master-%s speichern";
constexpr const char* kNoImageDataText = "Keine geeigneten Bilddaten vorhanden!";
constexpr const char* kBadPixelCaption = "Badpixel- und Crop-Daten laden";
constexpr const char* kNoBadPixelDataText = "Die ausgewählte Datei enthält keine Badpixel- oder Crop-Angaben!";
constexpr const char* kDeleteBadPixelsText = "\r\nSollen die aktuellen Badpixel- und Crop-Daten gelöscht werden";
constexpr const char* kKeepCropText =
    "Soll die aktuelle Crop-Einstellung erhalten bleiben?\r\n(Die geladene Badpixel-Datei enthält keine "
    "Crop-Angaben.)";
constexpr const char* kKeepListText =
    "Sollen die aktuelle Badpixel-Liste erhalten bleiben?\r\n(Die geladene Badpixel-Datei enthält nur "
    "Crop-Angaben.)";

// Tries a real open for reading, so a file that exists but may not be read counts as not found.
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

// Compares byte by byte, so "Dark.fit" matches "dark.FIT"; names of different length are unequal.
// The unsigned char parameters matter because std::tolower is undefined for negative values.
bool SameNoCase(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

} // namespace

bool MasterFiles::Load(int kind, const char* name, bool install)
{
    MasterFrame& m = doc_.masters_.GetMaster(kind);
    // A null name means the path already recorded. The copy stays valid while m.path is reassigned
    // below.
    const std::string path = name ? name : m.path;
    if (kind != MasterKind::Dark && kind != MasterKind::Flat && kind != MasterKind::Bias)
        return LoadBadPixels(path);
    // A master is read as stored: no master corrects it.
    ImageFileIter iter(doc_.view_.currentParams);
    // A failed Open is fatal only if the iterator has no source either; otherwise ReadImageInto
    // decides.
    if (!iter.Open(path.c_str(), 0, true, FileKindUnknown) && !iter.HasSource()) {
        doc_.ReportError((path + ":\n" + iter.ErrorText()).c_str());
        return false;
    }
    // Read into a local first, so a failed read leaves the record's old image and path in place.
    Arry image;
    if (!doc_.ReadImageInto(iter, image, path.c_str()))
        return false;
    m.image = std::move(image);
    m.path = path;
    m.flags |= MasterFrame::kFileBacked;
    // A pending master takes its weight and description from the record, so the resetting and the
    // InstallMaster call below are skipped; only data derived from the old image is invalidated.
    if (m.flags & MasterFrame::kReading) {
        if (kind != MasterKind::Bias)
            doc_.masters_.InvalidateDerived(kind);
        m.flags &= ~(MasterFrame::kReading | MasterFrame::kPending);
        return true;
    }
    m.weight = 0;
    m.description = MasterFilePart(path);
    m.flags &= ~MasterFrame::kRawMark;
    // One grey hit is enough to mark a dark or bias as raw; flats are never marked here.
    if (kind != MasterKind::Flat && DiagonalGreyCount(m.image) >= 1)
        m.flags |= MasterFrame::kRawMark | MasterFrame::kGrey;
    if (kind != MasterKind::Bias)
        doc_.masters_.InstallMaster(kind, false, install ? 1 : 2);
    m.flags &= ~MasterFrame::kPending;
    return true;
}

bool MasterFiles::LoadBadPixels(const std::string& path)
{
    // Read through a handle of a plain file: a folder or a pipe chosen in
    // the dialog is refused instead of read.
    BadPixelFile file;
    int handle = -1;
    if (const char* error = OpenFileHandle(path.c_str(), 0, &handle)) {
        doc_.questions_.Error(path + " :\n\n" + error, "Fehler:");
        return false;
    }
    std::FILE* stream = ::fdopen(handle, "rb");
    if (!stream) {
        // Closes the handle that fdopen did not take over. It acts at the end of the block, after
        // errno has been read for the message.
        HandleCloser closer(handle);
        doc_.questions_.Error(path + " :\n\n" + DataFileErrorText(FileErrorCode(errno)), "Fehler:");
        return false;
    }
    file.ReadFrom(stream);
    // Closes the handle too, since the stream owns it after fdopen.
    std::fclose(stream);
    if (!file.warning.empty())
        doc_.questions_.Warn(path + " :\n\n" + file.warning, kBadPixelCaption);

    MasterFrame& m = doc_.masters_.badPixels;
    if (file.IsEmpty()) {
        // Nothing is loaded and nothing pending, so there is nothing to delete and a warning is
        // enough.
        if (!m.HasImage() && !(m.flags & MasterFrame::kPending)) {
            doc_.questions_.Warn(kNoBadPixelDataText, kBadPixelCaption);
            return true;
        }
        if (doc_.questions_.Ask(std::string(kNoBadPixelDataText) + kDeleteBadPixelsText, kBadPixelCaption,
                                MasterQuestions::YesNoCancel) == MasterQuestions::Yes) {
            doc_.MarkModified();
            // The crop must be taken back to zero before the record is released; if that is
            // refused, the record stays. Without an image there is no crop to undo.
            if (!m.HasImage() || doc_.AdaptToCropChange(0, 0, 0, 0)) {
                m.Release();
                if (!doc_.ReloadImage())
                    doc_.Redraw(true);
            }
        }
        return true;
    }

    // Taken before the map is rebuilt, because both the questions and a kept crop need the old
    // margins.
    const CropMargins current = m.HasImage() ? BadPixelCursor(m.image).GetCrop() : CropMargins{};
    bool keepCrop = false;
    if (file.crop.IsZero() && !current.IsZero()) {
        const MasterQuestions::Answer a = doc_.questions_.Ask(kKeepCropText, kBadPixelCaption, MasterQuestions::YesNoCancel);
        // Cancel at either question leaves before the image or the map has been touched.
        if (a == MasterQuestions::Cancel)
            return false;
        keepCrop = a == MasterQuestions::Yes;
    }
    bool keepList = false;
    if (file.pixels.empty() && m.HasImage() && BadPixelCursor(m.image).Count() > 0) {
        const MasterQuestions::Answer a = doc_.questions_.Ask(kKeepListText, kBadPixelCaption, MasterQuestions::YesNoCancel);
        if (a == MasterQuestions::Cancel)
            return false;
        keepList = a == MasterQuestions::Yes;
    }
    // Skipped when the crop is kept or both crops are zero. With a file crop of zero, a current
    // left margin of 8 and the answer No, the call gets four zeros and removes the crop. A refusal
    // returns with the map unchanged.
    if (!keepCrop && !(file.crop.IsZero() && current.IsZero()) &&
        !doc_.AdaptToCropChange(file.crop.left, file.crop.right, file.crop.top, file.crop.bottom))
        return false;
    // A kept list gets only new margins; otherwise the list is rebuilt from the file, with the old
    // margins if the crop is kept.
    if (keepList)
        SetBadPixelCrop(&file.crop, m.image);
    else
        BadPixelCursor(m.image).Build(std::move(file.pixels), keepCrop ? &current : &file.crop, m.image);

    m.path = path;
    // Unlike in Load, the path is only remembered here and the record does not count as backed by
    // the file.
    m.flags &= ~MasterFrame::kFileBacked;
    if (m.flags & MasterFrame::kReading) {
        m.flags &= ~MasterFrame::kReading;
    } else {
        m.weight = 0;
        m.description = FileNamePart(path.c_str());
        m.flags |= MasterFrame::kRawMark;
    }
    m.flags &= ~MasterFrame::kPending;
    doc_.MarkModified();
    if (!doc_.ReloadImage())
        doc_.Redraw(true);
    return true;
}

bool MasterFiles::LoadPending(int kind, const char* sessionFile, const char* description)
{
    MasterFrame& m = doc_.masters_.GetMaster(kind);
    // Only the two lowest bits count, and they must read exactly 1: flags 5 pass (5 & 3 = 1),
    // flags 7 (7 & 3 = 3) or 0 release the record.
    if ((m.flags & 3u) != 1u) {
        m.Release();
        return false;
    }
    m.flags |= MasterFrame::kReading;
    std::string name = m.path;
    // Falls back to the same file name beside the session file: "/a/dark.fit" with a session in
    // "/b" becomes "/b/dark.fit".
    if (!CanOpen(name) && sessionFile && *sessionFile)
        name = (std::filesystem::path(sessionFile).parent_path() / MasterFilePart(m.path)).string();
    auto takeDescription = [&] {
        if (description && *description)
            m.description = description;
        if (kind == MasterKind::Flat)
            m.flags &= ~MasterFrame::kRawMark;
    };
    if (CanOpen(name) && Load(kind, name.c_str(), true)) {
        takeDescription();
        return true;
    }
    // If the file could be opened, Load has already reported why it failed, so only the missing
    // file is announced here.
    if (!CanOpen(name))
        doc_.questions_.Error(name + " :\n\n" + MasterKindText(kind, kMissingMasterText), "Fehler:");
    // Copied because a successful Load overwrites m.path, and the comparison below needs the old
    // name.
    const std::string recorded = m.path;
    const std::string chosen = doc_.ChooseMasterFile(MasterKindText(kind, kChooseMasterTitle), recorded);
    if (!chosen.empty() && Load(kind, chosen.c_str(), true)) {
        doc_.MarkModified();
        // A file of the same name in another folder passes for the same master and takes the
        // stored description. Another name drops the user's kIgnoreMisfit and kConfirmed marks,
        // which belonged to the old file.
        if (!SameNoCase(MasterFilePart(chosen), MasterFilePart(recorded)))
            m.flags &= ~(MasterFrame::kIgnoreMisfit | MasterFrame::kConfirmed);
        else
            takeDescription();
        return true;
    }
    const uint16_t enable = kind == MasterKind::Dark ? MasterSet::kDarkOn : MasterSet::kFlatOn;
    // Read before the bit is cleared, so the document is marked modified only if the correction
    // was on.
    const bool wasOn = doc_.view_.ownParams.correctionFlags & enable;
    doc_.view_.ownParams.correctionFlags &= static_cast<uint16_t>(~enable);
    if (wasOn)
        doc_.MarkModified();
    m.Release();
    return false;
}

// Returns 0 if nothing usable was written, else the depth result of the format code, where 1 leads
// to the 8-bit question.
int MasterFiles::Save(int kind, const std::string& path, int code)
{
    MasterFrame& m = doc_.masters_.GetMaster(kind);
    if (!m.HasImage()) {
        doc_.questions_.Error(kNoImageDataText, "Fehler:");
        return 0;
    }
    const bool raw = kind != MasterKind::Flat && (m.flags & MasterFrame::kRawMark);
    const bool grey = raw || (m.flags & MasterFrame::kGrey);
    if (const char* error = WriteImageFile(code, path.c_str(), m.image, false, 85, grey, m.description.c_str())) {
        doc_.questions_.Error(path + " :\n\n" + error, "Fehler:");
        return 0;
    }
    const int r = SavedDepthResult(code);
    // The file is already written at this point; the answer only decides whether the record will
    // refer to it.
    if (r == 1 && doc_.questions_.Ask(MasterKindText(kind, kEightBitQuestion), MasterKindText(kind, kSaveMasterCaption),
                                 MasterQuestions::YesNo) != MasterQuestions::Yes) {
        // The master stays as it was, unless its own file was overwritten.
        if ((m.flags & MasterFrame::kFileBacked) && SameNoCase(m.path, path)) {
            // Its own file now holds the 8-bit version, so the image in memory can no longer be
            // taken as stored there.
            m.flags &= ~MasterFrame::kFileBacked;
            doc_.MarkModified();
        }
        return r;
    }
    m.path = path;
    m.flags |= MasterFrame::kFileBacked;
    doc_.MarkModified();
    return r;
}

bool MasterFiles::Reload(int kind, const std::string& sourceDir)
{
    MasterFrame& m = doc_.masters_.GetMaster(kind);
    std::string path = m.path;
    if (!CanOpen(path) && !sourceDir.empty()) {
        // The folder's file is taken only if it opens; otherwise path keeps the recorded name.
        const std::string local = (std::filesystem::path(sourceDir) / std::filesystem::path(path).filename()).string();
        if (CanOpen(local))
            path = local;
    }
    if (!CanOpen(path)) {
        doc_.questions_.Error(MasterKindText(kind, kMissingMasterText) + "\n\n" + m.path, "Fehler:");
        path = doc_.ChooseMasterFile(MasterKindText(kind, "Master-%s Datei laden"), m.path);
    }
    Arry image;
    if (!path.empty()) {
        // A master is read as stored: no master corrects it.
        ImageFileIter iter(doc_.view_.currentParams);
        const bool opened = iter.Open(path.c_str(), 0, true, FileKindUnknown) || iter.HasSource();
        if (!opened)
            doc_.ReportError(iter.ErrorText());
        if (opened && doc_.ReadImageInto(iter, image, path.c_str())) {
            // Weight, description and flags stay as they are, and InstallMaster is not called.
            m.image = std::move(image);
            m.path = path;
            return true;
        }
    }
    // Reached when no file was chosen or the read failed: the master is removed and its correction
    // switched off.
    doc_.masters_.RemoveMaster(kind);
    doc_.masters_.SetMasterEnabled(kind, 0);
    return false;
}
