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
#include "imagedoc/DistortionTemplate.h"
#include "imagedoc/DocumentState.h"
#include "imagedoc/ImageDisplay.h"
#include "imagedoc/ImageQuestions.h"
#include "imagedoc/ListBrowser.h"
#include "imagedoc/ImageSections.h"
#include "imagedoc/StarFunctions.h"
#include "stack/ImageListFile.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

class Arr2DIter;
class ClipboardPort;
class CorrIter;
class CorrIterCopy;
class DebayerIter;
class ImageDocumentObserver;
class ImageFileIter;
class ImageList;
class ImageListFrames;
struct ImageListEntry;
struct TRANS;
class ImageQuestions;
struct LiveVideoShown;
class StackJob;
class xdfile;

// What a caller asks of an image save: flags of kImageSave...; depth 1
// makes 16-bit PNG and TIFF their 8-bit twins.
enum : int32_t {
    kImageSaveMosaic = 0x01,  // a Bayer image: the computed image stays a mosaic
    kImageSaveAlpha = 0x10,   // the fourth pixel word as alpha
    kImageSaveGrey = 0x20,    // one grey channel
};
struct ImageSaveOptions {
    int32_t preset = 0;
    int32_t flags = 0;
    int32_t depth = 0;
    int32_t type = 0;
};

class ImageDocument : public AlignReceiver, private MasterHost {
    // First, since the masters hold references to them.
    ImageQuestions& questions_;
    ImageDocumentObserver* observer_;
    MasterImageState imageState_;
    DocumentView view_;
    MasterSet masters_;

public:
    explicit ImageDocument(ImageQuestions& questions, ImageDocumentObserver* observer = nullptr);
    ~ImageDocument() override;
    ImageDocument(const ImageDocument&) = delete;
    ImageDocument& operator=(const ImageDocument&) = delete;

    // The questions the document asks, for the use cases that act on it.
    ImageQuestions& Questions() { return questions_; }

    // --- The document's state, grouped by what it serves (DocumentState.h). ---
    DocumentView& View() { return view_; }
    const DocumentView& View() const { return view_; }
    ImageSources& Source() { return source_; }
    const ImageSources& Source() const { return source_; }
    AlignmentState& Alignment() { return alignment_; }
    const AlignmentState& Alignment() const { return alignment_; }
    ImageDisplay& Display() { return display_; }
    const ImageDisplay& Display() const { return display_; }
    ListBrowser& Browser() { return browser_; }
    const ListBrowser& Browser() const { return browser_; }

    // --- Features the document owns. ---
    // The distortion-correction template and its commands.
    DistortionTemplate& Distortion() { return distortion_; }
    const DistortionTemplate& Distortion() const { return distortion_; }
    // The star and map functions of the command language.
    StarFunctions& Stars() { return stars_; }


    // --- Image list and alignment (the list's own state arrives with it). ---
    // The list the document works on: its own one unless another is lent.
    ImageList& List() { return *list_; }
    const ImageList& List() const { return *list_; }
    // Lends list (kept alive by the lender while it is lent); null takes
    // the own list back.
    void LendList(ImageList* list);
    // Shows set n's image array as the image in force; name: the set's name.
    void ShowDataSetArray(int32_t n, const Arry& image, const std::string& name);
    // The box of an exception under "Fehler bei der Bilderzeugung:": its own
    // text, the memory text for a memory failure.
    void ReportImageError(std::exception_ptr error) const;

    // --- Masters (their files: MasterFiles). ---
    MasterSet& Masters() { return masters_; }
    const MasterSet& Masters() const { return masters_; }
    // The window's master file, decoding and crop commands (null until they
    // exist: their operations then fail or choose nothing), and its
    // adaptation to new crop margins (left, right, top, bottom; false when
    // cancelled) while the commands do not serve it.
    void ConnectMasters(MasterHost* commands, std::function<bool(int, int, int, int)> cropAdapter);
    MasterHost* MasterCommands() const { return masterCommands_; }

    // --- The own image. ---
    // Takes image as the own image (computed: a computed or pasted result,
    // format bit 0x100 follows its height); the file state is cleared.
    void SetLocalImage(Arry&& image, bool computed);
    void ClearImage();
    // Call after changing the list frame or the attached data set: the
    // masters then test against the new image in force.
    void UpdateImageState();
    const Arry& LocalImage() const { return localImage_; }
    // The local image for an edit in place, its buffer its own.
    Arry& LocalImageForEdit();
    // How the shown file frame was read: the list frame's or the own image's.
    const FileImageState& FileImage() const { return ListFrameShown() ? source_.listFrame : file_; }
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
    // The settings dialog's working copy becomes the parameters the window
    // renders with (preview state at least 1); null returns to the own
    // parameters, reading the image again after a preview that had read it
    // (state 2), and the state becomes 0. Both redraw.
    void SetPreviewParams(ImageViewParams* params);

    // --- The image in force. ---
    // The list frame shown, else the attached data set's array, else the
    // own image; null when there is none.
    const Arry* GetImageArray() const;
    // A copy (sixteenBit: as 16-bit colour pixels), cut to the active
    // section when asked; false without an image.
    bool CopyCurrentImage(Arry& target, bool sixteenBit, bool cutToSection) const;
    bool InitImageIter(Arr2DIter& cursor, bool inSection) const;
    bool InitFrameIter(Arr2DIter& cursor, const Arry* image, bool inSection) const;

    // --- State queries. ---
    bool HasFileImage() const;
    bool IsCameraRawImage() const;
    bool IsCameraRawFile() const;
    bool IsDeepFileImage() const;
    bool IsRawDataImage() const;
    bool IsRawSourceImage() const;
    // The shown file image's format kind (its code without the raw-dark
    // bit); 0 without a file image.
    uint32_t FileFormatKind() const;
    bool IsFormatFree() const;
    bool IsEmpty() const;
    bool HasImageList() const;
    bool IsImageListActive() const;
    // The window asked while files are added to the own list (null: none).
    void SetListFrames(ImageListFrames* frames);
    int GetShownFormatCode() const;
    // The data format word in force for the shown image: the view's format
    // with the file's own code where the image comes from a file.
    uint16_t EffectiveFormat() const;
    double GetPreamp() const;

    // --- Sections and the region list. ---
    ImageSections& Sections() { return sections_; }
    const ImageSections& Sections() const { return sections_; }

    // --- Bayer decoding (the pattern helpers: BayerPatterns.h). ---
    // Debayers a mosaic: -1 and 1 reduced by factor, 2..5 bilinear, VNG,
    // PPG, AHD, 1000 + n reduced by n; source and target may be the same.
    bool DecodeBayer(const Arry& source, Arry& target, int method, int factor, int hotPixels,
                      uint16_t format, bool useSection);

    // --- Saving images (the use case: ImageSave.h). ---
    // The command language's image request: options[1] 0x01 Bayer, 0x10
    // weights, 0x40 the raw data, 0x80 cut to the active section, bits 8-10
    // the file type (else taken from the name's extension); options[2] 0 the
    // image, 1 the dark, 2 the flat. The writer's result, 0 when nothing
    // was written; a written master records the file's name.
    int SaveImageRequest(const std::string& name, const int options[3]);

    // --- Bayer encoding. ---
    // Asks for the pattern (named from the top row; -1 presets the last
    // choice) and, with options, the check boxes; the choice is kept for the
    // next question. -1 when cancelled.
    int AskBayerPattern(int pattern, BayerEncodeOptions* options, int32_t height);

    // --- Description, title and information (ImageDescription.cpp). ---
    const std::string& CurrentDescription() const { return description_; }
    // The description, or the default one when it is empty.
    void GetDescriptionText(std::string& out) const;
    std::string GetSaveDescription() const;
    void SetDescription(const std::string& text) { description_ = text; }
    // Appends; an empty description becomes the default one first, and
    // " (b)" after a closing ")" merges into one parenthesis.
    void AppendToDescription(const std::string& text);
    // Mask 1 the description, 2 the section, 4 the calibration, 8 the
    // display settings; a separator adds it and a time stamp.
    void AppendImageDescription(std::string& text, const char* separator, int mask) const;
    // The window's caption for window number, zoom (1/256) and view flags;
    // live (when given) is the live picture the window shows.
    std::string BuildTitle(int number, int windowZoom, uint32_t windowFlags, const LiveVideoShown* live = nullptr) const;
    // The image-information report; copy keeps the whole description.
    // scale: the display scales of x and y, negative without an image.
    std::string BuildImageInfo(bool copy, const double scale[2], uint32_t windowFlags,
                               const LiveVideoShown* live = nullptr) const;

    // --- Results and the crop to a section (ImageDocumentResult.cpp). ---
    struct LocalEditState {
        uint16_t format = 0;    // the data format word in force at the start
        bool hadLocal = false;  // the local image was the image in force
    };
    // Makes the local image the one to edit, cut to the active section
    // (masters and sections following) when asked; false without an image.
    bool BeginLocalEdit(LocalEditState& state, bool cut);
    // Shows the edited local image; one made by the edit takes the format
    // word in force and deactivates the list.
    void EndLocalEdit(const LocalEditState& state, bool warn);
    // The image in force becomes the local image; whether one exists now.
    bool EnsureLocalImage();
    // The local image (a pasted or combined one) becomes the image in force
    // with the dark and flat switched off, and is shown.
    void UseImageLocally();
    // A result in this document or a new one (null when none could be
    // made); keep leaves the display settings, move shifts the sections
    // to the active section's origin.
    ImageDocument* ShowResult(Arry&& image, const std::string& description, bool newWindow, bool keep, bool move);
    ImageDocument* ShowResultWithText(Arry&& image, bool newWindow, const std::string& text, bool keep, bool move);
    // A new document with image as its local image, this one's description
    // given, file name, zoom, sections and regions, and params when given.
    ImageDocument* OpenArrayWindow(Arry&& image, const std::string& description, const ImageViewParams* params);
    // "&Ergebnisbild erzeugen" and "Auf &Ausschnitt reduzieren".
    bool ResultImage();
    bool CropToSection();

    // --- Image-processing records (entry type 40). ---
    // Appends one record of the whole state; forProject leaves out the
    // attached data set's image. Null or the first failure's text.
    [[nodiscard]] const char* WriteProcessing(xdfile& file, bool forProject);
    // Reads record index (-1: at the cursor); mode 0 a file or pasted record,
    // 1 from a project, 2 into a temporary document. The record is read
    // whole before anything is taken over: on failure the document is
    // unchanged. sourcePath locates master files named in the record.
    [[nodiscard]] const char* ReadProcessing(xdfile& file, int32_t index, int mode, const char* sourcePath);
    // Writes one record as a new image-processing file that replaces an
    // existing one only once whole. Null or the failure's text.
    [[nodiscard]] const char* SaveProcessingFile(const std::string& path);
    // Loads record index of the file (-2 or out of range with one record:
    // the last; with several, out of range asks through the questions).
    // Null on success, empty when cancelled, else the failure's text.
    [[nodiscard]] const char* OpenProcessingFile(const std::string& path, int32_t index);
    // After a record without image was loaded: shows the list's master, and
    // a description that the record stored as generated is emptied again;
    // the view parameters' format word stays the record's. False when the
    // master could not be shown.
    bool ShowLoadedMaster();
    std::string BuildDefaultDescription() const;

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

    // --- Display. ---
    void Redraw(bool newData);
    void MarkModified() override;

    // --- The computed image (ImageDocumentCompute.cpp). ---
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

    // --- The image in force chosen: list, master, local image (ImageDocumentSelect.cpp). ---
    // Kinds of ListChanged.
    enum SourceChange { SourceLocal = 0, SourceNewList = 1, SourceMasterSwitched = 2, SourceDataSet = 3 };
    // The bookkeeping after each change of source; kind as SourceChange.
    void ListChanged(int kind);
    void SetListMaster(int32_t p);
    void RequestMasterNote(bool takeFormat);
    // Warns when a list with entries is switched off; false when it was not active.
    bool DeactivateList();
    // "Liste verwenden": toggles the active flag of a list that is active or
    // has entries; false when nothing changed.
    bool ToggleListActive();
    // The list from master 0 again, shown; and the list switched on (shown
    // only when there is no image).
    bool UseListAgain();
    void ActivateList();
    bool ShowMasterImage(bool rawDark);
    bool ShowListEntry(int32_t p, int kind, bool rawDark);
    // Makes entry p the master after the user agreed to lose alignment data;
    // the sections follow the new reference. ChooseMaster asks first when
    // the list has no master yet.
    bool MakeEntryMaster(int32_t p);
    bool ChooseMaster(int32_t p);
    // The size of the image in force; false when unknown.
    bool GetImageSize(int32_t& width, int32_t& height) const;
    // -1 cancel, 1 keep the list or local image, 0 replace them.
    int AskKeepImages();
    // Reads list record ordinal of file into the list; null, "" cancelled, or the error.
    [[nodiscard]] const char* LoadImageListRecord(xdfile& file, int32_t ordinal);
    // The alignment record of the last master change and the image size
    // before it (0 when unknown), which the sections follow.
    void MoveSectionsWithTransform(const ImageListEntry& record, const int32_t* size);

    // --- List images and browsing (ImageDocumentListImage.cpp). ---
    // Opens list entry frames with the window's parameters, the raw dark
    // (rawDark: whenever asked for, else only for camera RAW files) and the
    // bad-pixel map; failures are reported with the file's name.
    bool OpenListEntryFrame(ImageFileIter& iter, ImageListEntry& entry, const std::string& name, int kind,
                            bool rawDark);
    bool LoadListImage(int32_t p, int kind, bool rawDark);
    bool ReloadListImage(bool keepFormat);
    // Flags of ShowListImage.
    enum : uint32_t {
        ShowResetSection = 0x01, ShowFollowImage = 0x02, ShowShiftSection = 0x04, ShowWithoutSection = 0x08,
        ShowAlways = 0x10, ShowByPosition = 0x20, ShowOnlyReload = 0x40,
    };
    bool ShowListImage(int32_t n, uint32_t flags);
    bool PreviewListEntry(int32_t p, bool shiftSection);
    bool ShowSourceImage();
    bool EndListImage();

    // --- Copying a window's state (ImageDocumentCopy.cpp). ---
    // The whole state of source; false (with a message) when memory fails.
    bool CopyStateFrom(const ImageDocument& source);
    // A new window's document with this one's whole state; null when no
    // window could be made or the copy failed.
    ImageDocument* OpenCopyDocument();

private:
    // The features that work on the document's own state.
    friend class DistortionTemplate;
    friend class ImageSections;
    friend class ListFileImport;
    friend class MasterFiles;
    friend class StarFunctions;

    // MasterHost: what the masters ask of the document.
    void RefreshImage(bool reload) override;
    bool ScaleImage(const Arry& source, double factor, Arry& out) override;
    bool DecodeBayerDark(int method) override;
    bool SaveMaster(int kind) override;
    bool LoadMasterFile(int kind) override;
    bool AdaptToCropChange(int left, int right, int top, int bottom) override;
    std::string ChooseMasterFile(const std::string& title, const std::string& preset) override;

    // Opening with the answers to a reader's warning.
    // Opens the frame as it is set up; a reader's question and failures
    // follow. With reportName, messages name the file ("%s :\n\n%s").
    bool OpenFrame(ImageFileIter& iter, const char* name, int32_t frameIndex, bool asArray, int kind,
                   const char* reportName);
    bool OpenAfterWarning(ImageFileIter& iter, const char* name, int32_t frameIndex, bool asArray, int kind,
                          const char* reportName);
    bool OpenWithChosenOffset(ImageFileIter& iter, const char* name, int32_t frameIndex, bool asArray, int kind,
                              const char* reportName);
    void ReportOpenFailure(const char* reportName, const char* text) const;
    void ReportError(const char* text) const;
    bool ListFrameShown() const { return source_.listImageShown && !source_.listImage.IsEmpty(); }
    void PrepareBayerFlat();
    // The local image becomes the image in force.
    void ShowLocalImage();

    Arry localImage_;
    FileImageState file_;
    std::string description_;
    // The description a loaded record stored as generated (empty when it
    // was the user's): written again as generated while it is unchanged.
    std::string generatedDescription_;
    int bayerPattern_ = 2;          // RG/GB
    std::unique_ptr<ImageList> ownList_;
    ImageList* list_;               // the own list or a lent one, never null
    BayerEncodeOptions bayerOptions_;
    ImageSources source_;
    AlignmentState alignment_;
    ImageDisplay display_;
    ListBrowser browser_;
    MasterHost* masterCommands_ = nullptr;
    std::function<bool(int, int, int, int)> cropAdapter_;
    ImageSections sections_;
    DistortionTemplate distortion_;
    StarFunctions stars_;
};
