// The image window's client: shows the display image of its ImageDocument at
// any zoom with scroll bars, follows or fills the window as its view flags
// say, answers the document's questions with message boxes and routes its
// commands through its own command table.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageDocumentObserver.h"
#include "imagedoc/ImageDrop.h"
#include "imagedoc/StackJob.h"
#include "imagewin/BmpViewSettings.h"
#include "imagewin/WindowControllers.h"
#include "imagewin/ImageWindowRules.h"
#include "imagewin/PromptQuestions.h"
#include "imagewin/WindowListFrames.h"
#include "shell/CommandTable.h"

class AlignJob;
class BitmapFrame;
class DroppedFiles;
class QPainter;
struct SubFieldRange;
class Dib;
class ImageList;
class StackJob;
class StackRun;
class StackWindowEnds;
struct StarDetectSettings;

// Bits of BitmapView::ViewFlags.
enum : uint32_t {
    VIEW_ZOOM_TO_WINDOW = 0x01,
    VIEW_FOLLOW_IMAGE = 0x02,
    VIEW_SECTIONS_HIDDEN = 0x04,
    VIEW_SIZE_PENDING = 0x08,
    VIEW_TEMP_ZOOM = 0x10,
    VIEW_RESTORE_FOLLOW = 0x20,
    VIEW_REGIONS_HIDDEN = 0x40,
};

// A 24-bit (or 8-bit palette) display DIB as a top-down image for painting;
// a null image for a DIB of another depth.
QImage DibToImage(const Dib& dib);
// The same without a copy: an image over the DIB's own rows, which run
// bottom-up (row 0 of the image is the picture's bottom row). Valid while
// the DIB lives unchanged in size.
QImage DibRowsImage(const Dib& dib);


class BitmapView : public QAbstractScrollArea, public PWindow, private ImageDocumentObserver {
public:
    BitmapView(QWidget* client, int32_t dataSetIndex, const std::string& fileName);
    ~BitmapView() override;

    // The state the enabling rules read.
    ItemState RuleState() const;
    // Applies a rule to an item (arg: see ApplyRule).
    void ApplyItemRule(ItemRule rule, CommandEnabler& ce, int arg = 0) const;
    // Whether the data kind of the image in force may be changed: with an
    // active list only for a camera RAW frame, else unless a computed
    // result image is shown.
    bool CanChangeDataKind() const;

    // A new image window of the client that made this one; null on failure.
    BitmapFrame* NewImageWindow(int32_t dataSet, const char* fileName, bool hidden);

    // Opens the file given at construction, or shows the data set; level 3.
    void SetupWindow();
    // Loads an image file as the image in force; it goes to the top of the
    // image windows' recent files. False when it cannot be read.
    bool OpenImage(const std::string& name);
    // UM_OPENRECENT: code = (command - 15900) + 256 * recent list.
    intptr_t OnOpenRecent(uintptr_t code);
    // The data kind of the image in force guessed from its values into the
    // own format word; false without an image or a guess.
    bool DetectImageFormat();
    bool CanClose();
    // Asks question when the frame is modified: Yes saves, No closes, Cancel keeps.
    bool AskSave(const char* question);
    void SaveSettings(uint32_t what);

    ImageDocument& Document() { return doc_; }

    // Loads a dark, flat or bias from a file the user chooses.
    bool LoadMasterCmd(int kind);
    // Saves a master under a name the user confirms; false when not saved.
    bool SaveMasterCmd(int kind);
    // Debayers a raw master dark: -1 reduced by a factor asked for, 1 by 2,
    // 1000 + n by n, other methods interpolated at full size.
    bool DecodeBayerDark(int method);
    // The window's own image list: a copy of list, which the document uses.
    void TakeImageList(const ImageList& list);
    ImageList* OwnList() { return &doc_.List(); }
    // The box of a command whose handler threw (called by the command table):
    // a stack or a conversion says it was aborted, the region paste names the
    // paste, a master build and the rest give the error's own text.
    void ReportCommandFailure(int id, std::exception_ptr error);
    BitmapFrame* Frame() const { return frame_; }
    QWidget* Client() const { return client_; }
    void SetFrame(BitmapFrame* frame) { frame_ = frame; }
    BmpViewSettings& Settings() { return settings_; }

    int Zoom() const { return zoom_; }
    uint32_t ViewFlags() const { return viewFlags_; }
    // Toggles a view flag (VIEW_...) and repaints.
    void ToggleViewFlag(uint32_t flag);
    int RecomputeLevel() const { return recomputeLevel_; }
    // The display image as the view paints it: over the display DIB's rows,
    // bottom-up.
    const QImage& Shown() const { return shown_; }
    // The scroll origin in zoomed pixels.
    QPoint ScrollOrigin() const;
    // The display scale, scroll origin and painted extent of the last paint.
    PaintGeometry Geometry() const;
    // The mouse, its tools and the pixel information (BitmapViewMouse.cpp).
    MouseController& Mouse() { return controllers_.mouse; }
    // Live video and the long exposure.
    CaptureController& Capture() { return controllers_.capture; }

    bool StepZoom(int step);
    void ApplyZoom(int z);
    void Redraw(bool full);
    void UpdateTitle();

    // Shows a key menu or the context menu (kContextMenu ...): position < 0
    // the whole menu, else its popup at that position, at the view's point
    // (100, 100) or at pos when given.
    void ShowPopupMenu(int menuId, int position, const QPoint* pos = nullptr);
    // The popup menu shown last while it is open, else null.
    QMenu* OpenPopup() const { return popup_ && popup_->isVisible() ? popup_.data() : nullptr; }
    // Sends the command of a key through the frame when it is enabled;
    // false when the keyboard table has no command for the key.
    bool KeyCommand(int key, Qt::KeyboardModifiers modifiers, const QString& text);

    // --- Choosing images (BitmapViewSelect.cpp). ---
    // Opens one file (the open dialog asks for an empty path): -1 failed or
    // cancelled, 0 taken as image file, 1 read as image processing or list.
    int OpenImagePath(const std::string& path);
    // The files chosen in directory (empty: the last one) replace the list,
    // which is switched on; no image is loaded. The number of entries, 0
    // when cancelled or refused.
    int SelectImages(const std::string& directory);
    // Asks to save a modified processing before a list of several entries
    // is replaced; false to keep it.
    bool AskSaveBeforeListChange();
    // Files dropped with the keys held when they arrived.
    bool HandleDrop(const DropRequest& drop);

    // --- New windows from this one (BitmapViewNewWindows.cpp). ---
    // An empty window set up from this one; null (after the error box) when
    // none could be made.
    BitmapView* OpenImageWindow(const char* description, const ImageViewParams* params, bool hidden);
    BitmapView* OpenArrayWindow(Arry&& image, const char* description, const ImageViewParams* params);
    BitmapView* OpenHiddenResultWindow(Arry&& image, const char* description, const ImageViewParams& params);
    BitmapView* OpenCopyWindow(const char* description);
    // A computed image becomes the local image; 0x2001.
    int SetLocalFromStack(Arry&& image);

    // --- Stacking (BitmapViewStack.cpp). ---
    // Takes the job over (this window shows its result and stays hidden until
    // the stack is done), sets up the clipping and the master, and starts
    // the stack dialog. source is the window that issued the stack.
    void StartStackJob(std::unique_ptr<StackJob> job, BitmapView* source);
    // The stack's list becomes this window's: the stacked frames marked,
    // the list inactive with its master kept but not in force.
    void AdoptStackList(StackJob& job);
    StackJob* RunningJob() const { return running_.job.get(); }
    // The image window the user chooses (this one only when allowed); null
    // when cancelled.
    BitmapView* ChooseImageWindow(const std::string& caption, bool allowThis);
    // The finished stack: the window takes the image, its text and the
    // job's list, is marked modified and shown.
    void TakeStackResult(const std::string& text, Arry&& image);
    // The stack is given up: the job goes and the window closes unasked.
    void DiscardStack();

    // --- Alignment (BitmapViewAlign.cpp). ---
    AlignController& Aligner() { return controllers_.aligner; }
    // The peak tool's release action and the artefact settings.
    PeakArtefactController& Peaks() { return controllers_.peaks; }
    // UM_ALIGNIMAGE of the stack dialogs: 17 go on, 0 nothing to do.
    intptr_t EvAlignImage(int code, intptr_t data);
    // UM_ALIGNRESULT: 1.
    intptr_t EvAlignResult(int code, intptr_t data);

    // UM_HISTOREGISTER registers the open settings dialog (null: closed);
    // UM_STACKPASSDONE goes to OnStackPassDone, UM_OPENRECENT to OnOpenRecent.
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;
    // Timers 1 to 3 are the live video's.
    void HandleTimer(int id) override;
    static std::vector<CommandRange> CommandRanges();
    // Whether the view's own table has a row for the command.
    static bool HasCommand(int id);
    static bool HandlesOwnCommand(int id);

    // The image saves, their file-name object and the pixel-weights flag.
    SaveController& Saver() { return controllers_.saver; }
    // The image-processing files and the path change of the list's files.
    ProcessingController& Processing() { return controllers_.processing; }
    ListController& ListCommands() { return controllers_.list; }
    void MarkFrameModified();
    // The window's port for the command language.
    ScriptController& Scripting() { return controllers_.scripting; }
    // Tells the open settings dialog that the view settings changed.
    void TellSettingsDialog();

protected:
    // Keys of the keyboard table win over the main window's shortcuts.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The script operations set the fit mode as the view's own commands do.
    friend class ScriptController;

    void RedrawRequested(int level) override;
    void TitleChanged() override { UpdateTitle(); }
    void FrameModified() override;
    void MarksChanged() override;
    ImageDocument* CreateResultDocument() override;

    // Sections and regions on screen (BitmapViewSections.cpp).
    void DisplayScale(double scale[2]) const;
    void PaintMark(QPainter& p, const SubFieldRange* s, int number);
    void PaintMarks(QPainter& p);

    void RecomputeDisplay();
    void UpdateScroller();
    QSize ZoomedSize() const;
    // Draws the source rectangle (picture coordinates, top-down) of the
    // bottom-up display image into target.
    void DrawShown(QPainter& p, const QRect& target, const QRect& source) const;

    // Handlers and enablers of the command table.
    void CmZoomStep(int id, int code, QObject* sender);
    void CmNormalSize(int id, int code, QObject* sender);
    // Esc ends a drag or a mouse tool, else shows the image at normal size.
    void CmEscape(int id, int code, QObject* sender);
    void CmFitToFrame(int id, int code, QObject* sender);
    void CmViewFlag(int id, int code, QObject* sender);
    void CeViewFlag(CommandEnabler& ce);
    void CmScroll(int id, int code, QObject* sender);
    void CmColourChannel(int id, int code, QObject* sender);
    void CeColourChannel(CommandEnabler& ce);
    // The master files (BitmapViewMasterMenus.cpp; the master menu: MasterMenuController).
    std::string ChooseMasterFile(int kind);
    void CmSelectImages(int id, int code, QObject* sender);
    void CmAddImages(int id, int code, QObject* sender);
    void CmUseList(int id, int code, QObject* sender);
    void CmEditImageList(int id, int code, QObject* sender);
    void CmListExport(int id, int code, QObject* sender);
    void CmListImport(int id, int code, QObject* sender);
    // An enabler that applies one rule of the window's table.
    template <ItemRule rule>
    void CeRule(CommandEnabler& ce)
    {
        ApplyItemRule(rule, ce);
    }
    std::vector<std::string> ChooseImageFiles(const char* title);
    void OpenSettingsAfterFirstImage();
    // "&Einstellungen: Format + Vorschau": the settings dialog on a working
    // copy of the own parameters (BitmapViewFormatSettings.cpp).
    void CmFormatSettings(int id, int code, QObject* sender);
    void CmEditDescription(int id, int code, QObject* sender);
    void CmImageInfo(int id, int code, QObject* sender);
    void CmResultImage(int id, int code, QObject* sender);
    void CeResultImage(CommandEnabler& ce);
    void CmCropToSection(int id, int code, QObject* sender);
    void CeCropToSection(CommandEnabler& ce);
    void CmKeyMenu(int id, int code, QObject* sender);
    void CmDataFormat(int id, int code, QObject* sender);
    void CeDataFormat(CommandEnabler& ce);
    void CmConvertImages(int id, int code, QObject* sender);
    void ConvertImages();

    // UM_STACKPASSDONE: 0 takes the Mix values of the list in lParam; -5 a
    // pass ended, -6 a pass was skipped (17 another pass, 16 discard, 0
    // finish); 1 finishes the stack (1 when done), another code discards it.
    intptr_t OnStackPassDone(intptr_t what, intptr_t lParam);
    // The external start mean of a deviation-clipped stack, from a window
    // the user chooses; false when none was chosen.
    bool TakeExternalMean(StackJob& job);
    static const CommandRow<BitmapView> kCommands[];
    static const CommandTable<BitmapView> kCommandTable;

    QWidget* client_;
    BitmapFrame* frame_ = nullptr;
    PromptQuestions questions_;
    WindowListFrames listFrames_;   // outlives the document's list that points to it
    ImageDocument doc_;
    WindowControllers controllers_{*this};  // the features' commands and dialogs
    BmpViewSettings settings_;
    int32_t dataSetIndex_;
    std::string pendingFile_;   // the file to open at set-up
    int zoom_ = 256;
    uint32_t viewFlags_ = 0x0A;
    int recomputeLevel_ = 0;
    bool sizing_ = false;       // the view resizes its frame
    QImage shown_;
    std::string masterSaveName_[2]; // the last names a dark or flat was saved as
    QPointer<QMenu> popup_;
    QPointer<QWidget> histoDialog_;  // the open settings dialog, told of each recomputation
    RunningStack running_;  // the stack this window runs as its result window
};
