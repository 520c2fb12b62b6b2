// What the data-set manager shows of a set and when it refreshes, without a
// window: the element counts of the form page with their colours, the note
// on sections, fixed indices and shared buffers behind "Elemente", which
// transfers a second set offers, the refresh a change notice asks for, and
// the manager's packed start value and position.
#pragma once

#include <cstdint>
#include <string>

class Arry;
class QuelmoData;

// One count field of the form page: its text, and how it is coloured (red
// when the set lacks the array, blue when the array shares its buffer).
struct CountField {
    std::string text;
    bool missing = false;
    bool shared = false;
};

// X, Y, and the first and second dimension of Z.
struct SetCountFields {
    CountField x, y, z1, z2;
};

// A one-dimensional array shows its element count, a higher one "(2D)" and
// so on; Z below rank 3 shows both dimension sizes (the second 0 for one
// dimension); a missing array 0.
SetCountFields CountFieldsOf(const QuelmoData& set);

// "Elemente", then in brackets "Ausschnitt" when an array shows only part of
// a dimension, "Schnitt" when one has fixed indices, "Referenz" when one
// shares its buffer: "Elemente (Ausschnitt + Schnitt, Referenz)".
std::string ElementNote(const QuelmoData& set);

// The transfer buttons: the second set has any array, X, Y, Z.
struct TransferSources {
    bool any = false, x = false, y = false, z = false;
};
TransferSources TransferSourcesOf(const QuelmoData* second);

// The transfer buttons in their order: target array < source array (0 X,
// 1 Y, 2 Z) and control id.
struct TransferButton {
    int id;
    int target;
    int source;
    const char* text;
};
inline constexpr TransferButton kTransferButtons[] = {
    {11549, 0, 0, "X < X"}, {11550, 1, 0, "Y < X"}, {11551, 2, 0, "Z < X"},
    {11601, 1, 1, "Y < Y"}, {11602, 0, 1, "X < Y"}, {11603, 2, 1, "Z < Y"},
    {11604, 2, 2, "Z < Z"}, {11605, 0, 2, "X < Z"}, {11606, 1, 2, "Y < Z"},
};

// Pending refresh flags of the manager.
enum ManagerRefresh : uint32_t {
    MR_SecondList = 1,
    MR_SetList = 2,
    MR_ShowSet = 4,
};

// The pending flags a change notice of the client (its flag word) asks for:
// 0 unless 0x10, 0x20 or 0x40 is set; everything when the current set is
// gone, or changed (0x10 with its flag 0x2), or renamed or filed (0x20 with
// its flag 0x8 or 0x20); else the two lists.
uint32_t RefreshForNotice(uint32_t clientFlags, const QuelmoData* current);

// The packed start value: page in the low three bits, set above them.
inline int32_t StartPage(int32_t start) { return start & 7; }
inline int32_t StartSet(int32_t start) { return start >> 3; }
inline int32_t PackStart(int32_t set, int32_t page) { return set * 8 + page; }

// A packed position x << 16 | y (16-bit signed each); 0x80008000 is none.
inline constexpr uint32_t kNoPosition = 0x80008000u;
inline bool HasPosition(uint32_t packed) { return packed != kNoPosition; }
inline int PositionX(uint32_t packed) { return static_cast<int16_t>(packed >> 16); }
inline int PositionY(uint32_t packed) { return static_cast<int16_t>(packed & 0xFFFF); }
uint32_t PackPosition(int x, int y);

// Keeps a window of that width at (x, y) reachable on a screen of that
// size: at least an eighth of its width and its caption stay on it.
void KeepOnScreen(int& x, int& y, int width, int captionHeight, int screenWidth, int screenHeight);
