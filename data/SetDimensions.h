// The form and the dimensions of a set as the data-set manager edits them:
// the form a set's arrays make, new element counts applied to its arrays
// (refused beyond the largest array and beyond the machine's memory before
// anything is allocated), and a grid of one row or column flattened into a
// curve.
#pragma once

#include <cstdint>
#include <string>

class DataSetStore;
class QuelmoData;

// The most elements one array may hold.
inline constexpr uint32_t kMaxArrayElements = 0x1FFFFFFF;

// Forms of a set: 0 "2D", 1 "3D-Linie", 2 "3D-Fläche", 3 "frei".
enum SetForm : int { Form2D = 0, Form3DLine = 1, Form3DSurface = 2, FormFree = 3 };
SetForm FormOfSet(const QuelmoData& set);

// The counts entered for a set, with the edits that were changed.
struct DimensionEntry {
    SetForm form = Form2D;
    uint32_t x = 0, y = 0, z1 = 0, z2 = 0;
    bool xChanged = false, yChanged = false, z1Changed = false, z2Changed = false;
};

enum class DimensionResult { Applied, TooLarge, NoMemory };

// The refusal of a matrix of b x d elements beyond the limit, with the
// largest shapes of that width and of that height as examples.
std::string MatrixLimitText(uint32_t b, uint32_t d);

// Resizes the set's arrays to the entry: one-dimensional arrays keep the
// values they have (new elements are 0), a Z matrix is made anew from zeros.
// Refused without a change: TooLarge with error holding MatrixLimitText,
// NoMemory when the arrays would not fit or could not be allocated.
DimensionResult ApplyDimensions(QuelmoData& set, const DimensionEntry& entry, std::string& error);

// Whether Z is a grid with a single row or column of values.
bool CanFlattenGrid(const QuelmoData& set);
// That grid as a curve: a single Y value keeps X and makes Z the new Y, a
// single X value makes the old Y the new X and Z the new Y; the value of the
// coordinate that went is appended to the name as "X=2.5" or "Y=4". False
// when the set is no such grid or its arrays could not be made.
bool FlattenGrid(DataSetStore& store, int32_t n);
