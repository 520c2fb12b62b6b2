// What the command language asks of an image window, one typed operation
// each: the image built-ins call it directly. The image window's script
// controller implements it over the image document's operations; tests put a
// fake in its place. Found by window id through the client's WindowRegistry.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "base/ScriptInfoAnswer.h"
#include "data/DocumentWindowPort.h"
#include "script/CmdImageRecords.h"

class Arry;
class ImageDocument;
class QuelmoData;

// The window's view as a request sets it, each value as the language gives
// it: dataSet the data set + 1 to show (below 0: none), kind the data kind
// 0..2 (other: unchanged), bayer the Bayer bits (below 0: unchanged), fit
// 0 follow the image, 1 zoom to the window, 2 neither (other: unchanged),
// zoom the zoom in 1/256 steps shifted left by 8 (0: unchanged).
struct ImageViewChange {
    int32_t dataSet = 0;
    int32_t kind = -1;
    int32_t bayer = -1;
    int32_t fit = -1;
    int32_t zoom = 0;
};

// New image data (SETDATA): the array, or with value a fill value; flags and
// text as ScriptSetData takes them.
struct ImageDataChange {
    const Arry* array = nullptr;
    const double* value = nullptr;
    uint32_t flags = 0;
    const char* text = nullptr;
};

// SAVEIMG's three option numbers as the language gives them.
struct ImageSaveForm {
    int32_t values[3] = {0, 0, 0};
};

// DIM: the new image's width and height (truncated), the fill value (a
// pixel's bits in a double) and the extra bits (bit 0 no fill, bit 1 keep the
// picture until the next redraw).
struct NewImageForm {
    double width = 0;
    double height = 0;
    double fill = 0;
    double extra = 0;
};

// FINDSTARS's eight search values, in the language's order.
struct StarSearch {
    double values[kCmdFindStarsValues] = {0, 1000000, 1, 8, 2, 0, 2, 0};
};

// ADDSTARS: the colour bits, the FWHM factor and the star size.
struct StarPainting {
    double colours = 0;
    double factor = 1;
    double size = 2;
};

// The name and state of the window's image-processing file.
struct ProcessingFileName {
    std::string name;
    bool named = false;
};

class ImageWindowPort : public DocumentWindowPort {
public:
    ~ImageWindowPort() override = default;

    // The document operations, answered as this window answers them.
    std::string DocumentComment() final;
    int32_t SetDocumentComment(const std::string& text) final;
    int32_t OpenDocument(const DocumentOpenForm& form) final;
    int32_t OpenDocumentText(const std::string& path, const TextImportSettings* options) final;
    int32_t OpenDocumentImage(const DocumentImageForm& form) final;
    int32_t SaveDocument(const DocumentSaveForm& form) final;
    int32_t PasteDocument() final;
    int32_t DocumentFileName(std::string& name) final;
    int32_t SetDocumentFileName(const std::string& name) final;

    virtual std::string Description() const { return {}; }
    virtual void SetDescription(const std::string& text) {}
    // An information item of the image in force, a list entry or a master.
    virtual ScriptInfoAnswer Information(int32_t item, int32_t index) { return {}; }
    // Item 10: the sections, the marked area and the regions as numbers.
    virtual void RegionInfo(Arry& out) {}

    // OPEN on the window: an image-processing file (index the entry, 0-based).
    virtual bool OpenProcessing(const std::string& name, int32_t index) { return false; }
    // OPENIMG: a name (empty or with wildcards: the file dialog), a frame
    // (0-based, below 0 none) and flags (bit 0 add, bit 1 keep locally).
    virtual bool OpenImage(const std::string& name, int32_t frame, uint32_t flags) { return false; }
    // SAVE, or SAVEAS under a new name (empty: the name it has).
    virtual bool SaveProcessing(const std::string& newName) { return false; }
    // SAVEIMG: the save's answer.
    virtual int32_t SaveImage(const std::string& name, const ImageSaveForm& options) { return 0; }
    virtual ProcessingFileName ProcessingFile() const { return {}; }
    virtual void SetProcessingFile(const std::string& name) {}

    // COPY to the clipboard (options up to 100).
    virtual bool CopyToClipboard(uint32_t option) { return false; }
    // COPY into another window: this window takes source's state.
    virtual bool TakeStateFrom(ImageWindowPort& source) { return false; }
    virtual bool Paste() { return false; }
    // The document of the window, as another window copies it.
    virtual const ImageDocument& Document() const { throw std::logic_error("no document"); }

    // False when the data set asked for could not be shown (nothing else
    // changed then).
    virtual bool SetView(const ImageViewChange& change) { return false; }
    // Shows data set index; false when it cannot be.
    virtual bool ShowDataSet(int32_t index) { return false; }
    // The data set's 2-D array becomes the local image (other sets: nothing).
    virtual void TakeDataSetImage(const QuelmoData& set) {}
    virtual int32_t SetData(const ImageDataChange& change) { return 0; }
    virtual bool GetData(Arry& result, uint32_t flags, int32_t index) { return false; }
    virtual void NewImage(const NewImageForm& form) {}
    // The gradation curve x -> y; without curve (x or y null) it is off.
    virtual void SetGradation(const Arry* x, const Arry* y) {}

    virtual bool FindStars(Arry& table, const StarSearch& search) { return false; }
    virtual void AddStars(const Arry& table, const StarPainting& painting) {}
    virtual bool MatchStars(const CmdMatchStarsBlock& block) { return false; }
    virtual bool MapImage(const CmdMapImageBlock& block) { return false; }
    // SETRANGE: values for a section, regions for the region list.
    virtual void SetRange(const CmdSetRangeRecord& record, const CmdSetRangeValues* values, const Arry* regions) {}
};

// The answer of a call on the port of an image window, as WindowAnswer
// gives it: 0 when the window is gone or the call throws.
template <class Call>
int32_t ImageWindowAnswer(ImageWindowPort* port, Call call)
{
    return WindowAnswer(port, int32_t{0}, call);
}
