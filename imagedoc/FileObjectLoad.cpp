// Objects of files handed to an image document (see FileObjectLoad.h).
#include "imagedoc/FileObjectLoad.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "data/ClipFormat.h"
#include "data/XdfEntryType.h"
#include "data/XtdClipbdFile.h"
#include "data/XtdDataFile.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"
#include "stack/ImageList.h"

namespace {

// Takes null as well, so the slots a read left unfilled can be tested directly.
bool IsImageArray(const Arry* a)
{
    return a && !a->IsEmpty() && a->Rank() == 2 && a->GetDimSize(1) > 0;
}

// An array, the image of a data set or view settings taken into the document.
const char* TakeObject(ImageDocument& doc, xdfile& file, uint16_t type, int32_t ordinal, const std::string& name,
                       FileObjectResult& result)
{
    // The readers fill these slots with arrays this function has to delete; a slot that was not
    // filled stays null.
    Arry* arrays[3] = {nullptr, nullptr, nullptr};
    const char* error = nullptr;
    switch (type) {
    case XdfArray:
        error = file.ReadArray(ordinal, arrays[0], 0, static_cast<int32_t>(ArryElemType::Double));
        // The shape is only tested after a successful read, so a read error is not replaced by the
        // message about dimensions.
        if (!error && !IsImageArray(arrays[0]))
            error = "Nur 2D-Felder können als Bild verwendet werden!";
        break;
    case XdfDataSet:
    case XdfStoreSet:
        error = type == XdfDataSet
                    ? file.ReadDataSetArrays(ordinal, arrays, 3, static_cast<int32_t>(ArryElemType::Double), nullptr,
                                             nullptr)
                    : file.ReadStoreSet(ordinal, arrays, nullptr, nullptr);
        // The last two-dimensional array: Z, then Y, then X.
        for (int i = 2; i > 0 && !IsImageArray(arrays[0]); --i)
            if (IsImageArray(arrays[i]))
                std::swap(arrays[0], arrays[i]);
        // The swap above exchanges pointers only, so each array still sits in exactly one slot
        // when the owners below take them over.
        if (!error && !IsImageArray(arrays[0]))
            error = "Kein 2D-Feld gefunden!";
        break;
    case XdfColorSettings: {
        // Read into a local block first, so a failed read leaves the settings in force untouched.
        // They go to the block currentParams points to, which can be the list's or a dialog's
        // working copy. No array was read, so returning from here leaks nothing.
        ImageViewParams params;
        error = params.Read(file, ordinal);
        if (!error) {
            doc.View().currentParams->Assign(params);
            result.modified = true;
            result.paramsTaken = true;
        }
        return error;
    }
    default:
        return "Objekte dieses Typs können nicht in Bildbearbeitungen aufgenommen werden!";
    }
    // Ownership is taken before the error test, so that arrays from a read that failed or found no
    // image are freed on that path too.
    std::unique_ptr<Arry> owned[3] = {std::unique_ptr<Arry>(arrays[0]), std::unique_ptr<Arry>(arrays[1]),
                                      std::unique_ptr<Arry>(arrays[2])};
    if (error)
        return error;
    // A description the document already has is kept; the file name only fills an empty one.
    if (doc.CurrentDescription().empty())
        doc.SetDescription(name);
    // Slot 0 cannot be null here, because a missing or unsuitable array has set error above. The
    // contents are moved out; the emptied array and the unused ones are deleted on return.
    doc.SetLocalImage(std::move(*owned[0]), false);
    result.modified = true;
    return nullptr;
}

// An image processing, image list or view settings put on the clipboard.
const char* CopyObject(xdfile& file, uint16_t type, int32_t ordinal, const std::string& name,
                       ClipboardPort& clipboard, ImageQuestions& questions)
{
    // Every branch reads the object into memory, writes it into this clipboard file and names the
    // matching format; the common end then hands it over. The clipboard is not touched when a step
    // before that fails.
    XtdClipbdFile clip;
    const char* error = nullptr;
    int32_t format = 0;
    if (type == XdfImageSession) {
        // Read into a document of its own and written anew, so that masters
        // held in files of their own come along.
        ImageDocument temporary(questions);
        error = temporary.ReadProcessing(file, ordinal, 2, name.c_str());
        if (!error)
            error = temporary.WriteProcessing(clip, false);
        format = ClipBitmapView;
    } else if (type == XdfImageFileList) {
        ImageList list;
        error = list.ReadRecord(file, ordinal, nullptr);
        if (!error)
            error = list.WriteRecord(clip, 0);
        format = ClipImageList;
    } else if (type == XdfColorSettings) {
        ImageViewParams params;
        error = params.Read(file, ordinal);
        if (!error)
            error = params.Write(clip);
        format = ClipColorSettings;
    } else {
        // Other types yield null like a success does; LoadFileObject tells the two apart with
        // IsCopiedFileObject.
        return nullptr;
    }
    return error ? error : clip.PutOnClipboard(clipboard, nullptr, format);
}

} // namespace

// Has to list the same types as the branches of CopyObject, otherwise the answer would report a
// copy that was not made, or hide one that was.
bool IsCopiedFileObject(uint16_t type)
{
    return type == XdfImageSession || type == XdfImageFileList || type == XdfColorSettings;
}

FileObjectResult LoadFileObject(ImageDocument& doc, const FileObjectParams& params, ClipboardPort& clipboard,
                                ImageQuestions& questions)
{
    FileObjectResult result;
    // A whole file can only be loaded, not copied: with what 2 nothing happens here. A failed load
    // shows only as imageLoaded staying false, with no error text.
    if (params.kind != 2) {
        result.imageLoaded = params.what == 0 && doc.LoadImageFile(params.fileName.c_str(), 0);
        return result;
    }
    XtdDataFile file;
    const char* error = file.Open(params.fileName.c_str(), 0);
    // A negative index is raised to 0 just for this lookup. The type found that way is not used,
    // because the ordinal then becomes -1 and the error below stops both branches.
    const uint16_t type = error ? 0 : file.GetEntryType(static_cast<uint32_t>(std::max(params.index, 0)));
    const int32_t ordinal = error || params.index < 0 ? -1 : file.GetOrdinal(params.index, 0);
    if (!error && ordinal < 0)
        error = "Ungültiger Objektindex!";
    if (!error && params.what == 2) {
        error = CopyObject(file, type, ordinal, params.fileName, clipboard, questions);
        // The answer is 1 only for a copied type without an error, so an array leaves both error
        // and answer empty.
        result.answer = error || !IsCopiedFileObject(type) ? 0 : 1;
    } else if (!error && params.what == 0) {
        if (type == XdfImageSession) {
            (void)file.Close(false);
            // The document gets the file's name, not the open file, so the file is closed before
            // this call. The IsOpen test at the end keeps it from being closed twice.
            error = doc.OpenProcessingFile(params.fileName, ordinal);
            result.sessionLoaded = !error;
        } else if (type == XdfImageFileList) {
            error = doc.LoadImageListRecord(file, ordinal);
            result.modified = true;
        } else {
            error = TakeObject(doc, file, type, ordinal, params.fileName, result);
        }
    }
    if (file.IsOpen())
        (void)file.Close(false);
    result.error = error;
    return result;
}
