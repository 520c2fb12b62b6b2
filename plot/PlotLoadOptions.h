// What a plot window takes from a file when it loads elements of it (by the
// elements command or dropped files): the mode, the parts, the target
// diagram and curve, and the state of a batch of files. The window keeps one
// set so that the following files of a batch load the same way.
#pragma once

#include <cstdint>
#include <vector>

class Curve;
class Diagram;
class xdfile;

// Modes of loading elements.
enum : int16_t {
    kLoadWholePlot = 0,
    kLoadSettings = 1,
    kLoadDiagrams = 2,
    kLoadDiagramParts = 3,
};

// Part bits (the part boxes).
enum : uint16_t {
    kPartAxes = 1,
    kPartLayout = 2,
    kPartTemplate = 4,
    kPartCurves = 8,
    kPartDataOnly = 16,
    kPartReplaceAxes = 32,
};

// Content bits of a file.
enum : uint16_t {
    kHasPage = 1,
    kHasDiagrams = 2,
    kHasData = 4,
    kHasAxes = 8,
    kHasCurves = 16,
    kHasTemplates = 32,
};

// States of a batch of files.
enum : int32_t {
    kSingleFile = 0,
    kMoreFilesFollow = 1,
    kLaterFileOfBatch = 2,
    kLastFileOfBatch = 3,
};

struct PlotLoadOptions {
    int32_t targetCurve = 1;    // 1-based, 0 a new curve
    int32_t targetDiagram = 0;  // 1-based, 0 a new diagram
    int16_t mode = kLoadDiagrams;
    uint16_t parts = kPartCurves;
    uint16_t contents = kHasData;
    uint16_t sameForFollowing = 0;
    int32_t multiState = kSingleFile;
    bool abort = false;

    // The parts the file's contents offer (data alone when none).
    uint16_t OfferedParts() const;
    // Bit m for every mode m the file allows.
    uint16_t AllowedModes() const;
    bool ModeAllowed(int mode) const { return mode >= 0 && mode < 4 && (AllowedModes() >> mode) & 1; }
    // The target diagram for a zero-based index (-1: a new one); the curve
    // goes back to the first when the diagram changes.
    void SetTargetIndex(int32_t index);
    // Whether a file of a batch loads as the one before without asking.
    bool SkipDialog() const;
    // The parts ticked when the dialog opens.
    uint16_t InitialParts() const;
    // The dialog opens (the abort flag stays set unless it is answered).
    void BeginDialog() { abort = true; }
    // OK with the dialog's choice.
    void Accept(int16_t newMode, int32_t diagramKey, int32_t curveKey, uint16_t newParts, bool same);
    // "&Übergehen": this file is skipped, the batch goes on and asks again.
    void SkipFile();
    // Merge flags of the diagram parts chosen in mode 3.
    uint32_t MergeFlags() const;
};

// Content bits of an xdf file by its record types (data always).
uint16_t PlotFileContents(const xdfile& f);

// Moves the curves at the ascending indices from the read diagram into the
// target at curve number c (1-based; 0 appends); with overwrite each moved
// curve replaces the target curve that follows it. The number of curves
// moved.
int MoveChosenCurves(Diagram& from, const std::vector<int>& chosen, Diagram& to, int32_t c, bool overwrite);
