// The image-processing record of an xdf container (entry type 40): the
// 336-byte head and its sub-records in their fixed order. The reader fills a
// fresh ProcessingContent and checks every field, so a document takes over
// nothing from a damaged record.
#pragma once

#include "base/Arry.h"
#include "image/ImageViewParams.h"

#include <cstdint>
#include <memory>
#include <string>

class ImageList;
class xdfile;

struct ProcessingHead {
    static constexpr uint16_t kSize = 336;
    static constexpr uint16_t kAbsent = 0xFFFF;
    static constexpr int kAlignWords = 22;
    static constexpr int kDescriptionSize = 80;

    uint16_t size = kSize;
    // Ordinals among the container's records of the same type; kAbsent
    // marks a sub-record that does not follow.
    uint16_t imageOrd = kAbsent, darkOrd = kAbsent, listOrd = kAbsent, paramsOrd = kAbsent;
    uint16_t flatOrd = kAbsent, textOrd = kAbsent, chainOrd = kAbsent, badPixelOrd = kAbsent;
    uint16_t regionOrd = kAbsent;
    uint16_t zoom = 256;
    uint16_t viewFlags = 0;
    int32_t dataSetIndex = -1;
    int32_t section[6] = {0, -1, 1, 0, -1, 1}; // x start, count, step, y start, count, step
    char flatDescription[kDescriptionSize] = {};
    char darkDescription[kDescriptionSize] = {};
    uint16_t alignState[kAlignWords] = {};
    int32_t darkWeight = 0, flatWeight = 0, biasWeight = 0;
    uint16_t storageFlags = 0;
    uint8_t activeSection = 1; // stored number + 2
    uint32_t darkFlags = 0, flatFlags = 0, biasFlags = 0;
    int16_t templateMark = 0;  // template ordinal + 1, 0 without one

    static bool Present(uint16_t ordinal) { return ordinal != kAbsent; }
    void Encode(uint8_t* out) const;
    // Takes the first count stored bytes (count <= kSize); fields beyond them
    // keep absent ordinals and zero values. Descriptions end with a zero.
    void Decode(const uint8_t* in, uint32_t count);
};

// The compact form of the dark and flat flag bits 0-5 at head offset 264.
uint16_t PackStorageFlags(uint32_t dark, uint32_t flat);
void UnpackStorageFlags(uint16_t packed, uint32_t& dark, uint32_t& flat);

// Everything one record holds, as read.
struct ProcessingContent {
    ProcessingHead head;
    Arry image, dark, flat, badPixels, regions, distortionTemplate;
    bool imageFromStore = false;      // taken from a data-set record of the container
    bool storeImageUnread = false;    // that record is there, its arrays could not be read
    std::string description;
    bool descriptionGenerated = false;
    std::string darkFile, flatFile;
    // Bias file name, dark, flat and bias descriptions, bad-pixel file name
    // and description; present[i] false when the chain lacks text i.
    std::string chain[6];
    bool chainPresent[6] = {};
    std::unique_ptr<ImageList> list;
    ImageViewParams params;
    bool hasParams = false;
    int errorStage = 0;               // 0 read whole, else the step that failed
};

// The text of a damaged field of the record.
const char* ProcessingDamagedText();

// Reads the type-40 record of ordinal index (-1: at the cursor) into out,
// which must be fresh. With fromProject the record's data set is left to the
// project. Null or the first failure's text.
[[nodiscard]] const char* ReadProcessingContent(xdfile& file, int32_t index, bool fromProject,
                                                ProcessingContent& out);
// Reads only the image and the description of a record.
[[nodiscard]] const char* ReadProcessingImageOnly(xdfile& file, int32_t index, Arry& image,
                                                  std::string& description);
