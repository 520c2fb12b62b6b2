// The image window's state and logic without a screen: the image in force
// (own, list frame or attached data set), its view parameters, the masters,
// sections, description and star lists, and the operations that open, read,
// copy, cut and correct images. The window shows it and forwards commands.
#pragma once

#include "align/MatchSettings.h"
#include "align/StarList.h"
#include "base/Arry.h"
#include "base/ArryDim.h"
#include "calib/MasterHost.h"
#include "calib/MasterSet.h"
#include "image/ImageViewParams.h"
#include "imagedoc/AlignJob.h"
#include "imagedoc/ImageDisplay.h"

#include <cstdint>
#include <string>

class Arr2DIter;
class CorrIter;
class CorrIterCopy;
class DebayerIter;
class ImageDocumentObserver;
class ImageFileIter;
class ImageList;
class ImageQuestions;
class StackJob;

// How a file frame (the own image or the shown list frame) was read.
struct FileImageState {
    bool fromFile = false;      // the image was read from a file
    std::string name;
    int32_t frameIndex = 0;
    uint32_t formatCode = 0;    // the iterator's source format
    int32_t bits = 8;
    int32_t pattern = -1;       // BayerPattern, 0x100 when decoded; -1 not raw
    float multipliers[3] = {1.0f, 1.0f, 1.0f}; // red, green, blue as read
    uint32_t rawWidth = 0;      // frame size before cropping, 0 unknown
    uint32_t rawHeight = 0;
    int32_t crop[4] = {0, 0, 0, 0}; // margins read with: left, right, top, bottom

    // The facts of a frame the iterator has opened from the file name.
    void Take(const ImageFileIter& iter, const char* fileName, int32_t frame);
};

class ImageDocument : public AlignReceiver, private MasterHost {
    // First, since the masters hold references to them.
    ImageQuestions& questions_;
    ImageDocumentObserver* observer_;
    MasterImageState imageState_;

public:
    explicit ImageDocument(ImageQuestions& questions, ImageDocumentObserver* observer = nullptr);
    ~ImageDocument() override;
    ImageDocument(const ImageDocument&) = delete;
    ImageDocument& operator=(const ImageDocument&) = delete;

    // --- Parameters and display state. ---
    ImageViewParams ownParams;
    // The own block, the list's while a list frame is shown, or the format
    // dialog's working copy.
    ImageViewParams* currentParams = &ownParams;
    int previewState = 0;   // 0 own, 1 working copy, 2 working copy with the image read again
    int redrawLevel = 0;    // 0 none, 1 recompute the display image, 2 also new data
    std::string title;

    // --- Image list and alignment (the list's own state arrives with it). ---
    ImageList* imageList = nullptr; // not owned yet
    int32_t listEntryCount = 0;
    bool listActive = false;
    bool listImageShown = false;    // listImage is the frame in force
    Arry listImage;
    int32_t shownListPos = -1;
    FileImageState listFrame;       // how the shown list frame was read
    int shownFormatCode = 0;        // image-list format code of the shown file frame
    double shownPreamp = 1.0;
    StarList masterStars;
    MatchSettings matchSettings;
    Arry distortionTemplate;        // 2 rows, empty when none
    double resizeFactor = 1.0;

    // The attached data set's last 2-D array (not owned), null when none.
    const Arry* dataSetImage = nullptr;

    // --- Masters. ---
    MasterSet masters;
    // The master file, decoding and crop commands; null until they exist
    // (their operations then fail or choose nothing).
    MasterHost* masterCommands = nullptr;

    // --- The own image. ---
    // Takes image as the own image (computed: a computed or pasted result,
    // format bit 0x100 follows its height); the file state is cleared.
    void SetLocalImage(Arry&& image, bool computed);
    void ClearImage();
    // Call after changing the list frame or the attached data set: the
    // masters then test against the new image in force.
    void UpdateImageState();
    const Arry& LocalImage() const { return localImage_; }
    // How the shown file frame was read: the list frame's or the own image's.
    const FileImageState& FileImage() const { return ListFrameShown() ? listFrame : file_; }
    uint32_t RawWidth() const { return FileImage().rawWidth; }
    uint32_t RawHeight() const { return FileImage().rawHeight; }
    // Margins the current image was read with: left, right, top, bottom.
    void GetCropMargins(int32_t out[4]) const;
    void ClearCrop();

    // --- Files. ---
    // Opens a frame into iter with the current parameters, the raw dark and
    // the bad-pixel map; a reader's warning asks what to do; failures are
    // reported. asArray gives a packed-pixel array.
    bool OpenImageFile(ImageFileIter& iter, const char* name, int32_t frameIndex, bool asArray);
    // The opened frame into array; failures are reported.
    bool ReadImageInto(ImageFileIter& iter, Arry& array, const char* name);
    // Opens and reads a file frame as the own image.
    bool LoadImageFile(const char* name, int32_t frameIndex);
    // Reads the file image again with the current parameters.
    bool ReloadImage();

    // --- The image in force. ---
    // The list frame shown, else the attached data set's array, else the
    // own image; null when there is none.
    const Arry* GetImageArray() const;
    // A copy (sixteenBit: as 16-bit colour pixels), cut to the active
    // section when asked; false without an image.
    bool CopyCurrentImage(Arry& target, bool sixteenBit, bool cutToSection) const;
    // A copy of array cut to the active section; false when no section
    // restricts the image.
    bool CutToSection(Arry& out, const Arry& array) const;
    bool InitImageIter(Arr2DIter& cursor, bool inSection) const;
    bool InitFrameIter(Arr2DIter& cursor, const Arry* image, bool inSection) const;

    // --- State queries. ---
    bool HasFileImage() const;
    bool IsCameraRawImage() const;
    bool IsCameraRawFile() const;
    bool IsDeepFileImage() const;
    bool IsRawDataImage() const;
    bool IsRawSourceImage() const;
    bool IsFormatFree() const;
    bool IsEmpty() const;
    bool HasImageList() const;
    bool IsImageListActive() const;
    int GetShownFormatCode() const;
    double GetPreamp() const;

    // --- Sections: 0 and 1 of the list, 2 the view's. ---
    void SetSection(int n, const SubFieldRange* ranges);
    const SubFieldRange* GetSection(int n) const;
    void SetActiveSection(int n);
    // The active section when it restricts the current image, else null.
    const SubFieldRange* GetActiveSubField() const;
    bool IsSubField() const;
    bool HasActiveSubField() const { return GetActiveSubField() != nullptr; }
    // The active section for a master section, when asked and there is an image.
    const SubFieldRange* GetMasterSection(bool useSection) const;

    // --- Bayer phases. ---
    // Toggles the row phase of iter when rows (one less with format bit
    // 0x100 of the own parameters) is odd; whether it toggled.
    bool ShiftBayerPhase(DebayerIter& iter, int32_t rows) const;
    int DisplayIndexToPattern(int index) const;
    int PatternDisplayIndex(uint16_t format) const;
    // Debayers a mosaic: -1 and 1 reduced by factor, 2..5 bilinear, VNG,
    // PPG, AHD, 1000 + n reduced by n; source and target may be the same.
    bool DebayerArray(const Arry& source, Arry& target, int method, int factor, int hotPixels,
                      uint16_t format, bool useSection);
    void AppendDebayerText(std::string& text, int method, int factor, int hotPixels, uint16_t format,
                           int32_t height) const;

    // --- Description. ---
    const std::string& CurrentDescription() const { return description_; }
    void GetDescriptionText(std::string& out) const { out = description_; }
    void SetDescription(const std::string& text) { description_ = text; }

    // --- Correction by the masters. ---
    void BuildFlatTable();
    // Prepares the dark (kind 0) or flat (1) for it; negative > 0 allows
    // negative sums, 0 not, < 0 as the parameters say.
    void SetCorrFrame(int kind, CorrIter& it, bool inSection, int negative);
    // For batch jobs: whole masters, copied.
    void SetupCorrIter(CorrIterCopy& it, int negative);
    // For the displayed image; true when anything is applied.
    bool SetupDisplayCorrIter(CorrIter& it, bool inSection, int negative);

    // --- Alignment of list frames by a running alignment job. ---
    // Aligns the frame the job has opened and stores the result into the
    // frame's entry of the list: AlignGoOn, or AlignStop when the user stops.
    int AlignFrame(AlignJob& job) override;
    // The master entry's star values from the job's master entry.
    void TakeMasterStars(const ImageListEntry& master, const std::string& name) override;
    // Hands the run's log to the observer, which shows it.
    void ShowAlignResult(const std::string& text) override;
    // A frame a stack aligned on the fly: its alignment goes into the own
    // entry unless that one is rated or aligned already.
    void TakeAlignedEntry(const ImageListEntry& aligned, const std::string& name);

    // --- Stack results. ---
    // Appends the description of the stack the job built (this document
    // shows its result): source, frame count, scale, time, gain, the job's
    // own description, level correction and selection, then the own one.
    void AppendStackText(std::string& text, StackJob& job) const;

    // --- Display. ---
    void Redraw(bool newData);
    void MarkModified() override;

    // --- The computed image (ImageDocumentCompute.cpp). ---
    ImageDisplay display;
    // Into target (packed 16-bit colour pixels), or into the display DIB
    // for a null target; failures are reported.
    bool ComputeImage(Arry* target, uint32_t flags);
    // A full recomputation drops the star-fringe map first; the display DIB
    // is freed when the computation fails.
    bool UpdateImage();
    // Replaces the display DIB; a null dib keeps the current one.
    void SetViewDib(std::unique_ptr<Dib> dib);
    void FreeViewDib();
    // The display image as corrected by the artefact multipliers of
    // factors, or the plain display image for null.
    bool ShowArtefactPreview(ArtefactFactorSource* factors);

private:
    // MasterHost: what the masters ask of the document.
    void RefreshImage(bool reload) override;
    bool ScaleImage(const Arry& source, double factor, Arry& out) override;
    bool DecodeBayerDark(int method) override;
    bool SaveMaster(int kind) override;
    bool LoadMasterFile(int kind) override;
    bool AdaptToCropChange(int left, int right, int top, int bottom) override;
    std::string ChooseMasterFile(const std::string& title, const std::string& preset) override;

    // Opening with the answers to a reader's warning.
    bool OpenAfterWarning(ImageFileIter& iter, const char* name, int32_t frameIndex, bool asArray);
    void ReportError(const char* text) const;
    bool ListFrameShown() const { return listImageShown && !listImage.IsEmpty(); }
    void PrepareBayerFlat();

    Arry localImage_;
    FileImageState file_;
    std::string description_;
    SubFieldRange sections_[3][2];
    bool sectionSet_[3] = {false, false, false};
    int activeSection_ = -1;
};
