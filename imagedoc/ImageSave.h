// Saving an image document's image as a use case without a screen: what a
// save command or the save dialog's graphics choices ask for as parameter
// structs, the file and type chosen through a file-name object, the image
// and description a graphics save writes (raw data, a cut section, a Bayer
// mosaic), and the written file shown afterwards in place of the old image.
#pragma once

#include <cstdint>
#include <string>

#include "base/Arry.h"
#include "imagedoc/ImageDocument.h"

class XFileData;

// The error shown when an image cannot be saved because it holds no data a
// format can take.
inline constexpr const char* kSaveNoImageDataText = "Keine geeigneten Bilddaten vorhanden!";

// One image save.
struct ImageSaveParams {
    bool withWeights = false;    // a 16-bit file with the pixel weights as alpha
    ImageSaveOptions options;    // preset of the file dialog, depth, kImageSaveMosaic
    const Arry* image = nullptr; // null: the image computed from the document
    std::string comment;
    int jpegQuality = 85;
};

// Writes image, or for null the image computed with the options (Bayer
// flag kImageSaveMosaic computes a mosaic), as file type code; the writer's
// message is shown through doc's questions. 0 on failure, 1 an 8-bit file,
// 2 16 bits or more.
int SaveImageAs(ImageDocument& doc, int code, const std::string& path, const Arry* image,
                const ImageSaveOptions* options, const std::string& comment);

// Asks through files for the name and type of the file: the image-save list
// (with the 8-bit correction of the filter in force) or the weights list.
// The type code to write, 0 when cancelled or refused.
int ChooseImageSaveFile(XFileData& files, const ImageSaveParams& params);

// Writes the image as type code to path: 0 when it failed (the writer's
// message shown by the document), 1 an 8-bit file, 2 one of 16 bits or more.
int WriteImageSave(ImageDocument& doc, int code, const std::string& path, const ImageSaveParams& params);

// The save dialog's graphics choices.
struct GraphicsSaveParams {
    bool rawData = false;   // the image's own data, not the computed image
    bool wholeRaw = false;  // the whole raw data even with an active section
    bool bayer = false;     // as a Bayer image
    bool weights = false;   // with the pixel weights as alpha
    bool reload = false;    // the window shows the written file afterwards
};

// What a graphics save writes.
struct GraphicsSaveImage {
    enum Outcome { Ready, Cancelled, NoImageData, ComputeFailed, NotBayerSuitable };

    Outcome outcome = Ready;
    const Arry* image = nullptr;  // null: the computed image
    Arry own;                     // the cut or encoded copy image points to
    std::string text;             // the file's description
    bool cut = false;             // the active section was written
    int pattern = -1;             // the Bayer pattern written, -1 none
};

// Whether the display is stretched (levels, gains, gamma or a curve), so
// that the picture's values are not the image's data.
bool ShowsStretched(const ImageViewParams& view);
// Whether a file type holds data rather than a picture: FITS, 16-bit TIFF
// and the xdf container. A stretched image saved as graphics into one of
// them is proposed as its own data.
bool HoldsImageData(int code);

// The image and description of a graphics save; a Bayer encoding asks for
// its pattern through the document's questions. The document's own image
// is never changed.
void PrepareGraphicsSave(ImageDocument& doc, const GraphicsSaveParams& params, GraphicsSaveImage& out);

// The parameters of the save that writes a prepared graphics save.
ImageSaveParams GraphicsSaveRequest(const GraphicsSaveParams& params, const GraphicsSaveImage& prepared);

// After a graphics save to name: the masters that the written image already
// holds go, a cut section starts at the new image's origin, the list
// becomes the written file and the document loads it, its description
// before the old one. True when the file was loaded.
bool ShowSavedImage(ImageDocument& doc, const std::string& name, const GraphicsSaveParams& params,
                    const GraphicsSaveImage& prepared);
