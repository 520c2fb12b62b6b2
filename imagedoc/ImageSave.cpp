// Saving a document's image as a use case (see ImageSave.h): the file
// choice, the write and the graphics save's preparation and reload.
#include "imagedoc/ImageSave.h"

#include "data/XFileData.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileType.h"
#include "image/ImageViewParams.h"
#include "imagedoc/BayerMosaic.h"
#include "imagedoc/ImageFileChoice.h"
#include "imagedoc/ImageQuestions.h"
#include "imagedoc/ImageReports.h"
#include "stack/ImageList.h"

namespace {

// Takes an image from the document to a file, either directly or as a graphics save.
// ChooseImageSaveFile yields a type code, WriteImageSave settles the options, and SaveImageAs
// computes the image if none is given and writes it. A graphics save first runs
// PrepareGraphicsSave, turns the result into a request with GraphicsSaveRequest, writes that, and
// may then call ShowSavedImage to put the file in place of the old image. The prepared result must
// stay alive until the write is over, because the request only points to its image.
constexpr const char* kComputeFailedText = "Fehler beim Berechnen des Bildes!";

} // namespace

int ChooseImageSaveFile(XFileData& files, const ImageSaveParams& params)
{
    if (params.withWeights) {
        files.SetFilter(kWeightsExportFilter);
        const int type = ChooseImageFileType(files, params.options.preset,
                                             "Bild mit Pixel-Gewichten als Alpha-Layer exportieren:",
                                             kWeightsExportExtensions, 4);
        static constexpr int kCodes[] = {0, ImageFileType::Png16, ImageFileType::Tiff16, ImageFileType::Fits,
                                         ImageFileType::Xdf};
        // The range test comes first: it keeps the index inside kCodes, whose entry 0 just fills
        // the place before type 1, and it spares a cancelled dialog the name confirmation.
        if (type < 1 || type > 4 || !ConfirmSaveName(files))
            return 0;
        return kCodes[type];
    }
    files.SetFilter(kImageSaveFilter);
    FileTypeChoice choice;
    choice.code = ChooseImageFileType(files, params.options.preset, "Bild speichern als ...", kImageSaveExtensions, 8);
    if (choice.code == 0)
        return 0;
    // A name without extension took the filter's own type, so the 8-bit
    // correction by the selected filter only changes a type named by its
    // extension.
    choice.byExtension = true;
    const int code = EightBitCorrection(choice, files.FilterIndex(), params.options.depth);
    return ConfirmSaveName(files) ? code : 0;
}

int SaveImageAs(ImageDocument& doc, int code, const std::string& path, const Arry* image,
                const ImageSaveOptions* options, const std::string& comment)
{
    const ImageSaveOptions o = options ? *options : ImageSaveOptions{};
    if (!image && doc.IsEmpty()) {
        doc.Questions().Error(kSaveNoImageDataText, "Fehler:");
        return 0;
    }
    // The low three bits of depth equal to 1 ask for 8 bits, which changes PNG and TIFF; other
    // type codes pass through unchanged.
    if ((o.depth & 7) == 1) {
        if (code == ImageFileType::Png16)
            code = ImageFileType::Png8;
        if (code == ImageFileType::Tiff16)
            code = ImageFileType::Tiff8;
    }
    const uint32_t flags = (o.flags & kImageSaveMosaic) ? 4u : 0u;
    const bool alpha = o.flags & kImageSaveAlpha;
    const bool grey = o.flags & kImageSaveGrey;
    Arry computed;
    // The options' mosaic flag matters just here: an image handed in is written with the pixels it
    // has. The computed array is a local that outlives the write below.
    if (!image) {
        if (!doc.ComputeImage(&computed, flags)) {
            doc.Questions().Error(path + " :\n\n" + kComputeFailedText, "Fehler:");
            return 0;
        }
        image = &computed;
    }
    const int quality = doc.View().jpegQuality;
    if (const char* error = WriteImageFile(code, path.c_str(), *image, alpha, quality, grey, comment.c_str())) {
        doc.Questions().Error(path + " :\n\n" + error, "Fehler:");
        return 0;
    }
    return SavedDepthResult(code);
}

int WriteImageSave(ImageDocument& doc, int code, const std::string& path, const ImageSaveParams& params)
{
    ImageSaveOptions o = params.options;
    if (params.withWeights) {
        // The weights go as alpha of a 16-bit file; the dialog's preset and
        // depth have done their part.
        o = ImageSaveOptions{};
        o.flags = kImageSaveAlpha;
    }
    // The quality travels through the document's view, where SaveImageAs reads it, and it stays
    // set there after the save.
    doc.View().jpegQuality = params.jpegQuality;
    return SaveImageAs(doc, code, path, params.image, &o, params.comment);
}

bool ShowsStretched(const ImageViewParams& view)
{
    // The comparisons are exact, so a gain of 1.001 already counts as stretched.
    return !view.IsLinear() || view.gain != 1.0 || view.gainFactorR != 1.0 || view.gainFactorG != 1.0;
}

bool HoldsImageData(int code)
{
    return code == ImageFileType::Fits || code == ImageFileType::Tiff16 || code == ImageFileType::Xdf;
}

// Callers must look at out.outcome before using the rest, since a failed run can leave text or an
// image behind. out.image may point at out.own, so a copy of the struct would still point into the
// struct it was copied from.
void PrepareGraphicsSave(ImageDocument& doc, const GraphicsSaveParams& params, GraphicsSaveImage& out)
{
    out.outcome = GraphicsSaveImage::Ready;
    out.image = nullptr;
    out.cut = false;
    out.pattern = -1;
    out.text.clear();
    doc.GetDescriptionText(out.text);
    if (params.rawData) {
        // This is the document's own array, not a copy; it has to stay unchanged until the file is
        // written.
        out.image = doc.GetImageArray();
        if (!out.image) {
            out.outcome = GraphicsSaveImage::NoImageData;
            return;
        }
        if (!params.wholeRaw && doc.Sections().HasActiveSubField() && doc.Sections().CutToSection(out.own, *out.image)) {
            out.image = &out.own;
            out.cut = true;
            AppendSectionText(doc, out.text, 0);
        }
    } else {
        // The computed image: its section and display settings.
        doc.AppendImageDescription(out.text, nullptr, 2 | 8);
        // The image stays null here, so SaveImageAs computes it when writing; cut just records
        // that a section is active.
        out.cut = doc.Sections().HasActiveSubField();
    }
    if (!params.bayer)
        return;
    // An image that is a mosaic already needs no encoding. Its pattern is read from bits 5 and 6
    // of the format, so 0x40 gives 2, and out.image stays as set above.
    if (doc.EffectiveFormat() & kFormatBayer) {
        out.pattern = (doc.View().ownParams.format >> 5) & 3;
        out.text += " - als Bayerbild\r\n";
        return;
    }
    if (!params.rawData) {
        if (!doc.ComputeImage(&out.own, 0)) {
            out.outcome = GraphicsSaveImage::ComputeFailed;
            return;
        }
        out.image = &out.own;
    } else if (out.image != &out.own) {
        // The document's own image stays untouched.
        out.own.Assign(*out.image, 0);
        out.image = &out.own;
    }
    const int chosen = doc.AskBayerPattern(-1, nullptr, static_cast<int32_t>(out.own.GetDimSize(1)));
    if (chosen < 0) {
        out.outcome = GraphicsSaveImage::Cancelled;
        return;
    }
    // The mosaic is made in out.own itself, which is why a copy had to be there first. The
    // returned code is kept for the reload, while the description names the pattern the user
    // chose.
    out.pattern = MakeBayerMosaic(out.own, chosen);
    if (out.pattern < 0) {
        out.outcome = GraphicsSaveImage::NotBayerSuitable;
        return;
    }
    out.text += std::string(" - Bayer-kodiert (") + BayerPatternName(chosen) + ").\r\n";
}

ImageSaveParams GraphicsSaveRequest(const GraphicsSaveParams& params, const GraphicsSaveImage& prepared)
{
    ImageSaveParams request;
    request.image = prepared.image;
    request.comment = prepared.text;
    // The Bayer choice wins over the weights. Its flag takes effect when the prepared image is
    // null and SaveImageAs has to compute the mosaic.
    if (params.bayer)
        request.options.flags = kImageSaveMosaic;
    else
        request.withWeights = params.weights;
    return request;
}

bool ShowSavedImage(ImageDocument& doc, const std::string& name, const GraphicsSaveParams& params,
                    const GraphicsSaveImage& prepared)
{
    if (params.rawData) {
        // Raw data of this kind lose dark and bias but keep their flat.
        if (doc.IsRawDataImage()) {
            doc.Masters().RemoveMaster(MasterKind::Dark);
            doc.Masters().RemoveMaster(MasterKind::Bias);
        }
    } else {
        // The computed image has the display settings and the masters worked in; left in force,
        // they would be applied a second time to the loaded file.
        doc.View().ownParams.Init();
        doc.Masters().RemoveMaster(MasterKind::Dark);
        doc.Masters().RemoveMaster(MasterKind::Bias);
        doc.Masters().RemoveMaster(MasterKind::Flat);
    }
    doc.Masters().RemoveMaster(MasterKind::BadPixel);
    // The written section starts at (0, 0) of the new image.
    if (prepared.cut)
        doc.Sections().ShiftToSection(doc.Sections().GetActiveSubField());
    // The list becomes the written file, its master.
    ImageList& list = doc.List();
    list.Clear();
    list.SetEntry(0, name);
    list.SetMaster(0);
    // The old description is saved and cleared before loading, then appended whether or not the
    // load succeeded, so it is not lost with a failed file.
    std::string previous;
    doc.GetDescriptionText(previous);
    doc.SetDescription("");
    const bool loaded = doc.LoadImageFile(name.c_str(), 0);
    if (loaded) {
        // Bits 4 to 6 are cleared before the pattern is put in at bit 5: pattern 2 sets 0x40
        // beside the Bayer flag. Without a pattern the flag is removed, or the new pixels would be
        // taken for a mosaic.
        if (prepared.pattern >= 0)
            doc.View().ownParams.format = static_cast<uint16_t>((doc.View().ownParams.format & ~0x70u) | kFormatBayer |
                                                         (unsigned(prepared.pattern) << 5));
        else
            doc.View().ownParams.format = static_cast<uint16_t>(doc.View().ownParams.format & ~kFormatBayer);
    }
    // The loaded file's default description comes first.
    doc.AppendToDescription(previous);
    return loaded;
}
