// Reads every record of the diagram model from arbitrary bytes and works the
// result: a diagram's settings, axes by their file key, curves with small
// data, the curve layout and parameter blocks, then copies, type changes,
// exchanges of X and Y, projections, ranges and deletions. Shared by the
// fuzz target and the seeded-mutation test; it must return for any input
// without a crash, a hang or an unbounded allocation.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/Arry.h"
#include "base/Errors.h"
#include "data/CurveLayoutX.h"
#include "diagram/ContourParams.h"
#include "diagram/CurveLayoutOps.h"
#include "diagram/Diagram.h"

namespace diagram_fuzz {

// Consumes the input record by record; short input reads as zeros.
class Feed {
public:
    Feed(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    const uint8_t* Take(size_t n)
    {
        buf_.assign(n, 0);
        if (pos_ < size_) {
            const size_t k = std::min(n, size_ - pos_);
            std::memcpy(buf_.data(), data_ + pos_, k);
        }
        pos_ += n;
        return buf_.data();
    }
    uint16_t Word()
    {
        const uint8_t* p = Take(2);
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    bool More() const { return pos_ < size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    std::vector<uint8_t> buf_;
};

inline Arry* SmallArray(Feed& f, uint32_t n)
{
    auto* a = new Arry();
    a->Init1D(ArryElemType::Double, n);
    for (uint32_t i = 0; i < n; ++i) {
        double v;
        std::memcpy(&v, f.Take(8), 8);
        std::memcpy(a->Elem1D(i), &v, 8);
    }
    return a;
}

inline void WorkDiagram(Diagram& d)
{
    for (int type : {DT_3D, DT_Contour, DT_2D, d.Type() == DT_2D ? DT_3D : DT_2D}) {
        d.ChangeType(type);
        d.ExchangeXY();
        d.ComputeProjection();
        d.SyncLinkedAxes();
        for (int i = 0; i < 3 * kMaxAxisGroups; ++i) {
            d.ResolveAxisLink(i, i % 2 == 0, i % 3 == 0);
            d.FindAxis(i % 3, i / 3, static_cast<uint32_t>(i) & 11);
        }
        for (Curve* c = d.FirstCurve(); c; c = c->next) {
            double r[2];
            for (int dir = 0; dir < 3; ++dir) {
                try {
                    c->DataRange(dir, d.ValidDirections(), r, true, d.LogMaskFor(c, dir));
                } catch (const AnyError&) {
                }
                d.ReferenceAxis(dir, c);
            }
            c->NextPattern();
            c->NextSymbol(0);
            c->NextDensity();
            c->NextWidth();
            c->HasColorRef();
            c->IsValid();
        }
    }
    Diagram copy(d, true);
    Diagram own(d, false);
    own.SaveUndoCopy();
    copy.DeleteAxisGroup(1);
    copy.DeleteCurve(0);
}

// Reads a diagram (settings, legend, axes, curves with small data) from f.
inline void ReadDiagram(Feed& f, Diagram& d)
{
    ReadRecord(d.s, f.Take(DiagSettings::kSize));
    if (d.s.type < DT_2D || d.s.type > DT_Contour)
        d.s.type = DT_2D;
    DiagLegend legend;
    ReadRecord(legend, f.Take(DiagLegend::kSize));
    d.SetLegend(legend);

    // Axes by their file key DiagType x 4096 + index (12 bits of index).
    const int axes = f.Word() % 8;
    for (int i = 0; i < axes; ++i) {
        const uint16_t key = f.Word();
        auto a = std::make_unique<Axis>(nullptr);
        ReadRecord(*a, f.Take(Axis::kSize));
        const int index = key % 4096;
        d.PutAxis(index % 3, index / 3, std::move(a));
    }
    const int curves = f.Word() % 4;
    for (int i = 0; i < curves; ++i) {
        auto* c = new Curve(d.Type());
        ReadRecord(*c, f.Take(Curve::kSize));
        c->ClearData();
        const uint32_t n = 1 + f.Word() % 5;
        const bool threeD = n % 2 == 1;
        c->SetData(SmallArray(f, n), SmallArray(f, n), threeD ? SmallArray(f, n) : nullptr, true, false);
        ContourParams cp;
        ReadRecord(cp, f.Take(ContourParams::kSize));
        c->SetContourParams(cp);
        DataLabelParams dl;
        ReadRecord(dl, f.Take(DataLabelParams::kSize));
        c->SetDataLabelParams(dl);
        c->SetExtraData(f.Word() % 8, c->RawArray(1), f.Word() % 2, true);
        CurveLayoutX layout;
        ReadRecord(static_cast<CurveLayout&>(layout), f.Take(CurveLayout::kSize));
        c->ApplyLayout(layout);
        InitLayoutFromCurve(layout, *c);
        std::string joined;
        c->GetTextString(0, joined);
        c->SetTextString(0, joined + joined);
        if (!d.AddPrepared(c, c->form.groupMask, i % 2))
            continue;
    }
}

inline void DiagramReadAll(const uint8_t* data, size_t size)
{
    Feed f(data, size);
    Diagram d;
    ReadDiagram(f, d);
    WorkDiagram(d);
}

}  // namespace diagram_fuzz
