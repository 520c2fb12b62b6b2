// The curve records of a plot: the head with the ordinals of the curve's data
// set, extra arrays, contour and data-label blocks, the display record, and
// the records that follow it. Curves of a project refer to the project's
// data sets instead of storing their data (0xFFFF); old records are upgraded
// step by step to the current version.
#include "diagram/PlotFile.h"

#include <cstring>
#include <memory>

#include "base/Arry.h"
#include "base/LeBytes.h"
#include "data/CurveLayout.h"
#include "data/DataFileError.h"
#include "data/XdfEntryType.h"
#include "data/d2DSet.h"
#include "data/xdfile.h"
#include "diagram/ContourParams.h"
#include "diagram/Curve.h"
#include "diagram/PlotRecordRead.h"

namespace {

constexpr size_t kCurveBytes = CurveRecordHead::kSize + CurveRecordHead::kBodySize;
constexpr int32_t kGridCount = 30000;
// Offsets in the display record.
constexpr size_t kExtraValuesAt = 1400, kExtraKindsAt = 1448;
constexpr size_t kAreaColorsAt = 1364, kAreaColorBytes = 36;
constexpr size_t kOldPairAt = 1380, kOldPairBytes = 8;

constexpr auto kDouble = static_cast<int32_t>(ArryElemType::Double);

bool IsProject(const xdfile& f)
{
    return (f.GetKind() & 0xFFFFFF00u) == (PlotFile::kProjectKind & 0xFFFFFF00u);
}

void DropArrays(Arry* arrays[3])
{
    for (int i = 0; i < 3; ++i) {
        delete arrays[i];
        arrays[i] = nullptr;
    }
}

// The curve takes the arrays when they fit its dimension.
const char* GiveData(Curve& c, Arry* arrays[3])
{
    if (c.form.dimension == 2) {
        delete arrays[2];
        arrays[2] = nullptr;
    }
    const uint32_t shape = GetSetShape(arrays[0], arrays[1], arrays[2]);
    const bool fits = c.form.dimension == 2 ? (shape & DSS_XYPairs) != 0 : (shape & (DSS_Grid | DSS_Points)) != 0;
    if (!fits) {
        DropArrays(arrays);
        return DataFileErrorText(DFE_UnknownCurve);
    }
    c.SetData(arrays[0], arrays[1], arrays[2], true, false);
    return nullptr;
}

// The display record of an older version brought up to date; byte areas
// first, the fields after (their steps follow the byte clears).
void UpgradeBytes(uint8_t* body, int v)
{
    if (v <= 2)
        std::memset(body + kAreaColorsAt, 0, kAreaColorBytes);
    if (v <= 8)
        std::memset(body + kOldPairAt, 0, kOldPairBytes);
}

void UpgradeFields(Curve& c, int v)
{
    if (v == 0)
        c.SetSymbol(c.style.symbol, 100);
    if (v <= 1) {
        c.form.exchanged = 0;
        c.section.position = 0.5;
        c.section.mode = -2;
    }
    if (v <= 3)
        c.colors.saturation = 70;
    if (v <= 10)
        c.style.maxSlope = 9000;
    if (c.style.maxSlope == 0 && v <= 11)
        c.style.maxSlope = 9000;
    if (c.colorRef.steps == 0)
        c.colorRef.steps = 64;
    // Versions 5 and 6 keep their palette numbers until the first output
    // converts them; older ones become 5 or 6 for that, newer ones current.
    c.version = v == 0 ? 5 : v <= 4 ? 6 : v <= 6 ? static_cast<uint16_t>(v) : Curve::kVersion;
}

// The curve's data: from the data-set record, from the project (link) or a
// store data set of the stream when they were not stored.
const char* ReadCurveData(xdfile& f, const CurveRecordHead& h, Curve& c, bool link, int v, int32_t& firstExtra)
{
    Arry* arrays[3] = {nullptr, nullptr, nullptr};
    if (h.dataSet == PlotFile::kNotStored) {
        if (v < 10)
            firstExtra -= c.form.dimension;
        if (link) {
            c.SetEmptyData(h.dataSetIndex, false);
            return nullptr;
        }
        if (f.FindStoreSet(static_cast<uint32_t>(h.dataSetIndex), arrays) != nullptr) {
            DropArrays(arrays);
            c.SetEmptyData(h.dataSetIndex, false);
            return nullptr;
        }
        return GiveData(c, arrays);
    }
    if (const char* error = f.ReadDataSetArrays(h.dataSet, arrays, 0, kDouble, nullptr, nullptr))
        return error;
    return GiveData(c, arrays);
}

// The extra arrays from the first one on: to the slots the mask names, or
// (a mask with only a count) to the slots of array kind.
const char* ReadExtraArrays(xdfile& f, uint16_t mask, int32_t first, Curve& c)
{
    const uint32_t count = mask & 0xF;
    const uint32_t named = (mask >> 4) & 0x3F;
    if (count == 0 && named == 0)
        return nullptr;
    if (first < 0)
        return DataFileErrorText(DFE_UnknownObject);
    int32_t next = first;
    uint32_t read = 0;
    for (int slot = 0; slot < 6; ++slot) {
        const bool wanted = named ? (named & (1u << slot)) != 0 : (read < count && c.SlotAt(slot).kind == EK_Array);
        if (!wanted)
            continue;
        Arry* a = nullptr;
        if (const char* error = f.ReadArray(next++, a, 0, kDouble))
            return error;
        c.AttachExtraArray(slot, std::unique_ptr<Arry>(a));
        ++read;
    }
    return nullptr;
}

template <class R>
const char* ReadParams(xdfile& f, uint16_t stored, uint16_t type, R& params)
{
    uint8_t block[R::kSize];
    if (const char* error = f.ReadBlock(stored - 1, type, block, R::kSize, nullptr))
        return error;
    ReadRecord(params, block);
    return nullptr;
}

template <class R>
const char* WriteParams(xdfile& f, uint16_t type, const R& params)
{
    uint8_t block[R::kSize];
    WriteRecord(params, block);
    return f.WriteBlock(type, block, R::kSize, 0);
}

}  // namespace

const char* WriteCurve(xdfile& f, const Curve& c, uint16_t key, const std::string& name, bool isTemplate)
{
    CurveRecordHead h;
    const int dims = c.form.dimension == 3 ? 3 : 2;
    bool stored = false;
    if (!isTemplate) {
        h.firstExtra = static_cast<uint16_t>(f.CountEntries(XdfArray));
        h.dataSetIndex = c.Data() ? c.Data()->dataSetNumber : -1;
        if (h.dataSetIndex >= 0 && IsProject(f)) {
            h.dataSet = PlotFile::kNotStored;
        } else {
            stored = true;
            h.dataSet = static_cast<uint16_t>(f.CountEntries(XdfDataSet));
            h.firstExtra = static_cast<uint16_t>(h.firstExtra + dims);
        }
        h.extraMask = static_cast<uint16_t>(c.ExtraSlotMask());
    }
    const ContourParams* contour = c.GetContourParams();
    const DataLabelParams* labels = c.GetDataLabelParams();
    if (contour)
        h.contour = static_cast<uint16_t>(f.CountEntries(XdfContour) + 1);
    if (labels)
        h.dataLabels = static_cast<uint16_t>(f.CountEntries(XdfDataLabel) + 1);
    h.name = name;

    uint8_t record[kCurveBytes];
    WriteRecord(h, record);
    uint8_t* body = record + CurveRecordHead::kSize;
    WriteRecord(c, body);
    // The slots' values and kinds as they are now.
    for (int s = 0; s < 6; ++s) {
        PutF64LE(body + kExtraValuesAt + 8 * s, c.SlotAt(s).value);
        PutU16LE(body + kExtraKindsAt + 2 * s, static_cast<uint16_t>(c.SlotAt(s).kind));
    }
    if (const char* error =
            f.WriteFixedRecord(isTemplate ? XdfCurveTemplate : XdfCurve, record, kCurveBytes, key))
        return error;

    if (stored) {
        const Arry* arrays[3] = {c.RawArray(0), c.RawArray(1), dims == 3 ? c.RawArray(2) : nullptr};
        if (const char* error = f.WriteArrays(arrays, dims == 3 ? kGridCount : 2, 0, "", 0))
            return error;
    }
    // The extra arrays go with the curve also when its data stay in the
    // project: the head announces them, and the reader takes them from here.
    for (int s = 0; s < 6 && !isTemplate; ++s) {
        if (const Arry* a = c.SlotAt(s).values.get())
            if (const char* error = f.WriteArray(*a, 0, static_cast<uint16_t>(s)))
                return error;
    }
    if (labels)
        if (const char* error = WriteParams(f, XdfDataLabel, *labels))
            return error;
    if (contour)
        return WriteParams(f, XdfContour, *contour);
    return nullptr;
}

const char* ReadCurve(xdfile& f, int32_t n, Curve& c, std::string* name, bool isTemplate, bool link)
{
    uint8_t record[kCurveBytes];
    CurveRecordHead h;
    if (const char* error = ReadHeadAndBody(f, n, isTemplate ? XdfCurveTemplate : XdfCurve, PlotFile::kCurveTag,
                                            DFE_UnknownCurve, record, h))
        return error;
    uint8_t* body = record + CurveRecordHead::kSize;
    const int v = GetU16LE(body + 1656);
    const int16_t dimension = GetI16LE(body + 1362);
    if (!isTemplate && dimension != 2 && dimension != 3)
        return DataFileErrorText(DFE_UnknownCurve);
    if (name)
        *name = h.name;
    if (v == 0)
        h.contour = h.dataLabels = 0;

    c.Release();
    UpgradeBytes(body, v);
    ReadRecord(c, body);
    c.next = nullptr;
    c.dataSet = nullptr;
    UpgradeFields(c, v);

    int32_t firstExtra = h.firstExtra;
    if (!isTemplate)
        if (const char* error = ReadCurveData(f, h, c, link, v, firstExtra))
            return error;
    c.RestoreExtraSlots();
    if (v < 11) {
        for (int s = 0; s < 6; ++s) {
            double* value = &c.extraData.storedValues[s];
            if (c.extraData.storedKinds[s] == EK_Array && *value != 0 && *value != 1)
                *value = 0;
        }
        c.RestoreExtraSlots();
    }
    if (!isTemplate)
        if (const char* error = ReadExtraArrays(f, h.extraMask, firstExtra, c))
            return error;
    if (h.dataLabels) {
        DataLabelParams p;
        if (const char* error = ReadParams(f, h.dataLabels, XdfDataLabel, p))
            return error;
        if (v < 8 && p.angle < 0)
            p.angle = -360;
        c.SetDataLabelParams(p);
    }
    if (h.contour) {
        ContourParams p;
        if (const char* error = ReadParams(f, h.contour, XdfContour, p))
            return error;
        if (v < 8 && p.labelAngle < 0)
            p.labelAngle = -360;
        c.SetContourParams(p);
    }
    return nullptr;
}
