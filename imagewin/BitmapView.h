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
class Dib;
class QPainter;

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
// The same without a copy: an image over the DIB's own rows, which run
// bottom-up (row 0 of the image is the picture's bottom row). Valid while
// the DIB lives unchanged in size.
QImage DibRowsImage(const Dib& dib);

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
    BitmapFrame* Frame() const { return frame_; }
    void SetFrame(BitmapFrame* frame) { frame_ = frame; }
    BmpViewSettings& Settings() { return settings_; }

    int Zoom() const { return zoom_; }
    uint32_t ViewFlags() const { return viewFlags_; }
    int RecomputeLevel() const { return recomputeLevel_; }
    // The display image as the view paints it: over the display DIB's rows,
    // bottom-up.
    const QImage& Shown() const { return shown_; }
    // The scroll origin in zoomed pixels.
    QPoint ScrollOrigin() const;

    bool StepZoom(int step);
    void ApplyZoom(int z);
    void Redraw(bool full);
    // The title "Bild <n>" with n the window number.
    std::string TitleText() const;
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

    // UM_HISTOREGISTER registers the open settings dialog (null: closed).
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;
    static std::vector<CommandRange> CommandRanges();
    // Whether the view's own table has a row for the command.
    static bool HasCommand(int id) { return kCommandTable.Find(id) != nullptr; }

protected:
    // Keys of the keyboard table win over the main window's shortcuts.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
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
    // Draws the source rectangle (picture coordinates, top-down) of the
    // bottom-up display image into target.
    void DrawShown(QPainter& p, const QRect& target, const QRect& source) const;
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
    void CmKeyMenu(int id, int code, QObject* sender);
    void CmDataFormat(int id, int code, QObject* sender);
    void CeDataFormat(CommandEnabler& ce);
    void CmLibRawOdd(int id, int code, QObject* sender);
    void CeLibRawOdd(CommandEnabler& ce);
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
    QPointer<QMenu> popup_;
    QPointer<QWidget> histoDialog_;  // the open settings dialog, told of each recomputation
};
