/*
 * Works out what a file can offer and how much of the user's last choice still fits it, then turns
 * that choice into reader flags and curve moves. PlotFileContents supplies the content bits, which
 * must be in contents before parts, modes or SkipDialog are asked for. Accept stores the dialog's
 * answer, and SkipDialog decides whether the next file of a batch can reuse it.
 */
#include "plot/PlotLoadOptions.h"

#include "data/XdfEntryType.h"
#include "data/xdfile.h"
#include "diagram/Diagram.h"
#include "diagram/PlotFile.h"

uint16_t PlotLoadOptions::OfferedParts() const
{
    uint16_t p = 0;
    if (contents & kHasAxes)
        p |= kPartAxes;
    if (contents & kHasDiagrams)
        p |= kPartLayout;
    if (contents & kHasCurves)
        p |= kPartCurves | kPartDataOnly;
    if (contents & kHasTemplates)
        p |= kPartTemplate;
    return p ? p : uint16_t(kPartDataOnly);
}

uint16_t PlotLoadOptions::AllowedModes() const
{
    uint16_t m = 1u << kLoadDiagramParts;
    if (contents & kHasPage)
        m |= (1u << kLoadWholePlot) | (1u << kLoadSettings);
    if (contents & kHasDiagrams)
        m |= 1u << kLoadDiagrams;
    return m;
}

void PlotLoadOptions::SetTargetIndex(int32_t index)
{
    // Index -1 gives key 0, a new diagram. The curve key is reset only when the target changes.
    if (index + 1 != targetDiagram) {
        targetDiagram = index + 1;
        targetCurve = 1;
    }
}

bool PlotLoadOptions::SkipDialog() const
{
    if (multiState <= kMoreFilesFollow || !sameForFollowing || !ModeAllowed(mode))
        return false;
    if (mode == kLoadDiagrams)
        return true;
    // Replacing the axes is a choice within the axes part, not a part a
    // file offers.
    const uint16_t wanted = parts & uint16_t(~kPartReplaceAxes);
    // One wanted part the file lacks brings the dialog back: axes and curves do not fit a file
    // with curves alone.
    return mode == kLoadDiagramParts && (wanted & OfferedParts()) == wanted;
}

uint16_t PlotLoadOptions::InitialParts() const
{
    const uint16_t p = parts & (OfferedParts() | kPartReplaceAxes);
    // If nothing but the axes choice is left, the data part is preset.
    return (p & ~kPartReplaceAxes) ? p : uint16_t(kPartDataOnly);
}

void PlotLoadOptions::Accept(int16_t newMode, int32_t diagramKey, int32_t curveKey, uint16_t newParts, bool same)
{
    mode = newMode;
    targetDiagram = diagramKey;
    targetCurve = curveKey;
    parts = newParts;
    sameForFollowing = same ? 1 : 0;
    if (multiState == kMoreFilesFollow)
        multiState = kLaterFileOfBatch;
    abort = false;
}

void PlotLoadOptions::SkipFile()
{
    abort = false;
    sameForFollowing = 0;
}

uint32_t PlotLoadOptions::MergeFlags() const
{
    uint32_t flags = 0;
    if (parts & kPartAxes)
        flags |= PlotFile::kAxes;
    if (parts & kPartLayout)
        flags |= 0x80;
    if (parts & kPartTemplate)
        flags |= PlotFile::kTemplate;
    // Data alone wins over curves, which are then not read as objects.
    if ((parts & kPartCurves) && !(parts & kPartDataOnly))
        flags |= PlotFile::kCurves;
    return flags;
}

uint16_t PlotFileContents(const xdfile& f)
{
    uint16_t c = kHasData;
    const struct {
        uint16_t type, bit;
    } rows[] = {{XdfPlot, kHasPage},     {XdfDiagram, kHasDiagrams},       {XdfAxis, kHasAxes},
                {XdfCurve, kHasCurves}, {XdfCurveTemplate, kHasTemplates}};
    for (const auto& r : rows)
        if (f.CountEntries(r.type) > 0)
            c |= r.bit;
    return c;
}

int MoveChosenCurves(Diagram& from, const std::vector<int>& chosen, Diagram& to, int32_t c, bool overwrite)
{
    int moved = 0;
    int position = c >= 1 ? c - 1 : -1;
    for (int index : chosen) {
        // Each detached curve moves the later ones down: of 1 and 3, the second is found at 2. The
        // indices must ascend.
        Curve* curve = from.DetachCurve(index - moved);
        if (!curve)
            continue;
        ++moved;
        if (position < 0 || position > to.CurveCount()) {
            to.AppendCurve(curve);
            continue;
        }
        // Overwriting inserts first and then deletes the curve pushed behind: X at 1 in A B C
        // gives A X B C, then A X C. Past the end nothing is deleted.
        to.InsertCurve(curve, position);
        ++position;
        if (overwrite && position < to.CurveCount())
            to.DeleteCurve(position);
    }
    return moved;
}
