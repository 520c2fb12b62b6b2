// The image window's mouse without the window: the paint geometry that maps
// client points to image pixels and sections to client rectangles, the edge
// hit test of the marks, the choice of the section a drawn rectangle
// defines, the record of a mouse event sent to the client when it changed,
// and the texts of the status bar and the pixel tooltip.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "imagedoc/ImageSection.h"

class ImageDocument;

// Mouse tool codes.
enum MouseToolCode : int {
    kNoMouseTool = -1,
    kToolSection1 = 0,       // .. 2: define section 1 .. 3
    kToolPeakAnalysis = 16,  // 17 .. 99: the reflex and scatter corrections
    kToolCopyPixelInfo = 20,
    kToolAntiBlooming = 100,  // 101: further blooming sources
    kToolMarkRegion = 200,    // the command language's marked region
    kToolExtendRegions = 201,
};

// Cursor ids of the image window.
enum : int {
    kCursorArrow = 0x7F00,
    kCursorCross = 0x7F03,
    kCursorSizeNWSE = 0x7F82,
    kCursorSizeNESW = 0x7F83,
    kCursorSizeWE = 0x7F84,
    kCursorSizeNS = 0x7F85,
};

// Bits of ScreenRect::HitEdge.
enum : int {
    kHitVertical = 1,    // near the left or right edge
    kHitHorizontal = 2,  // near the top or bottom edge
    kHitRight = 4,       // the right edge is the nearer one
    kHitBottom = 8,      // the bottom edge is the nearer one
};

// Client pixels within which an edge counts as hit.
inline constexpr int kEdgeTolerance = 3;

// A rectangle in client pixels.
struct ScreenRect {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    // The edge bits (kHit...) of a point within tol of an edge, 0 for none.
    int HitEdge(int32_t x, int32_t y, int32_t tol) const;
};

// The view's last paint: display scale, scroll origin and the destination
// extent in client pixels, per axis (x, y).
struct PaintGeometry {
    double scale[2] = {1.0, 1.0};
    int32_t scroll[2] = {0, 0};
    int32_t dest[2] = {0, 0};

    // The image pixel under a client coordinate of axis (y counted from the
    // top row).
    int32_t ClientToPixel(int axis, int32_t client) const;
    // The rubber band between two client points as a section of the image:
    // relative to the active section (null: the whole image), clipped to
    // the image when size (width, height) is given.
    ImageSection RubberBandToSection(const int32_t start[2], const int32_t end[2], const SubFieldRange* active,
                                     const uint32_t* size) const;
    // A section or region (x then y, y from the bottom row) on screen; the
    // active section's start (null: none) is the shown image's origin.
    ScreenRect SectionToScreen(const SubFieldRange* s, const SubFieldRange* active, const uint32_t* size) const;
};

// The window cursor for the edge bits under the mouse.
int CursorForHit(int bits);

// A mark hit by a point: target 1..3 section 1..3, 101 + k region k, 0 none.
struct MarkHit {
    int target = 0;
    int bits = 0;
    ScreenRect rect;
};

// The first mark whose edge lies within the tolerance of the point: the
// sections that restrict the image, then the regions, in order.
MarkHit HitMark(const ImageDocument& doc, const PaintGeometry& geometry, int32_t x, int32_t y, bool withSections,
                bool withRegions);

// Removes the first mark hit at the point (a section is reset, a region
// deleted); false when none was hit.
bool DeleteMarkAt(ImageDocument& doc, const PaintGeometry& geometry, int32_t x, int32_t y);

// What decides the section a drawn rectangle defines.
struct SectionChoiceInput {
    int dragTarget = 0;      // 1..3 an edge of that section was dragged
    int tool = kNoMouseTool; // a section tool 0..2 names the section
    bool shift = false;
    bool ctrl = false;
    int active = -1;         // the active section restricting the image, -1 none
    bool listActive = false; // an active image list
    uint32_t width = 0;      // the rectangle in image pixels
    uint32_t height = 0;
    bool section1Restricts = false;
};

// Larger sides than this always go to section 3; up to AlignSectionEdge
// they go to section 1 while it is free.
inline constexpr uint32_t AlignSectionEdge = 1024;
inline constexpr uint32_t kViewSectionEdge = 1536;

// The section (0..2) to define, or -1 when the user has to be asked.
int ChooseSectionForRect(const SectionChoiceInput& in);

// The question "Ausschnitt wählen:" with its buttons and check box.
struct SectionQuestion {
    static constexpr const char* kCaption = "Ausschnitt wählen:";
    static constexpr const char* kText = "\n\nWelcher Ausschnitt soll definiert werden?";
    static constexpr const char* kButtons[3] = {"&1. Ausschnitt", "&2. Ausschnitt", "&3: Nur für Ansicht"};
    static constexpr const char* kDeleteCheck = "Eine der Ausschnitt-Definitionen &löschen:";
};

// The hint of the image window's status bar while no tool text shows.
inline constexpr const char* kMouseHint = "X : Y (R,G,B, W)   Rohdaten mit Cntl   Shift: Pixelinfo";
inline constexpr const char* kDragPrompt =
    "Bearbeitungs- und Ansichtsbereich markieren (Cntl: Ausschnitt 2, Shift: Ausschnitt 3)";
// The status prompt of a tool ("" for none).
std::string MouseToolPrompt(int tool);

// The raw channels of one image pixel and its display bytes.
struct PixelValues {
    bool raw = false;  // the raw channels were read
    uint32_t r = 0, g = 0, b = 0, w = 0;
    bool weights = false;
    bool display = false;  // the display bytes are known
    uint8_t bytes[3] = {0, 0, 0};  // red, green, blue of the display bitmap
};

// "x : y", with the button held " [w x h, / d]".
std::string MousePositionText(int32_t x, int32_t y, bool button, int32_t width, int32_t height);
// The value part of the status text: " (0x..)" with ctrl, else the display
// bytes; with weights the closing ")" carries ", W)".
std::string PixelValueText(const PixelValues& v, bool ctrl);

// The calibration values of a pixel shown in the tooltip.
struct PixelCalibration {
    bool flat = false;
    double flatFactor[3] = {1, 1, 1};
    bool dark = false;
    bool rawDark = false;
    uint32_t darkValue[3] = {0, 0, 0};
};

struct PixelTooltipInput {
    int32_t x = 0, y = 0;  // the pixel, y from the top
    bool inSection = false;
    int32_t originX = 0, originY = 0;  // the active section's origin
    bool area = false;                  // the button is held (not for tool 20)
    int32_t width = 0, height = 0;
    PixelValues values;
    bool upToDate = false;  // the display shows the current image
    PixelCalibration calib;
};

std::string PixelTooltipText(const PixelTooltipInput& in);

// Whether the tooltip shows: always for tool 20, else when "Shift held
// without Ctrl" equals the "Pixel-Info nur mit Shift" bit.
bool PixelTooltipWanted(int tool, bool shift, bool ctrl, uint32_t pixelInfoFlags);

// Flags of a MouseEventRecord.
enum : uint32_t {
    kMouseAlways = 0x02,
    kMouseButton = 0x04,
    kMouseCtrl = 0x08,
    kMouseShift = 0x10,
    kMouseTracking = 0x80,
    kMouseRepainted = 0x100,
    kMouseRecomputed = 0x200,
};

// The mouse event the client receives: 12 doubles, a parameter block of
// 5 leading and 7 trailing elements.
struct MouseEventRecord {
    std::array<double, 12> v{};

    // A record of window id, event (65 move, 66 press, 67 release), flags,
    // the image pixel (y from the bottom and from the top) and the active
    // section's origin (x start, y start, upper edge's distance from the top).
    static MouseEventRecord Make(int32_t windowId, int event, uint32_t flags, int32_t x, int32_t yBottom,
                                 int32_t yTop, const int32_t origin[3]);
    uint32_t Flags() const;
    void SetFlags(uint32_t flags);
    // Whether values 1-4, 6-11 or the flags other than bits 8 and 9 differ.
    bool DiffersFrom(const MouseEventRecord& other) const;
};

// Keeps the last record sent and sends a new one only when it changed.
class MouseEventSender {
public:
    using Sink = std::function<void(const MouseEventRecord&)>;
    explicit MouseEventSender(Sink send) : send_(std::move(send)) {}

    // Sends and stores the record when it differs from the stored one.
    bool Send(const MouseEventRecord& record);
    // The stored record again with bits 8 and 9 replaced by displayBits,
    // unless none was sent yet or it was sent with the button held.
    bool Resend(uint32_t displayBits);
    const MouseEventRecord& Last() const { return last_; }

private:
    Sink send_;
    MouseEventRecord last_;
};

// The section dialog's numbers (x, width, top distance, height) preset from
// a section for an image of w x h.
struct SectionNumbers {
    int32_t x = 0, width = 1, top = 0, height = 1;
};
SectionNumbers SectionDialogPreset(const SubFieldRange* s, int32_t w, int32_t h);
// Checks the numbers against the image: with limit they are cut to it (and
// null returned), else the warning text of the first that is too large.
const char* LimitSectionNumbers(SectionNumbers& n, int32_t w, int32_t h, bool limit);
// The section (y from the bottom) of checked numbers.
ImageSection SectionFromNumbers(const SectionNumbers& n, int32_t h);
