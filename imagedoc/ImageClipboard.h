// The image window's clipboard without a screen: copying the image (as a
// bitmap, as the program's array, raw, as a Bayer mosaic), the whole state,
// the view settings, the image list, list columns, the gradation curve and
// the masters; pasting them back, and combining the clipboard's image with
// the local image pixel by pixel. Messages and dialogs go through the
// questions and the combine host.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "base/Arry.h"
#include "imagedoc/PasteCombine.h"

class ClipboardPort;
class Dib;
class ImageDocument;
class ImageQuestions;
struct ImageViewParams;
struct SubFieldRange;

inline constexpr const char* kCopyErrorCaption = "Fehler beim Kopieren";
inline constexpr const char* kPasteErrorCaption = "Fehler beim Einfügen";
inline constexpr const char* kErrorCaption = "Fehler:";

// What combining by paste asks of the window: its two dialogs (false when
// cancelled), the answers they offer next (the window layer keeps them for
// the program run) and the pixel-weights flag of its image.
class CombineHost {
public:
    virtual ~CombineHost() = default;
    virtual ColourCombineOptions& KeptColourCombine() = 0;
    virtual ChannelMixSettings& KeptChannelMix() = 0;
    virtual bool EditChannelMix(ChannelMixSettings& settings) = 0;
    virtual bool EditColourCombine(ColourCombineOptions& options) = 0;
    virtual bool ImageHasWeights() = 0;
    virtual void SetImageHasWeights() = 0;
};

class ImageClipboard {
public:
    ImageClipboard(ImageDocument& doc, ClipboardPort& port, ImageQuestions& questions);

    // The title of the window that holds the view (curve and list-column names).
    std::string windowTitle;

    // --- Copying (ImageClipboardCopy.cpp). ---
    bool CopyArrayToClipboard(const Arry& array, const char* text);
    bool CopyArrayAsBitmap(const Arry& array);
    bool CopyDisplayBitmap(const Dib* dib);
    bool CopyGradationCurve(const ImageViewParams& params);
    bool CopyListColumn(int32_t code);
    bool CopyAll();
    bool CopyImageData();
    bool CopyBayerData();
    bool CopyBayerBitmap();
    bool CopySettings();
    bool CopyImageList();
    bool CopyRawData();
    bool CopyRawBitmap();
    // The COPY request's options 0 to 100; true when something was copied.
    bool CopyByOption(uint32_t option);
    // Mode bit 0 as bitmap, bit 1 the whole master, bit 2 the scaled dark.
    bool CopyMaster(int kind, int mode);

    // --- Pasting (ImageClipboardPaste.cpp). ---
    // 0 failed, 1 an image of the program's records, 3 one from a bitmap.
    int GetClipboardImage(Arry& target, bool refuseBitmaps, std::string& name);
    // Mode -1 everything, 18 the image list, 19 the view settings, 20 the image only.
    bool PasteFromClipboard(int mode);
    bool PasteImageOnly();
    bool PasteGradationCurve(ImageViewParams& params);
    // Mode 0 asks when the sizes differ, -1 refuses, other values paste.
    void PasteIntoSection(const SubFieldRange* section, const Arry& image, int mode);
    void CombineByPaste(int code, CombineHost& host);
    // On the document's local image; name is the name text of the combination.
    void CombineHueIntensity(ImageDocument& target, const Arry& clip, int code, const ColourCombineOptions& options,
                             const std::string& name, int32_t offset);
    bool PasteMaster(int kind, bool intoSection);
    bool PasteMasterSection(int kind, const SubFieldRange& section, const Arry& source);

    // The box of an exception: its own text, the memory text for a memory
    // failure, under "Fehler bei der Bilderzeugung:".
    void ShowImageError(std::exception_ptr error);

private:
    bool PutRecord(int32_t format, const char* (*write)(ImageClipboard&, class xdfile&));
    bool Report(const char* error, const char* caption);

    ImageDocument& doc_;
    ClipboardPort& port_;
    ImageQuestions& questions_;
};
