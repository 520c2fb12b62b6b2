// The image window's client: shows the display image of its ImageDocument at
// any zoom with scroll bars, follows or fills the window as its view flags
// say, answers the document's questions with message boxes and routes its
// commands through its own command table.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageDocumentObserver.h"
#include "imagewin/BmpViewSettings.h"
#include "imagewin/ImageWindowRules.h"
#include "imagewin/PromptQuestions.h"
#include "shell/CommandTable.h"

class BitmapFrame;
class DroppedFiles;
class Dib;

// Bits of BitmapView::ViewFlags.
enum : uint32_t {
    VIEW_ZOOM_TO_WINDOW = 0x01,
    VIEW_FOLLOW_IMAGE = 0x02,
    VIEW_SIZE_PENDING = 0x08,
    VIEW_TEMP_ZOOM = 0x10,
    VIEW_RESTORE_FOLLOW = 0x20,
    VIEW_REGIONS_HIDDEN = 0x40,
};

// A 24-bit (or 8-bit palette) display DIB as a top-down image for painting;
// a null image for a DIB of another depth.
QImage DibToImage(const Dib& dib);

// The parameters of Quelmo::CreateImageWindow; the app installs it so that
// image windows open new ones without linking the client.
using ImageWindowCreator =
    std::function<BitmapFrame*(int32_t dataSet, const char* fileName, bool hidden, QWidget* parent)>;
void SetImageWindowCreator(ImageWindowCreator creator);

class BitmapView : public QAbstractScrollArea, public PWindow, private ImageDocumentObserver {
public:
    BitmapView(QWidget* client, int32_t dataSetIndex, const std::string& fileName);
    ~BitmapView() override;

    // The state the enabling rules read.
    ItemState RuleState() const;
    // Applies a rule to an item.
    void ApplyItemRule(ItemRule rule, CommandEnabler& ce) const;

    // A new image window of the client that made this one; null on failure.
    BitmapFrame* NewImageWindow(int32_t dataSet, const char* fileName, bool hidden);

    // Opens the file given at construction, or shows the data set; level 3.
    void SetupWindow();
    // The data kind of the image in force guessed from its values into the
    // own format word; false without an image or a guess.
    bool DetectImageFormat();
    bool CanClose();
    // Asks question when the frame is modified: Yes saves, No closes, Cancel keeps.
    bool AskSave(const char* question);
    void SaveSettings(uint32_t what);

    ImageDocument& Document() { return doc_; }

    // Master creation (BitmapViewMasters.cpp): from chosen files, else from
    // the image list or the current image; true when a master was installed.
    bool CreateMaster(int kind, bool selectFiles, bool add);
    // files null: the image list, or the current image when the list is off.
    bool BuildMaster(int kind, const DroppedFiles* files, bool add, int formatMode);
    // Loads a dark, flat or bias from a file the user chooses.
    bool LoadMasterCmd(int kind);
    // Saves a master under a name the user confirms; false when not saved.
    bool SaveMasterCmd(int kind);
    BitmapFrame* Frame() const { return frame_; }
    void SetFrame(BitmapFrame* frame) { frame_ = frame; }
    BmpViewSettings& Settings() { return settings_; }

    int Zoom() const { return zoom_; }
    uint32_t ViewFlags() const { return viewFlags_; }
    int RecomputeLevel() const { return recomputeLevel_; }
    const QImage& Shown() const { return shown_; }
    // The scroll origin in zoomed pixels.
    QPoint ScrollOrigin() const;

    bool StepZoom(int step);
    void ApplyZoom(int z);
    void Redraw(bool full);
    // The title "Bild <n>" with n the window number.
    std::string TitleText() const;
    void UpdateTitle();

    // UM_HISTOREGISTER registers the open settings dialog (null: closed).
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;
    static std::vector<CommandRange> CommandRanges();
    // Whether the view's own table has a row for the command.
    static bool HasCommand(int id) { return kCommandTable.Find(id) != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void RedrawRequested(int level) override;
    void TitleChanged() override { UpdateTitle(); }
    void FrameModified() override;

    void RecomputeDisplay();
    void UpdateScroller();
    QSize ZoomedSize() const;
    void InstallKeys();
    void MarkFrameModified();

    // Handlers and enablers of the command table.
    void CmZoomStep(int id, int code, QObject* sender);
    void CmNormalSize(int id, int code, QObject* sender);
    void CmFitToFrame(int id, int code, QObject* sender);
    void CmJpegQuality(int id, int code, QObject* sender);
    void CmViewFlag(int id, int code, QObject* sender);
    void CeViewFlag(CommandEnabler& ce);
    void CmScroll(int id, int code, QObject* sender);
    void CmColourChannel(int id, int code, QObject* sender);
    void CeColourChannel(CommandEnabler& ce);
    void CmPixelInfoShift(int id, int code, QObject* sender);
    void CePixelInfoShift(CommandEnabler& ce);
    void CeDebayerPopup(CommandEnabler& ce);
    void CmCreateMaster(int id, int code, QObject* sender);
    void CeCreateMaster(CommandEnabler& ce);
    bool TakeImageAsMaster(int kind);
    // Master menus (BitmapViewMasterMenus.cpp).
    void CmToggleMaster(int id, int code, QObject* sender);
    void CeToggleMaster(CommandEnabler& ce);
    void CmLoadMaster(int id, int code, QObject* sender);
    void CmSaveMaster(int id, int code, QObject* sender);
    void CmRemoveMaster(int id, int code, QObject* sender);
    void CmMasterWeight(int id, int code, QObject* sender);
    void CeMasterNeeded(CommandEnabler& ce);
    void StoreMasterFolder(int kind, const std::string& file);
    std::string ChooseMasterFile(int kind);
    static const CommandRow<BitmapView> kCommands[];
    static const CommandTable<BitmapView> kCommandTable;

    QWidget* client_;
    BitmapFrame* frame_ = nullptr;
    PromptQuestions questions_;
    ImageDocument doc_;
    BmpViewSettings settings_;
    int32_t dataSetIndex_;
    std::string pendingFile_;   // the file to open at set-up
    int zoom_ = 256;
    uint32_t viewFlags_ = 0x0A;
    int recomputeLevel_ = 0;
    bool sizing_ = false;       // the view resizes its frame
    QImage shown_;
    std::string masterSaveName_[2]; // the last names a dark or flat was saved as
    QPointer<QWidget> histoDialog_;  // the open settings dialog, told of each recomputation
};
