// The diagram and axis records of a plot: the diagram's head with the counts
// and first ordinals of its axes, curves and template, its settings, and the
// axis blocks keyed by diagram type and axis index. The readers bring records
// of every older version up to the current ones.
#include "diagram/PlotFile.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "data/DataFileError.h"
#include "data/XdfEntryType.h"
#include "data/xdfile.h"
#include "diagram/Axis.h"
#include "diagram/AxisGroup.h"
#include "diagram/Diagram.h"
#include "diagram/PlotRecordRead.h"

namespace {

// The head and the settings block form one fixed record; ReadDiagram takes the two apart again at
// DiagramRecordHead::kSize.
constexpr size_t kDiagramBytes = DiagramRecordHead::kSize + DiagramRecordHead::kBodySize;
// A slot number is group times 3 plus direction, so slot 7 is direction 1 of group 2.
constexpr int kAxisSlots = 3 * kMaxAxisGroups;
// The nominal direction of old upright axes, compared exactly.
constexpr double kFileUpright = 1.570796326794;
// Extent of the settings cleared for version-7 records.
constexpr size_t kV7ClearFrom = 1028, kV7ClearBytes = 880;

// True when first + count records of the type are in the directory.
bool InDirectory(const xdfile& f, uint16_t type, uint32_t first, uint32_t count)
{
    // An empty range passes whatever its first ordinal is; otherwise the last record must lie
    // within the directory.
    return count == 0 || first + count <= f.CountEntries(type);
}

// The diagram type and index an unhinted version-0 axis was written for,
// guessed from its nominal direction.
void GuessOldAxisSlot(const Axis& a, int32_t& index, int16_t& type)
{
    const double direction = a.angles[0];
    bool twoD;
    if (direction == 0) {
        // Direction 0 alone does not decide it: indices 3 and 9 count as 3D, 0 and 6 as 2D only
        // when side 1 has neither a grid nor a position.
        if (index == 3 || index == 9)
            twoD = false;
        else if (index == 0 || index == 6)
            twoD = a.sides[1].grid == 0 && a.sides[1].position == 0;
        else
            twoD = true;
    } else if (direction == kFileUpright) {
        twoD = a.name.find('Y') != std::string::npos || a.name.find("Rechte") != std::string::npos;
    } else {
        // The comparisons are exact, so a slightly different angle also ends up here as 3D.
        twoD = false;
    }
    type = twoD ? DT_2D : DT_3D;
    // Old 2D indices counted two directions to a group, the slots count three: 2 becomes 3, 3
    // becomes 4, 5 becomes 7.
    if (twoD)
        index = index / 2 * 3 + index % 2;
}

// Applies the changes of each version in turn, so a version-0 axis passes through all the blocks.
// It needs the placement already set, because the contour case asks for the diagram type and the
// direction.
void UpgradeAxis(Axis& a, int version)
{
    const int32_t index = a.placement.axisIndex;
    if (version <= 1) {
        // The old step ran between neighbouring ticks and n counted the parts of an interval. Now
        // the step spans the whole interval and the ticks inside it are counted: step 2 with n = 5
        // becomes step 10 with 4 intermediate ticks.
        const int16_t n = a.scale.intermediate;
        a.scale.step *= n;
        a.scale.intermediate = static_cast<int16_t>(n - 1);
        if (a.type >= AT_Log && n - 1 > 0)
            a.scale.logSubdivision = -2;
    }
    if (version <= 2) {
        a.labelStyle.sideFlags &= 0xF;
        // For contour axes of direction 0, bits 1 and 3 are copied down to bits 0 and 2, so flags
        // 2 become 3 and then take the default sides below.
        if (a.placement.diagType == DT_Contour && index % 3 == 0)
            a.labelStyle.sideFlags |= (a.labelStyle.sideFlags >> 1) & 5;
        // An axis with exactly one of the two low bits set repeats it in bits 4 and 5: flags 2
        // become 0x22. With none or both, the default sides are used.
        if (a.sidesMark == 0) {
            const uint16_t ticks = a.labelStyle.sideFlags & 3;
            if (ticks == 1 || ticks == 2)
                a.labelStyle.sideFlags = static_cast<uint16_t>((a.labelStyle.sideFlags & ~0x30u) | (ticks << 4));
            else
                a.SetDefaultSides(0x10);
        }
        a.sidesMark = 0;
    }
    if (a.type == 0)
        a.SetType(0, -1);
    a.version = Axis::kVersion;
}

// The settings of an older diagram record brought up to the current version
// (a block of version 6 keeps its palette colours until its first output).
void UpgradeSettings(Diagram& d)
{
    DiagSettings& s = d.s;
    // Kept from the start, because s.version may be set to 6 on the way while the later steps
    // still depend on the version that was read.
    const int v = s.version;
    // A margin of zero or below means an undrawn frame: -120 becomes 120 with frameDrawn 0. This
    // applies to every version, and a second pass changes nothing once the margin is positive.
    if (s.frameMargin <= 0) {
        s.frameMargin = static_cast<int16_t>(-s.frameMargin);
        s.frameDrawn = 0;
    }
    if (v == 0) {
        s.intermediateTickLength = 60;
        s.gridLineWidth = 50;
        s.raiseFactor *= 1.3;
        // The casts make negative numbers fail as well: -1 turns into 65535, which is above 16.
        if (static_cast<uint16_t>(s.legacyLegendBackground) > 16 || static_cast<uint16_t>(s.legendTransparent) > 1) {
            s.legacyLegendBackground = s.legendTransparent = 0;
            if (s.legacyBackground > 16 || s.legacyDataArea > 16) {
                s.legacyBackground = s.legacyDataArea = 0;
                s.legendFlags = 0;
            }
            d.ResetLights();
        } else if (s.lightingMode > 1) {
            d.ResetLights();
        }
        s.legendTitle.clear();
        s.legendFlags = 0;
        if (s.type == DT_2D) {
            // Needs the axes in the diagram already. Each two-bit pair with any bit set also gets
            // its low bit, so flags 0x08 become 0x0C.
            for (int i = 0; i < kAxisSlots; ++i) {
                if (Axis* a = d.GetAxisSlot(i)) {
                    for (int pair = 0; pair < 6; ++pair)
                        if (a->labelStyle.sideFlags & (3u << (2 * pair)))
                            a->labelStyle.sideFlags |= static_cast<uint16_t>(1u << (2 * pair));
                }
            }
        }
        s.frameParts = 5;
    }
    if (v <= 3) {
        // A box seen at 90 degrees whose space length is more than 100 times its height stood in
        // for a contour diagram, for example length 30000 with height 200. It becomes a real one,
        // and its length is halved.
        if (s.type != DT_2D && s.spaceLength > 100 * s.boxHeight && std::abs(s.spaceAngle - 90) <= 1e-5) {
            d.SetType(DT_Contour, false);
            s.spaceAngle = 40;
            s.spaceLength /= 2;
            s.boxHeight = s.boxWidth;
        }
        s.maxContourLines = 250;
    }
    if (v <= 4)
        s.legendFontSize = 100;
    if (v <= 5) {
        s.legendBackground = s.backgroundColor = s.dataAreaColor = kDiagNoColor;
        s.version = 6;
    }
    if (v <= 7 && v != 6) {
        // Everything from the arrow size to the reserved bytes.
        std::vector<uint8_t> bytes(DiagSettings::kSize);
        // The range to clear is given in record offsets, so the settings go through their stored
        // form: bytes 1028 to 1907 become zero and the fields outside come back as they were
        // written.
        WriteRecord(s, bytes.data());
        std::memset(bytes.data() + kV7ClearFrom, 0, kV7ClearBytes);
        ReadRecord(s, bytes.data());
    }
    if (v <= 8 && v != 6)
        s.contourAreaDensity = s.splineDensity;
    if (s.version != 6)
        s.version = DiagSettings::kVersion;
}

// Reads the axes into their slots and gives them to the diagram. The version is that of the
// diagram's settings; each axis also has its own, which ReadAxis handles. On an error the axes
// already placed stay in the diagram.
const char* ReadAxes(xdfile& f, const DiagramRecordHead& h, Diagram& d, int version)
{
    for (uint32_t i = 0; i < h.axisCount; ++i) {
        const int32_t ordinal = static_cast<int32_t>(h.firstAxis + i);
        int32_t index = f.GetEntryKey(ordinal, XdfAxis) & 0xFFF;
        if (version < 4 && d.Type() == DT_2D)
            index = index / 2 * 3 + index % 2;
        // The key leaves 12 bits for the index, up to 4095, so it is checked before it chooses a
        // slot.
        if (index >= kAxisSlots)
            return DataFileErrorText(DFE_BadObjectSize);
        auto a = std::make_unique<Axis>(&d);
        // ReadAxis uses the hint just for axes older than version 3; newer ones go by their own
        // key.
        const AxisHint hint{index, d.s.type};
        if (const char* error = ReadAxis(f, ordinal, *a, &hint))
            return error;
        if (version == 0 && a->labelStyle.roundingError == 0)
            a->labelStyle.roundingError = 10;
        if (version <= 2) {
            if (index % 3 == 0)
                a->labelStyle.tickLabelDistance -= 0.67;
            a->labelStyle.roundingError = 10;
        }
        // Links are 1-based slot numbers and move with the renumbered slots: link 4 is old index
        // 3, new index 4, so it becomes 5. Zero and below stay as they are.
        if (version < 4 && d.Type() == DT_2D && a->link > 0) {
            const int l = a->link - 1;
            a->link = static_cast<int16_t>(3 * (l / 2) + l % 2 + 1);
        }
        d.PutAxis(index % 3, index / 3, std::move(a));
    }
    return nullptr;
}

// Appends the curves in file order and passes each to the diagram. A curve that fails is dropped
// and ends the reading.
const char* ReadCurves(xdfile& f, const DiagramRecordHead& h, Diagram& d, bool link)
{
    for (uint32_t i = 0; i < h.curveCount; ++i) {
        auto c = std::make_unique<Curve>(d.Type());
        if (const char* error = ReadCurve(f, static_cast<int32_t>(h.firstCurve + i), *c, nullptr, false, link))
            return error;
        d.AppendCurve(c.release());
    }
    return nullptr;
}

}  // namespace

// Writes the head first, then axes, curves and template. The first ordinals are the directory
// counts before these are appended, so nothing else may add such records in between: with 7 axes
// in the file, a diagram of 3 gets ordinals 7 to 9.
const char* WriteDiagram(xdfile& f, const Diagram& d, uint16_t key, const std::string& name)
{
    DiagramRecordHead h;
    const int axes = d.CountAxes(true);
    h.axisCount = static_cast<uint16_t>(axes);
    h.firstAxis = static_cast<uint16_t>(f.CountEntries(XdfAxis));
    h.curveCount = static_cast<uint16_t>(d.CurveCount());
    h.firstCurve = static_cast<uint16_t>(f.CountEntries(XdfCurve));
    const Curve* templ = d.TemplateCurve();
    // Under this key the curves are left out, but the first one serves as template if the diagram
    // has none, so its style is kept.
    if (key == PlotFile::kNoCurvesKey) {
        h.curveCount = 0;
        if (!templ)
            templ = d.FirstCurve();
    } else if (key == PlotFile::kBareKey) {
        h.curveCount = 0;
        templ = nullptr;
    }
    h.hasTemplate = templ ? 1 : 0;
    h.templateOrdinal = static_cast<uint16_t>(f.CountEntries(XdfCurveTemplate));
    h.name = name;

    uint8_t record[kDiagramBytes];
    WriteRecord(h, record);
    WriteRecord(d.s, record + DiagramRecordHead::kSize);
    if (const char* error = f.WriteFixedRecord(XdfDiagram, record, kDiagramBytes, key))
        return error;

    int written = 0;
    for (int i = 0; i < kAxisSlots && written < axes; ++i) {
        const Axis* a = d.GetAxisSlot(i);
        if (!a)
            continue;
        uint8_t block[Axis::kSize];
        WriteRecord(*a, block);
        // The key packs the type above the slot: type 4 with slot 5 gives 16389, which ReadAxis
        // splits again.
        if (const char* error = f.WriteBlock(XdfAxis, block, Axis::kSize,
                                             static_cast<uint16_t>(d.Type() * 4096 + i)))
            return error;
        ++written;
    }
    for (const Curve* c = h.curveCount ? d.FirstCurve() : nullptr; c; c = c->next)
        if (const char* error = WriteCurve(f, *c, key, name, false))
            return error;
    if (templ)
        return WriteCurve(f, *templ, key, name, true);
    return nullptr;
}

// Empties the diagram before anything is checked, so its former content is gone even on failure.
// The settings are taken over only after the type and the record ranges have passed.
const char* ReadDiagram(xdfile& f, int32_t n, Diagram& d, uint32_t parts, std::string* name, bool link)
{
    d.Clear();
    uint8_t record[kDiagramBytes];
    DiagramRecordHead h;
    if (const char* error = ReadHeadAndBody(f, n, XdfDiagram, PlotFile::kDiagramTag, DFE_UnknownDiagram, record, h))
        return error;
    DiagSettings s;
    ReadRecord(s, record + DiagramRecordHead::kSize);
    if (s.type < DT_2D || s.type > DT_Contour)
        return DataFileErrorText(DFE_UnknownDiagram);
    if (!InDirectory(f, XdfAxis, h.firstAxis, h.axisCount) || !InDirectory(f, XdfCurve, h.firstCurve, h.curveCount))
        return DataFileErrorText(DFE_UnknownObject);
    if (name)
        *name = h.name;
    // Must precede the axes and curves, which are built for the type held in the diagram.
    d.s = s;
    d.ResetLayoutState();
    const int version = s.version;

    const char* error = nullptr;
    if (parts & PlotFile::kAxes)
        error = ReadAxes(f, h, d, version);
    if (!error && (parts & PlotFile::kCurves))
        error = ReadCurves(f, h, d, link);
    // A template is passed over without an error when the file holds no template records at all.
    if (!error && (parts & PlotFile::kTemplate) && h.hasTemplate && f.CountEntries(XdfCurveTemplate) > 0) {
        auto t = std::make_unique<Curve>(d.Type());
        error = ReadCurve(f, h.templateOrdinal, *t, nullptr, true, link);
        if (!error)
            d.SetTemplateCurve(std::move(t));
    }
    // Runs after the axes are read, since it changes axes of version 0 and may turn a box into a
    // contour diagram, while the stored indices belong to the old type. It also runs after an
    // error, on whatever was read.
    UpgradeSettings(d);
    d.UpdateAxisSlots();
    return error;
}

// Reads one axis and brings it to the current version; the hint may be null.
const char* ReadAxis(xdfile& f, int32_t n, Axis& a, const AxisHint* hint)
{
    uint8_t block[Axis::kSize];
    uint16_t key = 0;
    if (const char* error = f.ReadBlock(n, XdfAxis, block, Axis::kSize, &key))
        return error;
    ReadRecord(a, block);
    const int version = a.version;
    int32_t index = key & 0xFFF;
    // The type stands above the 12 bits of the index (contour: 4 x 4096).
    int16_t type = static_cast<int16_t>(key >> 12);
    if (hint && version < 3) {
        index = hint->index;
        type = hint->diagType;
    } else if (version == 0) {
        GuessOldAxisSlot(a, index, type);
    }
    // Set before UpgradeAxis, which reads both.
    a.placement.axisIndex = index;
    a.placement.diagType = type;
    UpgradeAxis(a, version);
    return nullptr;
}
