// The file types of the image-save list (codes 1-8: PNG 16/8 bit, JPEG, TIFF
// 16/8 bit, FITS, BMP, XDF), the choice of a code from a file name and the
// dialog's filter index, and the writer dispatch by code that the save
// commands and the batch conversion share. Every writer replaces an existing
// file only once the new one is whole.
#pragma once

#include "image/PngWriter.h"

#include <cstdint>
#include <string>

class Arry;

namespace ImageFileType {
constexpr int Png16 = 1, Png8 = 2, Jpeg = 3, Tiff16 = 4, Tiff8 = 5, Fits = 6, Bmp = 7, Xdf = 8;
} // namespace ImageFileType

// Extension lists of the image-save, stack-export and weights-export lists.
extern const char* const kImageSaveExtensions[8];
extern const char* const kStackExportExtensions[4];
extern const char* const kWeightsExportExtensions[4];

inline constexpr const char* kImageSaveFilter =
    "PNG - 16-Bit Farbtiefe (*.png)|*.png|PNG - 8-Bit Farbtiefe (*.png)|*.png|JPG - JPEG komprimiert (*.jpg)|*.jpg|"
    "TIFF - 16-Bit Farbtiefe (*.tif)|*.tif|TIFF - 8-Bit Farbtiefe (*.tif)|*.tif|"
    "FITS - FITS Datei (16 Bit) (*.fits, *.fit *.fts)|*.fits;*.fit;*.fts|BMP - Windows Bitmap (*.bmp)|*.bmp|"
    "XDF - Quelmo Datenfeld (*.xdf)|*.xdf|"
    "Bilddateien (*.bmp, *.png, *.jpg, *.tif, *.fits, *.avi)|*.bmp;*.png;*.jpg;*.jpeg;*.tif;*.fits;*.fit;*.fts;*.avi|"
    "Alle Dateien (*.*)|*.*|";
inline constexpr const char* kStackExportFilter =
    "TIFF - 32-Bit Farbtiefe (*.tif)|*.tif|FITS - 32-Bit Farbtiefe (*.fits, *.fit *.fts)|*.fits;*.fit;*.fts|"
    "PNG - 16-Bit Farbtiefe (*.png)|*.png|XDF - Quelmo Datenfeld (*.xdf)|*.xdf|Alle Dateien (*.*)|*.*|";
inline constexpr const char* kWeightsExportFilter =
    "PNG - 16 Bit Farbtiefe (*.png)|*.png|TIFF - 16 Bit Farbtiefe (*.tif)|*.tif|"
    "FITS - 16 Bit Farbtiefe (*.fits, *.fit *.fts)|*.fits;*.fit;*.fts|XDF - Quelmo Datenfeld (*.xdf)|*.xdf|"
    "Alle Dateien (*.*)|*.*|";
inline constexpr const char* kNoFileTypeText = "Bitte einen Dateityp (PNG, TIF, JPG, ...) angeben oder auswählen!";
inline constexpr const char* kUnknownFileTypeText =
    "Der angegebene Dateityp passt zu keinem der unterstützten Formate (PNG, XDF, ...)!\nBitte neu auswählen.";
inline constexpr const char* kDispatchMemoryText = "Nicht genug Speicher verfügbar";

// The outcome of a type choice: code 0 with the message to show before the
// dialog runs again; otherwise the code and the name (extended by the
// list's extension when it had none).
struct FileTypeChoice {
    int code = 0;
    const char* message = nullptr;
    std::string name;
    bool byExtension = false;
};

// name as chosen in the dialog, filterIndex 1-based as the dialog reports it.
FileTypeChoice ChooseFileTypeByName(const std::string& name, int filterIndex, const char* const* list, int count);
// The 8-bit twins: a 16-bit PNG or TIFF chosen through its extension while
// the filter of its 8-bit twin is selected, or any with depth hint 1.
int EightBitCorrection(const FileTypeChoice& choice, int filterIndex, int depth);

// The result of a successful save: 1 when the file keeps only 8 bits per
// channel, 2 when it keeps 16 or more (PNG and TIFF 16, FITS, XDF).
int SavedDepthResult(int code);

// Writes image (dRGB16Pixel) as file type code; null or the message. BMP
// and any unknown code write a 24-bit bitmap.
[[nodiscard]] const char* WriteImageFile(int code, const char* fileName, const Arry& image, bool alpha, int quality,
                                         bool grey, const char* comment);
// One array record (key 11202 with weights, else 11201) in a new container
// titled with the comment.
[[nodiscard]] const char* WriteXdfImage(const char* fileName, const Arry& image, bool alpha, const char* comment);
