// The diagram of the curve-fit window without Qt: up to six curves kept in
// numbered slots (data, model, difference ...), each filled, shown, hidden
// and restyled on its own, and a cached picture of the diagram. The picture
// holds the paper, the diagram without curves and the curves of the static
// slots; a repaint with the cache copies it and draws only the dynamic
// slots' curves on top, so a running fit costs one copy and those curves.
// The widget keeps the picture behind DiagImagePort.
#pragma once

#include <cstdint>
#include <string>

#include "plot/DiagPrnWin.h"

class Arry;
class ClipboardPort;
class Curve;

// The memory picture of a diagram window.
class DiagImagePort {
public:
    virtual ~DiagImagePort() = default;
    virtual bool HasImage() const = 0;
    // The size the picture was made with; false without one.
    virtual bool ImageSize(int32_t& width, int32_t& height) const = 0;
    // The surface drawing into a picture of the size, made when there is
    // none; null when it cannot be made.
    virtual DrawSurface* BeginImage(int32_t width, int32_t height) = 0;
    // Drawing into the picture is over.
    virtual void EndImage() = 0;
    virtual void ReleaseImage() = 0;
    // Copies the part u of the picture onto the paint's surface at the same
    // place.
    virtual void Blit(DrawSurface& target, const DevRect& u) = 0;
};

class DiagFitWin {
public:
    static constexpr int kSlots = 6;
    static constexpr uint32_t kStaticSlots = 0x49249249u;
    static constexpr uint32_t kStoppedGrey = 0xC0C0C0;
    static constexpr const char* kDrawErrorCaption = "Fehler: Datenanzeige gestoppt!";
    static constexpr const char* kModelErrorCaption = "Fehler bei der Modellierung!";
    static constexpr const char* kPasteRefusal = "Diagramme und Kurven können nicht in Modellansichten eingefügt werden!";

    // Slot states: no curve; the curve outside the diagram (owned here); the
    // curve in the diagram (owned there).
    enum SlotState : int32_t { Empty = -1, Hidden = 0, Shown = 1 };

    DiagFitWin(DiagPrnWin& window, DiagImagePort& image);
    virtual ~DiagFitWin();
    DiagFitWin(const DiagFitWin&) = delete;
    DiagFitWin& operator=(const DiagFitWin&) = delete;

    // The diagram's default axes and distances; drawing stays stopped until
    // the owner has data to show.
    void Setup();

    // ---- slots (a slot above 5 is refused)
    // A new hidden 2D curve of the colour referring to X and Y, which the
    // caller keeps alive and may change in place; the slot's former curve
    // goes. Null for a bad slot.
    Curve* SetModelCurve(int slot, Arry* x, Arry* y, int colorNumber);
    // Puts the slot's curve into the diagram at its rank, or takes it out;
    // the slot's curve (null when empty). Nothing is redrawn.
    Curve* ShowModelCurve(int slot, bool show);
    Curve* GetModelCurve(int slot) const;
    // 0 line, 1 and 2 symbols without line; the previous style (1: symbol
    // 14, 2: symbol 21, else 0); -1 without curve. Other styles change
    // nothing.
    int SetModelCurveStyle(int style, int slot);
    int32_t State(int slot) const { return ValidSlot(slot) ? state_[slot] : Empty; }
    // The position of the slot's curve among the diagram's curves: the
    // number of shown slots before it.
    int Rank(int slot) const;
    bool IsStatic(int slot) const { return ValidSlot(slot) && (staticMask & (1u << slot)); }

    // ---- painting
    // Paints the diagram on dc (client rectangle, update rectangle u): with
    // the cache from the picture and the dynamic curves; without it the
    // whole diagram, unless the picture is still the whole picture. False
    // when drawing a dynamic curve failed badly.
    bool PaintCached(DrawSurface* dc, const DevRect& client, const DevRect& u, bool useCache);
    void FreeImageCache() { image_.ReleaseImage(); }
    void InvalidateImageCache() { imageStale_ = true; }
    bool ImageStale() const { return imageStale_; }
    // force: the picture is redrawn. The window repaints, erasing when the
    // picture is missing or stale.
    void Refresh(bool force);
    // Mouse presses and double clicks count only while drawing.
    bool TakesMouse() const { return !prn_.drawingStopped; }

    // ---- objects
    // Delete key and 6674: the marked curves of slots hide (when the owner
    // agrees), other marked objects are deleted.
    void DeleteMarked();
    // 6673: the copy's error text, else the marked object goes.
    const char* CutMarked(ClipboardPort& port);
    // Null when the clipboard's first format may be pasted, else the refusal.
    static const char* PasteRefusal(int32_t format);
    bool Paste(ClipboardPort& port, bool report);
    bool EnablePaste(ClipboardPort& port);
    // A change of the diagram: hand layout and fixed limits noted, the
    // picture redrawn; no frame is marked modified.
    void DiagramChanged(const DiagChange* c);

    DiagPrnWin& Printable() const { return prn_; }
    Diagram& FitDiagram() const { return prn_.diagram; }

    uint32_t staticMask = kStaticSlots;

protected:
    // Whether the slot's curve may go (kind 1: the user deletes it).
    virtual bool QueryCurveAction(int kind, int slot) { return true; }
    // The padded error box of a failed paint.
    virtual void ShowPaintError(const std::string& text, const char* caption) {}
    virtual void ShowErrorBox(const std::string& text) {}
    virtual void RefreshDialogs() {}
    virtual void RefreshDialogFor(const DiagChange& c) {}
    // The layout dialog, when open, reloads.
    virtual void ReloadLayoutDialog() {}

private:
    static bool ValidSlot(int slot) { return static_cast<unsigned>(slot) < kSlots; }
    int SlotOfRank(int rank) const;
    uint32_t LayoutSideMask() const;
    // Draws the shown slots of one kind (static or dynamic) on the current
    // device; the worst error.
    DiagError DrawSlots(bool statics);

    DiagPrnWin& prn_;
    DiagImagePort& image_;
    Curve* curves_[kSlots] = {};
    int32_t state_[kSlots] = {Empty, Empty, Empty, Empty, Empty, Empty};
    bool imageStale_ = false;
};
