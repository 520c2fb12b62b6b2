// The image window's mouse: the rubber band and the dragging of section and
// region edges, the mouse tools that commands start, the status-bar texts and
// the pixel tooltip while the mouse moves, and the mouse events reported to
// the client. It adds the tool commands to the window's commands.
//
// A feature whose tool acts on the rectangle drawn (the peak analysis, the
// reflex and anti-blooming corrections) registers a ToolAction for its tool
// codes before it starts the tool with SetMouseTool; the release hands it the
// band as a section.
#pragma once

#include <QPainter>
#include <exception>
#include <functional>
#include <map>
#include <string>

#include "imagedoc/MouseTools.h"
#include "shell/CommandTable.h"

class BitmapView;
class QObject;

// The mouse-tool state of the view: the rubber band of a drag, the tool in
// force, the cursor and what the status field shows.
struct MouseState {
    bool tracking = false;          // a button drag is tracked
    int32_t start[2] = {0, 0};      // client x, y of the band's corners
    int32_t end[2] = {0, 0};
    int trackMask = 3;              // bit 0: the end's y follows the mouse, bit 1: its x
    int dragTarget = 0;             // 0 undecided, -1 free band, 1..3 a section, 101 + k region k
    int cursorId = kCursorArrow;
    bool toolCursor = false;        // the cross was put up by a tool
    bool statusFlag = false;        // the status field shows a tool text
    int tool = kNoMouseTool;
    ImageSection marked;            // what tool 200 marks for the command language

    // Ends a drag; true when one was tracked.
    bool EndTracking()
    {
        const bool was = tracking;
        tracking = false;
        return was;
    }
    // True while a drag with an extent is tracked (the band is drawn).
    bool DrawBand() const { return tracking && (start[0] != end[0] || start[1] != end[1]); }
};

class MouseController {
public:
    explicit MouseController(BitmapView& view);

    static const CommandTable<MouseController> kTable;
    void ReportCommandFailure(int id, std::exception_ptr error);

    // Key states of a mouse message.
    struct Keys {
        bool button = false;  // the left button is held
        bool shift = false;
        bool ctrl = false;
    };

    void EvLButtonDown(int32_t x, int32_t y, Keys keys);
    void EvMouseMove(int32_t x, int32_t y, Keys keys);
    void EvLButtonUp(int32_t x, int32_t y, Keys keys);
    void EvLButtonDblClk();
    // Esc: ends a drag or cancels a tool; false when there was neither (the
    // window then shows the image at normal size).
    bool Escape();

    // Starts a tool (-1: the section dialog); a second tool replaces the first.
    void SetMouseTool(int tool);
    void EndMouseTool();

    using ToolAction = std::function<void(const ImageSection& band, int tool)>;
    // The action of tools first .. last on release.
    void SetToolAction(int first, int last, ToolAction action);

    // The record to the client: 0 move, 4 press, 6 click, 7 rectangle.
    void SendMouseEvent(int event, int32_t x, int32_t y, Keys keys);
    // After a repaint (0x100) or a recompute (0x300).
    void ResendMouseEvent(uint32_t displayBits) { sender_.Resend(displayBits); }
    // Where the records go instead of the client (tests).
    void SetRecordSink(MouseEventSender::Sink sink);

    // The band over the image, drawn last by the view's paint.
    void PaintBand(QPainter& p) const;

    int Tool() const { return ms_.tool; }
    int CursorId() const { return ms_.cursorId; }
    bool Tracking() const { return ms_.tracking; }
    int DragTarget() const { return ms_.dragTarget; }
    // The text last posted to a status field (1 message, 4 second field).
    const std::string& StatusText(int field) const { return field == 1 ? status_[0] : status_[1]; }
    const std::string& TooltipText() const { return tooltip_; }
    const ImageSection& MarkedRegion() const { return ms_.marked; }
    ImageSection& MarkedRegionForEdit() { return ms_.marked; }

private:
    void CmSectionTool(int id, int code, QObject* sender);
    void CmManualSection(int id, int code, QObject* sender);
    void CmPixelInfoCopy(int id, int code, QObject* sender);
    void CmExtendRegionList(int id, int code, QObject* sender);
    void CeListHasEntries(CommandEnabler& ce);

    void PostStatus(int field, const std::string& text);
    void SetCursorId(int id);
    bool EndTracking();
    void StartEdgeDrag();
    void UpdateHoverCursor(int32_t x, int32_t y);
    void ShowPixelInfo(int32_t px, int32_t py, int32_t width, int32_t height, const PixelValues& values,
                       Keys keys, int32_t col, int32_t row);
    PixelValues ReadPixel(int32_t col, int32_t row, bool& iterOk) const;
    void ReleaseRectangle(int tool, bool edgeGrabbed, const ImageSection& band, bool rect, bool ctrlClick,
                          int32_t x, int32_t y, Keys keys);
    void SetSection(int n, const ImageSection& band, bool edgeGrabbed, bool reset);
    void ManualSection();

    static const CommandRow<MouseController> kRows[];

    BitmapView& view_;
    MouseEventSender sender_;
    MouseState ms_;
    std::string status_[2];
    std::string tooltip_;
    std::map<int, std::pair<int, ToolAction>> actions_;  // first tool -> (last tool, action)
};
