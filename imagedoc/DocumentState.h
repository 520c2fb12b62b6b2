// The state an image document keeps, grouped by what it serves: how the
// window views the image, where the image in force comes from (the shown
// list frame, an attached data set, the image-processing file the state
// belongs to) and the alignment's master stars and settings. The document
// owns one of each and copies them as a whole where it copies its state.
#pragma once

#include "align/MatchSettings.h"
#include "align/StarList.h"
#include "base/Arry.h"
#include "image/ImageViewParams.h"

#include <cstdint>
#include <string>

class ImageFileIter;

// How a file frame (the own image or the shown list frame) was read.
struct FileImageState {
    bool fromFile = false;      // the image was read from a file
    std::string name;
    int32_t frameIndex = 0;
    uint32_t formatCode = 0;    // the iterator's source format
    int32_t bits = 8;
    int32_t channels = 3;       // colour planes as read; negative: palette entries
    int32_t pattern = -1;       // BayerPattern, 0x100 when decoded; -1 not raw
    float multipliers[3] = {1.0f, 1.0f, 1.0f}; // red, green, blue as read
    uint32_t rawWidth = 0;      // frame size before cropping, 0 unknown
    uint32_t rawHeight = 0;
    int32_t crop[4] = {0, 0, 0, 0}; // margins read with: left, right, top, bottom

    // The facts of a frame the iterator has opened from the file name.
    void Take(const ImageFileIter& iter, const char* fileName, int32_t frame);
};

// How the window views the image.
struct DocumentView {
    DocumentView() = default;
    // currentParams points into a document's own block: never copied.
    DocumentView(const DocumentView&) = delete;
    DocumentView& operator=(const DocumentView&) = delete;

    ImageViewParams ownParams;
    // The own block, the list's while a list frame is shown, or the format
    // dialog's working copy.
    ImageViewParams* currentParams = &ownParams;
    int previewState = 0;   // 0 own, 1 working copy, 2 working copy with the image read again
    int redrawLevel = 0;    // 0 none, 1 recompute the display image, 2 also new data
    std::string title;
    uint16_t zoom = 256;    // 1/256
    uint16_t viewFlags = 0;
    double resizeFactor = 1.0;
    int jpegQuality = 85;

    // The window state a copy of the window takes over: zoom and view flags.
    void CopyWindowStateFrom(const DocumentView& other)
    {
        zoom = other.zoom;
        viewFlags = other.viewFlags;
    }
};

// Where the image in force comes from besides the own image.
struct ImageSources {
    bool listImageShown = false;    // listImage is the frame in force
    Arry listImage;
    int32_t shownListPos = -1;
    FileImageState listFrame;       // how the shown list frame was read
    int shownFormatCode = 0;        // image-list format code of the shown file frame
    double shownPreamp = 1.0;
    // Files read as the own image (LoadImageFile), for the tests of re-reads.
    int fileReads = 0;

    // The attached data set's last 2-D array (not owned), null when none.
    const Arry* dataSetImage = nullptr;
    // The shown set's image array, held by a handle sharing its buffer, so
    // a deleted set leaves nothing dangling (ImageDocumentDataSet.cpp).
    Arry dataSetArray;
    int32_t dataSetIndex = -1;      // -1 none, -(n + 2) a detached data set n
    std::string dataSetName;        // the shown data set's name

    // The attached data set of other (its index, array and name); the
    // shown set's handle stays this one's.
    void CopyDataSetFrom(const ImageSources& other)
    {
        dataSetIndex = other.dataSetIndex;
        dataSetImage = other.dataSetImage;
        dataSetName = other.dataSetName;
    }

    // Request bits of the master note: 1 capture the next master's
    // information text into masterNote, 2 keep the own format word then.
    uint32_t masterNoteRequest = 0;
    std::string masterNote;

    // The name of the image-processing file and whether the state is that
    // of the file (set by a successful load or save).
    std::string processingFile;
    bool processingFileNamed = false;
};

// The alignment's master stars, its settings and the manual alignment's.
struct AlignmentState {
    StarList masterStars;
    MatchSettings matchSettings;
    // The settings of the manual alignment and its tools (the word map is
    // ManualAlignSettings'); word 12 is the pixel resolution. The flag word
    // (11) carries bit 15 as the mark of the current version.
    uint16_t manualAlignState[22] = {44, 0xFFFF, 1, 1, 0, 0, 0, 3, 1, 2, 0, 0x817C, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    static constexpr int kPixelResolutionWord = 12;
};
