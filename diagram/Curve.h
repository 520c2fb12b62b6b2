// One data series of a diagram: its stored 1718-byte display record (symbol,
// line, colours, bars, surfaces, colour reference, polynomial, texts), the
// reference-counted CurveData that holds or refers to its arrays, the
// optional parameter blocks and the six extra-data slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/RecordIO.h"
#include "data/CurveLayout.h"
#include "data/d3DPtrSet.h"
#include "diagram/ContourParams.h"
#include "diagram/CurvePolynomial.h"
#include "diagram/DiagRect.h"

class Arry;
class d2DSet;

struct CurveText {
    static constexpr size_t kTextSize = 256;
    double x = 0.05, y = 0.05;
    std::string text;
    template <class IO>
    void Fields(IO& io)
    {
        io.F64(x);
        io.F64(y);
        io.Text(text, kTextSize);
    }
    bool operator==(const CurveText&) const = default;
};

// Kinds of an extra-data slot.
enum ExtraKind : int16_t {
    EK_None = 0,
    EK_Absolute = 1,
    EK_Relative = 2,
    EK_Array = 3,
    EK_AsPartner = 4,
};

struct ExtraSlot {
    std::unique_ptr<Arry> values;
    double value = 0;
    int16_t kind = EK_None;
};

// slot = direction x 2 + side (0 minus, 1 plus).
inline int ExtraSlotIndex(int direction, int side)
{
    return direction * 2 + (side & 1);
}

// The curve's three free texts and their flags (bits 0-2 shown, bits 8-10
// continued from the previous text).
struct CurveTextPlacement {
    CurveText texts[3];
    uint16_t flags = 0;
};

// The form of the curve's data and the axes it is drawn against: 2 or 3
// directions, X and Y exchanged, the axis groups (one bit each).
struct CurveForm {
    int16_t dimension = 0;
    int16_t exchanged = 0;
    int16_t groupMask = 1;
};

// Symbol, surface and slope settings of a curve (the style page of the
// curve dialog).
struct CurveStyle {
    int16_t symbol = 0;
    int16_t symbolSize = 100;
    int16_t colorNumber = 1;
    int16_t surfaceLines = 1;
    int16_t surfaceMesh = 3;
    int16_t maxSlope = 9000;
};

// How the curve's line is drawn: dash pattern, density, pen width and how
// points are connected.
struct CurveLineStyle {
    int16_t pattern = -1111;
    int16_t density = 30;
    int16_t penWidth = 100;
    int16_t connection = 0;
};

// The curve's and its polynomial's legend entries.
struct CurveLegend {
    std::string text;
    std::string polyText;
};

// Which section of a 3D curve a 2D view shows.
struct CurveSection {
    double position = 0.5;
    int32_t mode = -2;
};

// The curve's colours and colour scale.
struct CurveColorSet {
    uint32_t colorA = 0xA00000;
    uint32_t colorB = 0xFFFFFFFBu;
    uint32_t meshColor = 0x0000C0;
    uint32_t fillColor = 0;
    uint16_t scaleUse = 0;   // two low bits remapped
    int16_t hueTurns = -1;
    int16_t shading = 0;
    uint32_t startColor = 0xFF0080, endColor = 0xFF00C0;
    int16_t colorSource = 0;
    int16_t saturation = 70;
};

// Place and look of the colour reference bar.
struct CurveColorRefBar {
    double x = 1.1, y = 1.0, z = 0;
    int16_t width = 100;
    int16_t labelled = 1;
    int16_t length = 100;
    int16_t steps = -128;
};

// The stored values and kinds of the six extra-data slots.
struct CurveExtraFields {
    int16_t mode = 0;
    double storedValues[6] = {};
    uint16_t storedKinds[6] = {};
};

// The curve's fitted polynomial and how it is drawn.
struct CurvePolyFields {
    int16_t order = -1;
    int16_t mode = 0;
    double rangeA[2] = {};
    double rangeB[2] = {};
    double coeffs[11] = {};
    int16_t color = -1;
    int16_t pattern = -1111;
    int16_t density = -20;
};

// Bars drawn from the points.
struct CurveBars {
    int16_t on = 0;
    double width = 0.01, base = 0;
    uint16_t depth = 100;
};

// Colour numbers of older records, carried unchanged.
struct CurveLegacyColors {
    int16_t meshColor = 0;
    int16_t fillColor = 0;
    int16_t colorA = 0, colorB = 0;
};

// The reserved words and bytes of the stored record, carried unchanged.
struct CurveReserved {
    uint32_t a = 0;
    int16_t b = 0;
    int16_t c = 0;
    uint8_t d[50] = {};
    uint8_t e[4] = {};
};

class Curve {
public:
    static constexpr size_t kSize = 1718;
    static constexpr size_t kTextSize = 256;
    static constexpr uint16_t kVersion = 12;

    explicit Curve(int diagType = 2);
    // A copy of other's settings, sharing its data (share) or with owned
    // copies of its arrays, and its extra data.
    Curve(const Curve& other, bool share);
    Curve(const Curve&) = delete;
    Curve& operator=(const Curve&) = delete;
    ~Curve();

    // Every default of the stored part for a diagram of the type.
    void Init(int diagType);
    // Frees the extra data, the parameter blocks and the data reference.
    void Release();
    // Init(2), the whole stored part of other, copies of its parameter
    // blocks; data, links and extra data cleared.
    void CopySettings(const Curve& other);
    bool ApplyStyleOf(const Curve* templ);
    void ApplyLayout(const CurveLayout& layout);
    CurveLayout GetLayout() const;

    template <class IO>
    void Fields(IO& io);

    // ---- data
    void SetData(Arry* x, Arry* y, Arry* z, bool adopt, bool keepExtra);
    void ReplaceData(Arry* x, Arry* y, Arry* z, bool reference, bool keepExtra);
    bool AttachDataSet(d2DSet& set, bool keepExtra);
    bool AttachDataSetArrays(d2DSet& set, bool reference, bool keepExtra);
    void ShareDataOf(const Curve& other, bool share);
    void SetEmptyData(int32_t dataSetNumber, bool keepExtra);
    bool AttachArrays(d2DSet* set, bool keepExtra);
    void ClearData();
    void DropData(bool keepExtra);
    CurveData* Data() const { return data_; }
    Arry* GetArray(int d) const;
    // The three arrays in data order (all null without data).
    void GetArrays(Arry* out[3]) const;
    // Copies the three arrays into a data set.
    void ToDataSet(d2DSet& set) const;
    Arry* RawArray(int i) const { return data_ ? data_->Get(i) : nullptr; }
    int32_t PointCount() const;
    bool HasGridZ() const;
    bool IsValid() const;
    bool HasValidShape() const;
    uint32_t Shape() const;
    int ExchangeXY(int n);
    int DirectionOf(int d) const { return (d < 2 && form.exchanged) ? d ^ 1 : d; }
    // The range along direction d in a diagram of dims directions.
    bool DataRange(int d, int dims, double out[2], bool withExtra, uint32_t logMask) const;
    // The values of direction d as a view of viewDims shows them.
    bool GetValuesAt(Arry& out, int d, int viewDims) const;
    // The values of |dims| directions into out[0..|dims|), without the points
    // that hold NaN; indexMap (one array per point dimension, or null) keeps
    // the original positions of the points left. A negative dims applies the
    // polynomial also when it is only drawn beside the curve (mode 1): the
    // last array then holds the polynomial's values.
    bool GetValues(Arry* out, int dims, Arry** indexMap = nullptr) const;

    // GetValuesAt with the polynomial's modes 2 to 7 applied to the values
    // (points a limit removes become NaN, so positions stay).
    bool GetShownValuesAt(Arry& out, int d, int viewDims) const;
    // The polynomial bounds, limits or replaces the values a view shows.
    bool PolynomialShapesValues(int viewDims) const
    {
        return poly.mode >= 2 && poly.mode <= 7 && HasPolynomial(viewDims);
    }

    // ---- sections
    void SetSection(int32_t mode, double position);
    double SectionValue() const;
    // The row or column of Z the current section shows (whole part).
    int32_t SectionNumber() const;
    void ExtractSection(Arry& out, const Arry& z) const;
    void ResetSections(int d);
    bool NextSection();
    void SetSectionValue(double v) { sectionValue_ = v; }
    int SectionOrientation() const;

    // ---- polynomial
    // 2 when a 3D curve shows in a 2D view as the section at a grid index,
    // otherwise the curve's own dimension (2 or 3).
    int PolynomialKind(int viewDims) const;
    // An order from 0 to the kind's maximum: a fitted polynomial to use.
    bool HasPolynomial(int viewDims) const;
    void GetPolynomial(CurvePolynomial& out, int viewDims) const;
    // False, changing nothing, when the record's kind is not the effective kind.
    bool SetPolynomial(const CurvePolynomial& r, int viewDims);
    // Fits the record's coefficients to the data in its ranges: nullptr on
    // success, else the message for the user (the coefficients then hold
    // what the fit gave).
    const char* ComputePolynomial(CurvePolynomial& r) const;
    void SetPolynomialDisplay(const PolynomialDisplay& d);
    PolynomialDisplay GetPolynomialDisplay() const;
    static PolynomialDisplay GetDefaultPolynomialDisplay() { return {}; }
    // The coefficients as a view of viewDims evaluates them (x and y
    // exchanged for z(x, y) of a curve with exchanged axes).
    PolyCoeffs ViewPolynomial(int viewDims) const;
    // y(x) of a 2D view at its x (the data's X; for exchanged axes the
    // polynomial's argument is the view's Y).
    double PolynomialValueAt(double x) const;
    // z(x, y) at a point of a 3D view.
    double PolynomialValueAtXY(double x, double y) const;
    // The bound (bit 2: upper) of direction X or Y (bit 0) the polynomial is
    // drawn over in a view of viewDims.
    double PolynomialRange(int bound, int viewDims) const;
    // y(x) of a 2D view at the arguments in X (a section by value: z along
    // the section) into Y; for a 2D curve with exchanged axes the arrays are
    // swapped afterwards, X then holding the values.
    void EvaluatePolynomial(std::vector<double>& X, std::vector<double>& Y) const;
    // z of a 3D view over the grid X x Y (nx·ny values, row by row); a 2D
    // curve shown in 3D gives y(x) along the direction it runs in.
    void EvaluatePolynomialOn(const std::vector<double>& X, const std::vector<double>& Y,
                              std::vector<double>& Z) const;
    // z of a 3D view at the pairs (X[k], Y[k]).
    void EvaluatePolynomialAtPoints(const std::vector<double>& X, const std::vector<double>& Y,
                                    std::vector<double>& Z) const;

    // ---- texts
    CurveText& GetText(int i) { return textPlace.texts[i >= 0 && i <= 2 ? i : 0]; }
    void SetText(int i, double x, double y, const std::string& t);
    void SetTextPos(int i, double x, double y);
    int MoveText(int i, double dx, double dy);
    void ShowText(int i, bool on);
    void SetTextContinues(int i, bool on);
    bool TextContinues(int i) const { return i >= 0 && i <= 2 && (textPlace.flags & (0x100u << i)); }
    void SetTextString(int i, const std::string& text);
    void SetTexts(const std::string& text);
    int GetTextString(int i, std::string& out) const;
    void SetLegendText(const std::string& text, int escapeMode);
    void SetPolyLegendText(const std::string& text, int escapeMode);

    // ---- style
    void SetSymbol(int type, int size);
    LineStyle GetLineStyle() const;
    void SetLineStyle(const LineStyle& s);
    void ShowLine(bool on);
    void SetSurfaceMode(int mesh, bool linesOn);
    void SetBars(const Bars& b);
    void GetBars(Bars& out) const;
    void SetColor(int number) { style.colorNumber = static_cast<int16_t>(number); }
    void SetAreaColor(int k, uint32_t color);
    void SetColorScale(int use, int source, int64_t start, int64_t end, int hueTurns, int saturation);
    void SetColorScaleUse(int use, int source = -1);
    void GetColors(CurveColors& out) const;
    void SetColors(const CurveColors& c);
    void SetColorRef(const CurveColorRef& r);
    void GetColorRef(CurveColorRef& out) const;
    void ShowColorRef(bool on);
    bool HasColorRef() const;
    bool UsesColorScale(uint16_t parts) const { return (PlainScaleUse(colors.scaleUse) & parts) != 0; }
    void ScaleSymbol(int percent);
    void SetDataLabelParams(const DataLabelParams& p);
    void ShowDataLabels(bool on);
    DataLabelParams* GetDataLabelParams() const { return dataLabels_.get(); }
    void DropDefaultDataLabelParams();
    void DropDataLabelParams() { dataLabels_.reset(); }
    bool GetContourParams(ContourParams& out) const;
    ContourParams* GetContourParams() const { return contour_.get(); }
    ContourParams& SetContourParams(const ContourParams& p);
    void DropContourParams() { contour_.reset(); }
    bool InitContour(int flags);
    bool NextColor(int wrapValue);
    bool NextDensity();
    bool NextPattern();
    bool NextSymbol(int flag);
    bool NextWidth();

    // ---- extra data (slots as displayed unless said)
    int ExtraSlotForAxes(int slot) const { return (form.exchanged && slot >= 0 && slot < 4) ? slot ^ 2 : slot; }
    Arry* GetExtraData(int slot) const;
    double* ExtraValueRef(int slot);
    int GetSlotKind(int slot) const;
    void SetExtraKind(int slot, int kind);
    void SetExtraData(int slot, const Arry* source, bool share, bool setKind);
    int PutExtraArray(int slot, std::unique_ptr<Arry> array, bool setKind);
    void ClearExtraSlot(int slot) { ResetExtraSlot(ExtraSlotForAxes(slot)); }
    void ResetExtraSlot(int slot);
    void AttachExtraArray(int slot, std::unique_ptr<Arry> array);
    void ClearAllExtraData();
    void CopyExtraData(const Curve& source, bool share);
    uint32_t ExtraSlotMask() const;
    int EffectiveExtraSlot(int slot, int viewDims) const;
    int GetExtraKind(int slot, int viewDims) const;
    double GetExtraValue(int slot, int viewDims) const;
    int ResolveSymmetric(int slot, int viewDims) const;
    bool HasExtraData(int slot, int viewDims) const;
    bool GetExtraArrayForView(Arry& out, int slot, int viewDims) const;
    void ExtendByExtraData(int d, int side, Arry& v, int viewDims) const;
    const ExtraSlot& SlotAt(int slot) const { return extra_[slot]; }
    // The value and kind of every slot (data order) from the stored fields,
    // their arrays kept.
    void RestoreExtraSlots();

    // ---- stored part
    CurveStyle style;
    CurveLineStyle line;
    CurveTextPlacement textPlace;
    CurveLegend legend;
    CurveForm form;
    CurveSection section;
    CurveColorSet colors;
    CurveColorRefBar colorRef;
    CurveExtraFields extraData;
    CurvePolyFields poly;
    CurveBars bars;
    CurveLegacyColors legacy;
    uint16_t version = kVersion;
    CurveReserved reserved;

    // ---- owned part
    Curve* next = nullptr;
    const void* dataSet = nullptr;   // the set the curve was made from

private:
    void TakeData(CurveData* data);
    void KeepExtraIfShapeSame(uint32_t oldShape, bool keepExtra);
    // ExtendByExtraData on the values of an array of the rank; false when
    // nothing changed.
    bool ExtendValues(int d, int side, std::vector<double>& values, int rank, int viewDims) const;
    // The extra-data slot that ExtendValues applies to a side, -1 for none;
    // raw (may be null) receives the slot before its partner is resolved.
    int ExtendingSlot(int d, int side, int viewDims, int* raw = nullptr) const;
    // Modes 2 to 7 of the polynomial on the values of a view (before points
    // with NaN are removed); true when a limit (mode 4 or 5) applied.
    bool ApplyPolynomialMode(Arry* out, int viewDims, int mode) const;

    CurveData* data_ = nullptr;
    std::unique_ptr<ContourParams> contour_;
    std::unique_ptr<DataLabelParams> dataLabels_;
    double sectionValue_ = 0;
    int32_t remainingSections_ = 0;
    ExtraSlot extra_[6];
};

template <class IO>
void Curve::Fields(IO& io)
{
    io.I16(style.symbol);
    io.I16(line.pattern);
    io.I16(line.density);
    io.I16(line.connection);
    io.I16(style.colorNumber);
    io.I16(line.penWidth);
    io.I16(form.groupMask);
    io.I16(style.surfaceLines);
    io.I16(style.surfaceMesh);
    io.I16(legacy.meshColor);
    for (CurveText& t : textPlace.texts)
        t.Fields(io);
    io.Text(legend.text, kTextSize);
    io.Text(legend.polyText, kTextSize);
    io.I16(form.exchanged);
    io.F64(section.position);
    io.I32(section.mode);
    io.I16(form.dimension);
    io.U32(colors.colorA);
    io.U32(colors.colorB);
    io.U32(colors.meshColor);
    io.U32(colors.fillColor);
    io.F64(colorRef.z);
    io.U32(reserved.a);
    io.I16(reserved.b);
    io.I16(style.maxSlope);
    io.I16(reserved.c);
    io.I16(extraData.mode);
    io.F64s(extraData.storedValues, 6);
    io.U16s(extraData.storedKinds, 6);
    io.I16(poly.order);
    io.I16(poly.mode);
    io.F64s(poly.rangeA, 2);
    io.F64s(poly.rangeB, 2);
    io.F64s(poly.coeffs, 11);
    io.I16(poly.color);
    io.I16(poly.pattern);
    io.I16(poly.density);
    io.U16(textPlace.flags);
    io.I16(bars.on);
    io.F64(bars.width);
    io.F64(bars.base);
    io.I16(legacy.fillColor);
    io.U16(bars.depth);
    io.I16(legacy.colorA);
    io.I16(legacy.colorB);
    io.U16(colors.scaleUse);
    io.I16(colors.hueTurns);
    io.F64(colorRef.x);
    io.F64(colorRef.y);
    io.I16(colorRef.width);
    io.I16(colorRef.labelled);
    io.I16(colorRef.length);
    io.I16(colorRef.steps);
    io.I16(colors.shading);
    io.U32(colors.startColor);
    io.U32(colors.endColor);
    io.U16(version);
    io.I16(style.symbolSize);
    io.I16(colors.colorSource);
    io.I16(colors.saturation);
    io.Raw(reserved.d, sizeof reserved.d);
    io.Raw(reserved.e, sizeof reserved.e);
}
