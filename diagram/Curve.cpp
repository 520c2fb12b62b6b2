// Curves: defaults, copies, styles taken from a template, and the data
// attachment with its counted sharing.
#include "diagram/Curve.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "base/Arry.h"
#include "data/d2DSet.h"

namespace {

// The stored part of a curve with every default, as bytes (2D diagram).
const std::array<uint8_t, Curve::kSize>& DefaultCurveBytes()
{
    // Built once, on first use. The -1 keeps the constructor from calling Init, which itself reads
    // these bytes and would otherwise re-enter this initialiser before it had finished.
    static const std::array<uint8_t, Curve::kSize> bytes = [] {
        std::array<uint8_t, Curve::kSize> b{};
        std::unique_ptr<Curve> c(new Curve(-1));   // -1: members as declared
        WriteRecord(*c, b.data());
        return b;
    }();
    return bytes;
}

}  // namespace

Curve::Curve(int diagType)
{
    if (diagType >= 0)
        Init(diagType);
}

Curve::Curve(const Curve& other, bool share)
{
    // The stored dimension comes along with the settings, so this constructor never sets it,
    // unlike ShareDataOf.
    CopySettings(other);
    if (share)
        TakeData(other.data_);
    else if (other.data_) {
        auto* d = new CurveData(other.data_->Get(0), other.data_->Get(1), other.data_->Get(2),
                                d3DPtrSet::CopyAsDouble);
        d->dataSetNumber = other.data_->dataSetNumber;
        TakeData(d);
    }
    // This has to follow CopySettings, which empties the extra-data slots.
    CopyExtraData(other, share);
}

Curve::~Curve()
{
    Release();
}

void Curve::Init(int diagType)
{
    // Fields the defaults leave as they are.
    const int16_t keepMesh = legacy.meshColor;
    // ReadRecord below overwrites every field of the stored record, so the fields that must
    // survive are saved here and put back afterwards. In a new curve they hold their member
    // initialisers.
    double keepRanges[4] = {poly.rangeA[0], poly.rangeA[1], poly.rangeB[0], poly.rangeB[1]};
    double keepCoeffs[11];
    std::copy(std::begin(poly.coeffs), std::end(poly.coeffs), keepCoeffs);
    uint8_t keepTail[sizeof reserved.e];
    std::copy(std::begin(reserved.e), std::end(reserved.e), keepTail);
    const int16_t keepLegacy[3] = {legacy.fillColor, legacy.colorA, legacy.colorB};
    double keepExtraValues[6];
    uint16_t keepExtraKinds[6];
    std::copy(std::begin(extraData.storedValues), std::end(extraData.storedValues), keepExtraValues);
    std::copy(std::begin(extraData.storedKinds), std::end(extraData.storedKinds), keepExtraKinds);

    // Only what Fields visits changes here; the attached data, the parameter blocks and the
    // extra-data slots stay.
    ReadRecord(*this, DefaultCurveBytes().data());

    legacy.meshColor = keepMesh;
    poly.rangeA[0] = keepRanges[0];
    poly.rangeA[1] = keepRanges[1];
    poly.rangeB[0] = keepRanges[2];
    poly.rangeB[1] = keepRanges[3];
    std::copy(std::begin(keepCoeffs), std::end(keepCoeffs), poly.coeffs);
    std::copy(std::begin(keepTail), std::end(keepTail), reserved.e);
    legacy.fillColor = keepLegacy[0];
    legacy.colorA = keepLegacy[1];
    legacy.colorB = keepLegacy[2];
    std::copy(std::begin(keepExtraValues), std::end(keepExtraValues), extraData.storedValues);
    std::copy(std::begin(keepExtraKinds), std::end(keepExtraKinds), extraData.storedKinds);
    colorRef.x = diagType == 3 ? 1.0 : 1.1;
}

void Curve::Release()
{
    ClearAllExtraData();
    contour_.reset();
    dataLabels_.reset();
    TakeData(nullptr);
}

// Every change of data_ passes through here, which keeps the count right; null just detaches. The
// new block is counted before the old one is released: for a block already attached with count 1
// it goes 1, 2, 1, whereas the reverse order would reach 0 and delete the block about to be kept.
void Curve::TakeData(CurveData* data)
{
    if (data)
        ++data->refCount;
    if (data_ && --data_->refCount <= 0)
        delete data_;
    data_ = data;
}

void Curve::CopySettings(const Curve& other)
{
    // For the curve itself, Init would wipe the settings before they were read and the data would
    // be dropped.
    if (&other == this)
        return;
    Init(2);
    // The copy goes through the record bytes, so a member added to Fields is copied without a
    // change here, while one outside Fields needs its own line below.
    std::array<uint8_t, kSize> bytes;
    WriteRecord(other, bytes.data());
    ReadRecord(*this, bytes.data());
    TakeData(nullptr);
    dataSet = nullptr;
    ClearAllExtraData();
    contour_.reset(other.contour_ ? new ContourParams(*other.contour_) : nullptr);
    dataLabels_.reset(other.dataLabels_ ? new DataLabelParams(*other.dataLabels_) : nullptr);
}

bool Curve::ApplyStyleOf(const Curve* templ)
{
    if (!templ)
        return false;
    if (templ == this)
        return true;
    form.groupMask = templ->form.groupMask;
    ApplyLayout(templ->GetLayout());
    // Mode 0 makes PolynomialShapesValues false, so the curve's own polynomial no longer alters
    // the shown values.
    poly.mode = 0;
    dataLabels_.reset(templ->dataLabels_ ? new DataLabelParams(*templ->dataLabels_) : nullptr);
    contour_.reset(templ->contour_ ? new ContourParams(*templ->contour_) : nullptr);
    extraData.mode = templ->extraData.mode;
    for (int s = 0; s < 6; ++s) {
        // An array slot of the template is tied to the template's points, so this curve's slot
        // then keeps its own kind and value. Slots are compared in data order, without regard to
        // exchanged axes.
        if (templ->extra_[s].kind != EK_Array) {
            extra_[s].kind = templ->extra_[s].kind;
            extra_[s].value = templ->extra_[s].value;
        }
    }
    return true;
}

CurveLayout Curve::GetLayout() const
{
    CurveLayout l;
    l.symbol = style.symbol;
    l.symbolSize = style.symbolSize;
    l.line = GetLineStyle();
    l.surfaceLines = style.surfaceLines;
    l.surfaceMesh = style.surfaceMesh;
    GetBars(l.bars);
    GetColors(l.colors);
    GetColorRef(l.colorRef);
    l.maxSlope = style.maxSlope;
    return l;
}

// The counterpart of GetLayout: that one gathers the settings, this one mostly passes them through
// the setters.
void Curve::ApplyLayout(const CurveLayout& l)
{
    SetColors(l.colors);
    SetLineStyle(l.line);
    SetSymbol(l.symbol, l.symbolSize);
    SetSurfaceMode(l.surfaceMesh, l.surfaceLines != 0);
    SetBars(l.bars);
    SetColorRef(l.colorRef);
    style.maxSlope = l.maxSlope;
}

// ---- data

uint32_t Curve::Shape() const
{
    // Without data the shape is 0, so no DSS_ bit test on it succeeds.
    return data_ ? data_->GetShape() : 0;
}

void Curve::KeepExtraIfShapeSame(uint32_t oldShape, bool keepExtra)
{
    // Extra data survives only when the caller asks for it and the new data has the old shape.
    // Callers therefore read Shape() before TakeData, which may delete the old block.
    if (!keepExtra || oldShape != Shape())
        ClearAllExtraData();
}

void Curve::SetData(Arry* x, Arry* y, Arry* z, bool adopt, bool keepExtra)
{
    const uint32_t old = Shape();
    TakeData(new CurveData(x, y, z, adopt ? d3DPtrSet::HandOver : d3DPtrSet::Refer));
    KeepExtraIfShapeSame(old, keepExtra);
    form.dimension = z ? 3 : 2;
}

void Curve::ReplaceData(Arry* x, Arry* y, Arry* z, bool reference, bool keepExtra)
{
    const uint32_t old = Shape();
    // The new block is built before TakeData lets go of the old one, so arrays from the curve's
    // own data still exist while they are copied.
    TakeData(new CurveData(x, y, z, reference ? d3DPtrSet::Refer : d3DPtrSet::CopyAsDouble));
    KeepExtraIfShapeSame(old, keepExtra);
    form.dimension = z ? 3 : 2;
}

bool Curve::AttachDataSetArrays(d2DSet& set, bool reference, bool keepExtra)
{
    // The kind is tested before anything changes, so a set without a usable shape leaves the curve
    // as it was. The kind then becomes the dimension, where SetData goes by z alone.
    const int kind = ShapeKindOf(GetSetShape(&set.X, &set.Y, set.HasZ() ? &set.Z : nullptr));
    if (kind == 0)
        return false;
    const uint32_t old = Shape();
    auto* d = new CurveData();
    d->SetFromSet(set, reference ? d3DPtrSet::Refer : d3DPtrSet::CopyAsDouble);
    TakeData(d);
    KeepExtraIfShapeSame(old, keepExtra);
    form.dimension = static_cast<int16_t>(kind);
    return true;
}

bool Curve::AttachDataSet(d2DSet& set, bool keepExtra)
{
    const int kind = ShapeKindOf(GetSetShape(&set.X, &set.Y, set.HasZ() ? &set.Z : nullptr));
    if (kind == 0)
        return false;
    const uint32_t old = Shape();
    auto* d = new CurveData();
    d->SetFromSet(set, d3DPtrSet::TakeOver);
    TakeData(d);
    KeepExtraIfShapeSame(old, keepExtra);
    form.dimension = static_cast<int16_t>(kind);
    return true;
}

void Curve::ShareDataOf(const Curve& other, bool share)
{
    if (&other == this)
        return;
    // When other has no data, both cases detach this curve's data too.
    if (share || !other.data_) {
        TakeData(other.data_);
    } else {
        auto* d = new CurveData(other.data_->Get(0), other.data_->Get(1), other.data_->Get(2),
                                d3DPtrSet::CopyAsDouble);
        d->dataSetNumber = other.data_->dataSetNumber;
        TakeData(d);
    }
    form.dimension = other.form.dimension;
    CopyExtraData(other, share);
}

void Curve::SetEmptyData(int32_t dataSetNumber, bool keepExtra)
{
    // The block has no arrays but carries the data set number, and the dimension stays, so
    // AttachArrays can fill it in later. Shapes are not compared here, as an empty block would
    // rarely match the old one.
    auto* d = new CurveData();
    d->dataSetNumber = dataSetNumber;
    TakeData(d);
    if (!keepExtra)
        ClearAllExtraData();
}

bool Curve::AttachArrays(d2DSet* set, bool /*keepExtra*/)
{
    if (!set || form.dimension == 0 || !data_)
        return false;
    const uint32_t shape = GetSetShape(&set->X, &set->Y, set->HasZ() ? &set->Z : nullptr);
    // The dimension is a condition here, not a result: 2 needs XY pairs, any other value a grid or
    // points.
    const bool fits = form.dimension == 2 ? (shape & DSS_XYPairs) != 0 : (shape & (DSS_Grid | DSS_Points)) != 0;
    if (!fits)
        return false;
    // The arrays go into the existing block, so every curve sharing it sees them.
    data_->SetArray(0, &set->X, d3DPtrSet::Refer);
    data_->SetArray(1, &set->Y, d3DPtrSet::Refer);
    if (form.dimension == 3)
        data_->SetArray(2, &set->Z, d3DPtrSet::Refer);
    return true;
}

void Curve::ClearData()
{
    TakeData(nullptr);
    contour_.reset();
    dataLabels_.reset();
    form.dimension = 0;
    ClearAllExtraData();
}

void Curve::DropData(bool keepExtra)
{
    TakeData(nullptr);
    if (!keepExtra)
        ClearAllExtraData();
    // With dimension 0, IsValid and HasValidShape fail and AttachArrays refuses. Unlike ClearData,
    // the contour and label parameters stay.
    form.dimension = 0;
}

Arry* Curve::GetArray(int d) const
{
    if (d < 0 || d > 2)
        return nullptr;
    // d is a direction as displayed: with exchanged axes 0 reads array 1 and 1 reads array 0,
    // while 2 is unaffected. RawArray and GetArrays use data order.
    return RawArray(DirectionOf(d));
}

void Curve::GetArrays(Arry* out[3]) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = RawArray(i);
}

void Curve::ToDataSet(d2DSet& set) const
{
    set.SetArrays(RawArray(0), RawArray(1), RawArray(2), 0);
}

int32_t Curve::PointCount() const
{
    // The count is the length of the displayed Y array, which is the data's X when the axes are
    // exchanged.
    const Arry* a = GetArray(1);
    if (!a || a->IsEmpty())
        return 0;
    return static_cast<int32_t>(a->GetDimSize(0));
}

bool Curve::HasGridZ() const
{
    const Arry* z = RawArray(2);
    return form.dimension == 3 && z && z->Rank() == 2;
}

bool Curve::IsValid() const
{
    if (!data_ || form.dimension < 2)
        return false;
    for (int d = 0; d < form.dimension; ++d) {
        const Arry* a = GetArray(d);
        if (!a || a->GetElemCount() == 0)
            return false;
    }
    // Two slots belong to each direction, so dimension 2 checks slots 0 to 3 and dimension 3 all
    // six. Only slots of kind EK_Array need values.
    for (int s = 0; s < 2 * form.dimension && s < 6; ++s) {
        if (extra_[s].kind == EK_Array && (!extra_[s].values || extra_[s].values->GetElemCount() == 0))
            return false;
    }
    return true;
}

bool Curve::HasValidShape() const
{
    const uint32_t shape = Shape();
    if (form.dimension == 2)
        return (shape & DSS_XYPairs) != 0;
    if (form.dimension == 3)
        return (shape & (DSS_Grid | DSS_Points)) != 0;
    return false;
}

int Curve::ExchangeXY(int n)
{
    // 0 and 1 set the state, -1 toggles it and any other n only queries. The returned value can be
    // passed back to restore the earlier state.
    const int previous = form.exchanged;
    if (n == 0 || n == 1)
        form.exchanged = static_cast<int16_t>(n);
    else if (n == -1)
        form.exchanged = form.exchanged ? 0 : 1;
    return previous;
}
