// The base of every window that shows diagrams, without Qt: it holds the
// page it draws on (a PageMapping: settings, mapping, canvas) and answers
// the page's device questions, is the owner side a diagram reports its
// changes to, and keeps the modified marks, the mouse and the marked
// object. The windows of the Qt side derive from it and set the device.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "diagram/DiagChange.h"
#include "diagram/DiagramOwner.h"
#include "diagram/DrawSurface.h"
#include "diagram/PageMapping.h"
#include "plot/DiagTracker.h"
#include "plot/TrackerOverlay.h"

class Axis;
class ClipboardPort;
class Diagram;

class DiagWindow : public DiagramOwner, public PageHost {
public:
    explicit DiagWindow(const char* name = nullptr);
    virtual ~DiagWindow();
    DiagWindow(const DiagWindow&) = delete;
    DiagWindow& operator=(const DiagWindow&) = delete;

    // ---- the window's side (the plot library overrides these)
    virtual void Invalidate(bool erase) {}
    // Resets the page settings to their defaults and reads the capture
    // settings when still unread.
    virtual void LoadSettings();
    // Sends UM_FRAMESTATE (0, 1), sets the modified marks and redraws.
    void DiagramChanged(DiagChange* change) override;
    PageMapping& OwnerPage() override { return page_; }
    // The page the window draws on.
    PageMapping& Page() { return page_; }
    const PageMapping& Page() const { return page_; }
    void DiagramModified() override;
    // Page font changes redraw the window.
    void PageChanged() override;
    // The frame's caption, empty without frame.
    virtual std::string ParentCaption() const { return {}; }
    virtual void SendFrameState(int wParam, int lParam) {}
    // "PlotWin" "CaptureRange" and "HitTolerance"; false without a section.
    virtual bool ReadCaptureSettings(int32_t& range, int32_t& tolerance) { return false; }
    virtual void WriteCaptureSettings(int32_t range, int32_t tolerance) {}
    // The outer size of the frame around the window; false when there is
    // no frame or it is minimised or maximised. ResizeFrame gives it a new
    // outer size and the window the frame's client area.
    virtual bool FrameSize(int32_t& width, int32_t& height) const { return false; }
    virtual void ResizeFrame(int32_t width, int32_t height) {}
    // In the aspect mode "adjust frame": the frame takes the paper's
    // proportions when a client area of cx x cy differs by more than 5 %.
    void AdjustFrameToPaper(int32_t cx, int32_t cy);

    // ---- settings and state
    // A new current diagram ends the tracker: its drag, then its marking.
    void SetCurrentDiagram(Diagram* d)
    {
        if (d != diagram_) {
            tracker_.End();
            tracker_.End();
        }
        diagram_ = d;
    }
    Diagram* CurrentDiagram() const { return diagram_; }
    std::string GetTitle() const;
    void SetModified(bool on);
    bool Modified() const { return modified_; }
    bool ChangedSincePaint() const { return changedSincePaint_; }
    void SetChangedSincePaint(bool on) { changedSincePaint_ = on; }
    // Reads the capture settings once per program run (10 and 10 without a
    // section); the constructors of the derived windows call it.
    void EnsureCaptureSettings();
    void SaveCaptureSettings() { WriteCaptureSettings(PageMapping::CaptureRange(), PageMapping::HitTolerance()); }

    // ---- the mouse and the marked object (DiagWindowMouse.cpp,
    // DiagWindowObjects.cpp); points are device units of the page mapping
    // The surface the tracker draws its XOR frames on: the overlay.
    virtual DrawSurface* CreateTrackerDC() { return &overlay_; }
    virtual void SetTrackerCursor(int32_t index) {}
    virtual void CaptureMouse(bool on) {}
    // UM_STATUSTEXT to the main window: field 1 the hint, 4 the coordinates.
    virtual void PostStatusText(int field, const std::string& text) {}
    // The 17 values of the mouse event record (only when they changed).
    virtual void PostEventRecord(const double* record) {}
    // The id the window's parent answers to UM_GETWINDOWID.
    virtual int32_t EventRecordWindowId() const { return 0; }
    // The mouse cursor in device units; false when unknown.
    virtual bool CursorPosition(DevPoint& p) const { return false; }
    // A Yes/No question with the window's name as caption.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) { return false; }
    DiagTracker& Tracker() { return tracker_; }
    const DiagTracker& Tracker() const { return tracker_; }
    TrackerOverlay& Overlay() { return overlay_; }
    void OnLButtonDown(uint32_t keys, DevPoint p);
    void OnMouseMove(uint32_t keys, DevPoint p);
    void OnLButtonUp(uint32_t keys, DevPoint p);
    void OnSetFocus() { ignoreNextPress_ = true; }
    bool IgnoresNextPress() const { return ignoreNextPress_; }
    bool StartTracker();
    bool CancelTracking(int flags);
    bool BuildMarking(bool draw);
    void RedrawTracker(DrawSurface* paint);
    // The rubber band as a range of the axis (null when there is none or
    // the two values are equal; the range is written anyway).
    Axis* SelectionToAxisRange(int axisIndex, double range[2]);
    bool SelectionInBox(Diagram* d) const;
    void ShowCoordinates(uint32_t keys, int diagramIndex);
    void SetStatusHint(const char* text);
    // The hint while the left button drags: bandHint for a rubber band, the
    // resize or alignment hint for a marked object; once per drag.
    void ShowDragHint(uint32_t keys, const char* bandHint);
    static constexpr const char* kPrintableBandHint =
        "Bereich wählen (Shift: verschieben, Strg: 3D-Bereich) / Übernehmen (Shift: ohne Anpassung, Strg: Ausschnitt)";
    static constexpr const char* kPlotBandHint = "Bereich wählen (Shift: verschieben | Strg: 3D-Bereich)";
    void TrackerToPage(DevPoint p, double& x, double& y) const;
    DiagObjRef* GetMarkedObject();
    bool GetMarkedName(std::string& out, int maxLength, int number);
    std::string GetMarkedText();
    int HitObject(DevPoint p, DiagObjRef* out, int flags);
    bool MarkObject(const DiagObjRef& ref, bool draw);
    bool KeepMarkingOnClick();
    bool UnmarkIf(Diagram* d, int kindMask, int index);
    // True when the key was one of the window's (Escape, arrows).
    bool OnKeyDown(int key, uint32_t keys);
    bool ApplyMove(uint32_t keys);
    bool ApplyResize(uint32_t keys);
    // The drag vector in page units to apply (after the undo copy is
    // renewed; never on a dirty layout); the change notice when it changed.
    bool ApplyDrag(const std::function<bool(Diagram&, const DiagObjRef&, double, double)>& apply);
    bool DeleteMarkedObject();
    bool AskDeleteMarked();
    // ---- the marked object and the clipboard (DiagClipboard.cpp)
    // Null, or the failure's text.
    const char* CopyMarkedObject(ClipboardPort& port);
    bool CanPaste(ClipboardPort& port);
    // The state of a paste command: CanPaste, unless the first pastable
    // format is a curve or data that only a data-set object takes.
    bool EnablePaste(ClipboardPort& port);
    bool PasteIntoDiagram(ClipboardPort& port, bool showErrors);
    // The data point of the marked curve under p for the context menu:
    // "[i]: x=..., y=..." with the colour value, and the tab-separated copy
    // text of command 6681; false without such a point.
    bool PointLine(DevPoint p, std::string& line, std::string& copy);
    // The menu lines of the point line (see MenuTextLines) for p; the copy
    // text, shared by all diagram windows, is emptied first and then holds
    // the point's values. Empty without such a point.
    std::vector<std::string> PointMenuLines(DevPoint p);
    // The values of the point of the last PointMenuLines for command 6681.
    static const std::string& PointCopyText();
    // The error box of a failed paste ("Fehler beim Einfügen").
    virtual void ShowPasteError(const std::string& text, const std::string& caption) {}

private:
    PageMapping page_;
    bool modified_ = false, changedSincePaint_ = false;
    Diagram* diagram_ = nullptr;
    DiagTracker tracker_;
    TrackerOverlay overlay_;
    bool statusShown_ = false;
    bool ignoreNextPress_ = false;
    double lastRecord_[17] = {};
    bool recordSent_ = false;
};
