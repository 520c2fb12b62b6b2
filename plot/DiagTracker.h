// The mouse tracker of a diagram window: the rubber band, the marking of one
// object (its outline, or small squares along a curve) and dragging or
// resizing that object by its body or edges. Every shape is drawn as XOR
// frames on the tracker's surface, so drawing a shape again removes it; the
// window asks GetState after the release and acts.
#pragma once

#include <cstdint>
#include <vector>

#include "diagram/DiagObjRef.h"
#include "diagram/DrawSurface.h"

class DiagWindow;

// The keys of a mouse message.
enum TrackerKeys : uint32_t {
    TK_LButton = 0x01,
    TK_Shift = 0x04,
    TK_Control = 0x08,
};

// The cursors of the handles (cursorIndex), and the cross of the rubber band.
enum TrackerCursor : int32_t {
    TC_SizeNESW = 0,
    TC_SizeNS = 1,
    TC_SizeNWSE = 2,
    TC_SizeWE = 3,
    TC_None = 4,
    TC_Cross = 5,
};

// Bits of the tracker's flags.
enum TrackerFlags : uint32_t {
    TF_Moving = 0x01,
    TF_Resizing = 0x02,
    TF_OnMarked = 0x04,
    TF_BandDone = 0x40,
    TF_Captured = 0x80,
    TF_Marked = 0x100,
};

struct TrackerRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const TrackerRect&) const = default;
};

// The normalised rectangle spanned by two points.
TrackerRect RectFromPoints(DevPoint a, DevPoint b);

// The shape of a marking: one base rectangle drawn once per offset. Curves
// get a square per point, thinned so that no two squares lie closer than
// the minimum distance.
class TrackerOutline {
public:
    void InitSquares(DevPoint centre, int32_t a, uint32_t points);
    void InitRect(const TrackerRect& r);
    void AddPoint(DevPoint offset);
    // No offset below end lies closer than the minimum distance.
    bool IsFarEnough(DevPoint offset, int32_t end);
    void Clear();

    TrackerRect base;
    std::vector<DevPoint> offsets;
    int32_t minDistance2 = 0;
    int32_t scanIndex = 0;
};

class DiagTracker {
public:
    // The slope that stands for "no receding axis".
    static constexpr double kNoSlope = 1.2345678987e266;

    // Gets a surface from the window when it has none; true when it holds one.
    bool Begin(DiagWindow* window);
    void Reset();
    void StartDrag(DevPoint p, double slope);
    void SetCaptured(bool on);
    bool IsBusy() const;
    bool HasDC() const { return dc_ != nullptr; }
    bool IsMarked() const { return dc_ && (flags & TF_Marked); }
    // 0 nothing, 1 click, 2 rectangle, 3 marked, 4 click on the marked
    // object, 5 moved, 6 resized.
    int GetState(int minDx, int minDy) const;
    void Move(uint32_t keys, DevPoint p);
    void Release();
    bool End();
    void HitHandle(DevPoint p);
    void SetHandleCursor();
    bool DrawDrag();
    void DrawOutline(int32_t thickness, const DevPoint* drag, uint32_t mode);
    void DrawMarking();
    void DrawFrameRect(TrackerRect r, int32_t thickness);
    // Draws on another surface (a paint's) until called with null.
    void UseSurface(DrawSurface* s) { dc_ = s; }
    DrawSurface* Surface() const { return dc_; }
    bool HasRecedingAxis() const { return recedingSlope != kNoSlope; }

    DevPoint start, current;
    int32_t depthStart = 0, depthCurrent = 0;
    TrackerOutline outline;
    DiagObjRef ref;
    uint32_t flags = 0;
    double recedingSlope = kNoSlope;
    uint32_t handleMask = 0;
    int32_t cursorIndex = TC_None;
    uint32_t handleHit = 0;

private:
    void SetCursor(int32_t index);

    DrawSurface* dc_ = nullptr;
    DiagWindow* window_ = nullptr;
};
