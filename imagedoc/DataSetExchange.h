// The image window and the client's data sets: an image (computed, raw or as
// a Bayer mosaic, at 16 or 8 bits per channel) or a master written into a
// set, a set shown as the image, taken as the dark or flat, or giving the
// gradation curve; a set's image array as a bitmap. The client's services
// come in through DataSetClient.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "image/SetBitmap.h"  // DataSetImageArray, ArrayToDib24

class Arry;
class d2DSet;
class Dib;
class ImageDocument;
class ImageQuestions;
struct SubFieldRange;

// What the image window's data-set work asks of the client.
class DataSetClient {
public:
    virtual ~DataSetClient() = default;
    // The number of a set the user chooses (mode bit 0: new sets may be
    // named, bit 1: the overwrite box); -1 when cancelled or none could be made.
    virtual int32_t ChooseTargetSet(const char* prompt, int32_t proposal, uint32_t mode) = 0;
    // Set n, null when there is none.
    virtual d2DSet* Set(int32_t n) = 0;
    // Phase 0: set n is about to change; 1: it changed.
    virtual void NotifySetChange(int32_t n, int phase) = 0;
    virtual void ShowSet(int32_t n) = 0;
    virtual void SetSetName(int32_t n, const std::string& name) = 0;
    // The set's title and comment (for the shown set's name).
    virtual std::string SetTitle(int32_t n) = 0;
    virtual std::string SetComment(int32_t n) = 0;
};

// Bits of ExportToDataSet's flags.
enum DataSetExportFlags : uint32_t {
    kExport8Bit = 0x01,
    kExportComputed = 0x02,
    kExportDark = 0x04,
    kExportFlat = 0x08,
    kExportMosaic = 0x10,
};

// 0, 1, ..., n - 1 as doubles (the X and Y of an image set).
void IndexRamp(Arry& a, uint32_t n);
// Packed 0xBBGGRR values of the high bytes of B, G, R of every pixel of
// source (inside the section when given).
void PackRgb8(const Arry& source, const SubFieldRange* section, Arry& out);

class DataSetExchange {
public:
    DataSetExchange(ImageDocument& doc, DataSetClient& client, ImageQuestions& questions);

    // The title of the window that holds the view (gradation set names).
    std::string windowTitle;

    bool ExportToDataSet(uint32_t flags);
    // n < 0 asks for the set.
    bool ImportMasterFromSet(uint32_t flags, int32_t n);
    void ExportGradationToSet();
    void ImportGradationFromSet();
    // n < 0 asks; the set becomes the one shown (its array held by the
    // document, not a pointer into the set).
    bool ChooseDataSetToShow(int32_t n);
    // Shows set n again after it changed; false when it has no image array.
    bool ShowDataSet(int32_t n);
    // The shown set's title, or the file-name part of its comment; empty
    // when no set is shown.
    std::string ShownDataSetName();

private:
    int32_t DefaultSet() const;
    std::string ShownDataSetNameOf(int32_t n);

    ImageDocument& doc_;
    DataSetClient& client_;
    ImageQuestions& questions_;
};
