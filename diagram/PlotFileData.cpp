// Data records read as the arrays of a curve (an array, a data set or a
// store data set, arranged into X, Y and Z), and the copy of one plot record
// with everything that belongs to it into another stream.
#include "diagram/PlotFile.h"

#include <memory>

#include "base/Arry.h"
#include "base/LeBytes.h"
#include "data/DataFileError.h"
#include "data/SplitComplex.h"
#include "data/XdfEntryType.h"
#include "data/d2DSet.h"
#include "data/xdfile.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"

namespace {

constexpr const char* kNoArrayDataText = "Das Array enthält keine Daten!";
constexpr const char* kNotACurveText = "Die Daten sind nicht als Kurve darstellbar!";
constexpr const char* kUnknownTypeText = "? XDF_???";

void Drop(Arry* arrays[3])
{
    for (int i = 0; i < 3; ++i) {
        delete arrays[i];
        arrays[i] = nullptr;
    }
}

Arry* IndexArray(uint32_t n)
{
    auto* a = new Arry();
    a->Init1D(ArryElemType::Double, n);
    for (uint32_t i = 0; i < n; ++i) {
        const double v = i;
        PutF64LE(a->Elem1D(i), v);
    }
    return a;
}

// One array record as double arrays: a complex one as real and imaginary
// parts.
const char* ReadOneArray(xdfile& f, int32_t n, Arry* arrays[3], std::string* title)
{
    Arry* read = nullptr;
    if (const char* error = f.ReadArray(n, read, 0, -1))
        return error;
    std::unique_ptr<Arry> a(read);
    if (!a || a->IsEmpty() || a->GetElemCount() == 0)
        return kNoArrayDataText;
    if (a->ElemType() == ArryElemType::Complex) {
        arrays[0] = new Arry();
        arrays[1] = new Arry();
        SplitComplex(*a, arrays[0], arrays[1], 2);
        if (title)
            *title = "Im vs. Re";
        return nullptr;
    }
    if (a->ElemType() != ArryElemType::Double) {
        auto d = std::make_unique<Arry>();
        d->InitCopy(*a, ArryElemType::Double, 0);
        a = std::move(d);
    }
    arrays[0] = a.release();
    return nullptr;
}

// The arrays closed up and arranged as a curve's X, Y and Z.
const char* Arrange(Arry* arrays[3])
{
    // Arrays without elements are empty slots (a set stores them for the
    // slots it has no array in).
    for (int i = 0; i < 3; ++i) {
        if (arrays[i] && (arrays[i]->IsEmpty() || arrays[i]->GetElemCount() == 0)) {
            delete arrays[i];
            arrays[i] = nullptr;
        }
    }
    while (!arrays[0] && (arrays[1] || arrays[2])) {
        arrays[0] = arrays[1];
        arrays[1] = arrays[2];
        arrays[2] = nullptr;
    }
    if (!arrays[0])
        return kNotACurveText;
    if (!arrays[1]) {
        // One array: Y over its index, or a matrix over the indices of its
        // two dimensions.
        Arry* only = arrays[0];
        arrays[0] = nullptr;
        if (only->Rank() == 1) {
            arrays[0] = IndexArray(only->GetSize1D());
            arrays[1] = only;
            return nullptr;
        }
        if (only->Rank() == 2) {
            int32_t counts[10] = {};
            only->GetCounts(counts);
            arrays[0] = IndexArray(static_cast<uint32_t>(counts[0]));
            arrays[1] = IndexArray(static_cast<uint32_t>(counts[1]));
            arrays[2] = only;
            if (GetSetShape(arrays[0], arrays[1], arrays[2]) & DSS_Grid)
                return nullptr;
            Drop(arrays);
            return kNotACurveText;
        }
        delete only;
        return kNotACurveText;
    }
    const uint32_t shape = GetSetShape(arrays[0], arrays[1], arrays[2]);
    if (arrays[2] && (shape & (DSS_Grid | DSS_Points)))
        return nullptr;
    if (shape & DSS_XYPairs) {
        delete arrays[2];
        arrays[2] = nullptr;
        return nullptr;
    }
    Drop(arrays);
    return kNotACurveText;
}

}  // namespace

const char* ReadDataObject(xdfile& f, int32_t n, uint16_t type, Arry* arrays[3], std::string* title)
{
    for (int i = 0; i < 3; ++i)
        arrays[i] = nullptr;
    if (title)
        title->clear();
    const char* error = nullptr;
    switch (type) {
    case XdfArray:
        error = ReadOneArray(f, n, arrays, title);
        break;
    case XdfDataSet:
        error = f.ReadDataSetArrays(n, arrays, 0, static_cast<int32_t>(ArryElemType::Double), title, nullptr);
        break;
    case XdfStoreSet:
        error = f.ReadStoreSet(n, arrays, title, nullptr);
        break;
    default:
        return kUnknownTypeText;
    }
    if (!error)
        error = Arrange(arrays);
    if (error)
        Drop(arrays);
    return error;
}

const char* ReadDataObjectIntoCurve(xdfile& f, int32_t n, uint16_t type, Curve& c, std::string* title)
{
    Arry* arrays[3];
    if (const char* error = ReadDataObject(f, n, type, arrays, title))
        return error;
    c.SetData(arrays[0], arrays[1], arrays[2], true, false);
    return nullptr;
}

const char* CopyPlotRecord(xdfile& source, uint16_t type, int32_t ordinal, xdfile& target)
{
    const uint16_t key = source.GetEntryKey(ordinal, type);
    std::string name;
    switch (type) {
    case XdfDiagram: {
        Diagram d;
        if (const char* error = ReadDiagram(source, ordinal, d, PlotFile::kEverything, &name, false))
            return error;
        return WriteDiagram(target, d, key, name);
    }
    case XdfCurve: {
        Curve c(2);
        if (const char* error = ReadCurve(source, ordinal, c, &name, false, false))
            return error;
        return WriteCurve(target, c, key, name, false);
    }
    case XdfPlot: {
        uint8_t head[PlotPageHead::kSize];
        std::vector<uint32_t> palette;
        PlotPageCounts counts;
        if (const char* error = ReadPageRaw(source, ordinal, head, palette, counts))
            return error;
        // The diagrams follow the page in the target as they did in the source.
        PutU16LE(head + 6, static_cast<uint16_t>(target.CountEntries(XdfDiagram)));
        if (const char* error =
                WritePageRaw(target, head, palette.data(), static_cast<uint16_t>(palette.size()), key))
            return error;
        for (int32_t i = 0; i < counts.diagrams; ++i) {
            if (const char* error = CopyPlotRecord(source, XdfDiagram, counts.first + i, target))
                return error;
        }
        return nullptr;
    }
    default:
        return DataFileErrorText(DFE_UnknownObject);
    }
}
