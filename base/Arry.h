// The program's one numeric container: an N-dimensional array (rank 1 to 10)
// of one of seven element types. A small handle owns its dimension records
// and refers to a reference-counted element buffer; views share the buffer of
// the array they were taken from, copies are compact. An image is built with
// the extents (width, height), so y is innermost and each column contiguous.
#pragma once

#include <cstdint>

#include "base/ArryCodes.h"
#include "base/ArryDim.h"
#include "base/ArryElem.h"
#include "base/ArryOp.h"
#include "base/ArryShape.h"

struct ArrIterLane;
enum class ArryErrorCode : int32_t;

class Arry {
public:
    static constexpr int kMaxRank = 10;

    Arry() = default;
    ~Arry();
    Arry(const Arry&) = delete;
    Arry& operator=(const Arry&) = delete;
    Arry(Arry&& other) noexcept { Swap(other); }
    Arry& operator=(Arry&& other) noexcept
    {
        Swap(other);
        return *this;
    }

    // --- Construction (each leaves a valid array or raises ArryError). ---
    void Init1D(ArryElemType type, uint32_t n);
    void InitN(ArryElemType type, int n, const int32_t* extents);
    void InitFromShape(ArryElemType type, const ArryShape& shape);
    void InitFromDims(ArryElemType type, const ArryDims& dims);
    // Rank n (1..10), every extent 1, holding a copy of *value.
    void InitScalar(ArryElemType type, int n, const void* value);
    void InitCopy(const Arry& source, ArryElemType type, uint32_t flags);
    // Records built from the extents over the source's buffer (shared).
    void InitShared(const Arry& source, ArryElemType type, const ArryDims& dims);
    void InitSharedN(const Arry& source, ArryElemType type, int n, const int32_t* extents);
    // A compact Double array of the source's visible shape holding fn of every
    // source element (read as double, Complex: its real part).
    void InitMapped(ArryElemType type, const Arry& source, double (*fn)(double));

    void Free();
    void Swap(Arry& other) noexcept;

    // --- Reshaping (values are not kept unless said). ---
    void Reshape(int n, const int32_t* extents);
    void ReshapeShape(const ArryShape& shape);
    void ReshapeToDims(const ArryDims& dims);
    void Resize1D(uint32_t n);
    // Records only, over the existing buffer (its bytes read in the new shape).
    void ReshapeN(int n, const int32_t* extents);
    void ReshapeRecords(const ArryShape& shape);
    void ReshapeDims(const ArryDims& dims);
    void Reshape1D(uint32_t n);
    void ReshapeShapeFrom(const Arry& source, const ArryShape& shape);
    void ReshapeDimsFrom(const Arry& source, const ArryDims& dims);

    // Fills the records from the extents (last record innermost); returns the
    // byte size, or 0 when an extent is not positive or the size needs more
    // than 32 bits. The record array must hold n records.
    uint32_t SetDimsFromExtents(const int32_t* extents, uint32_t elemSize);
    void SetRecordCount(int n);
    void CopyRecords(const Arry& source);
    void CopyRecordsForType(const Arry& source);
    void CheckRank() const;

    // --- Copying and sharing. ---
    void Assign(const Arry& source, uint32_t flags);
    void AssignCopy(const Arry& source, uint32_t flags);
    void ShareBufferOf(const Arry& other);
    void CopyInRaw(const void* bytes, uint32_t length);
    bool IsShared() const;
    bool SharesBuffer(const Arry& other) const;
    void MakeUnique();

    // --- Element addressing. ---
    uint8_t* ElemAddress(const uint32_t* indices, int n) const;
    uint8_t* FirstElemAddress(int64_t* byteStep = nullptr, const ArryDim** inner = nullptr) const;
    uint8_t* LastElemAddress() const;
    uint8_t* GetFixedOffset(int* count) const;
    uint8_t* Elem1D(uint32_t i) const;
    double GetDouble1D(uint32_t i) const;
    // Pointer to the first visible element; fills one lane per each of the
    // last n active dimensions (in record order), zeroing lanes beyond the rank.
    uint8_t* MakeLanes(ArrIterLane* lanes, int n) const;

    // --- Handle fields. ---
    ArryElemType ElemType() const { return elemType_; }
    uint32_t ElemSize() const { return ArryElemSize(elemType_); }
    int Rank() const { return rank_; }
    int RecordCount() const { return recordCount_; }
    const ArryDim* Records() const { return dims_; }
    ArryDim* Records() { return dims_; }
    uint8_t* Data() const { return data_; }
    bool IsEmpty() const { return rank_ == 0; }

    // --- Queries on the records. ---
    const ArryDim& GetDimRecord(int d) const;
    ArryDim& GetDimRecord(int d);
    ArryDim& GetRecord(int i, bool raw);
    uint32_t GetDimRange(int d, uint32_t* start, uint32_t* count) const;
    void GetDimInfo(int d, uint32_t* start, uint32_t* count, uint32_t* step, uint32_t* extent) const;
    uint32_t GetDimSize(int d) const;
    uint32_t GetSize1D() const;
    uint64_t GetElemCount() const;
    uint64_t GetBlockElemCount() const;
    int GetFixedDimCount() const { return recordCount_ - rank_; }
    int CountNarrowedDims() const;
    bool IsDimNarrowed(int d) const;
    int GetCounts(int32_t* out) const;
    int GetExtents(int32_t* out) const;
    void GetActiveExtents(int32_t* out) const;
    void ShapeOf(ArryShape& shape) const;

    // --- Views (records only). ---
    void NarrowDim(const SubFieldRange& range, int d);
    uint32_t NarrowDimArgs(uint32_t start, uint32_t count, uint32_t step, int d);
    void NarrowDims(const SubFieldRange* ranges);
    void SetDimRange(const SubFieldRange& range, int d);
    uint32_t SetDimRangeArgs(uint32_t start, uint32_t count, uint32_t step, int d);
    void SetDimRanges(const SubFieldRange* ranges);
    void ResetDim(int d);
    void ResetDims();
    void FixIndex(uint32_t k, int d);
    void FixRecord(uint32_t k, int r);
    void SetFixedIndices(const int32_t* values, bool raw);
    bool MoveFixedIndex(int32_t delta, int i, bool raw);
    int UnfixAll();
    // A view over every second element of the last record (an even step)
    // becomes a view over the element pairs: an odd start moves back by one
    // (a fixed mark by 8 bytes), the count doubles, the step halves; the
    // count stays inside the extent. An odd step changes nothing.
    void WidenPairView();

    // --- Whole-shape operations. ---
    void Transpose();
    int CompareShape(const Arry& other) const;
    bool SameShape(const Arry& other) const { return CompareShape(other) == 0; }

    // --- Element-wise work. ---
    // Applies an operation with a scalar operand in place (see ArryOp).
    void ScalarOp(ArryOp code, void* operand, void* second);
    // fn(element of this, element of other) for every visible element, other
    // repeated over this array's leading dimensions.
    void ApplyPairFn(void (*fn)(void*, void*), const Arry& other);
    void FillZero();
    void FillLinear(double a, double b);

    // --- Printing. ---
    static void SetPrintFn(ArryPrintFn fn);
    static ArryPrintFn GetPrintFn();
    // Prints every element through the print callback (null format: the
    // element type's default); ArryError 11 when no callback is installed.
    void Print(const char* format);

    // ===== Array with array, in place (ArryArrayOps.cpp) =====
    // this = this op b element by element; b may have fewer dimensions and is
    // then repeated over this array's leading ones, its values converted to
    // this array's type. ArryError 10 (shapes) or 8 (Complex b into a real
    // array) before anything changes.
    void BinaryOp(ArryOp code, const Arry& b);
    // BinaryOp(Assign, b): only the visible elements of this view change.
    Arry& CopyValues(const Arry& b);

    // ===== Value classes, in place (ArryValueClass.cpp) =====
    // kArryReplaceBase + class: elements of the class become *operand (the
    // element type); kArryFindBase + class: the position of the first element
    // of the class within its run into the int32 *operand; kArryFillGapsBase
    // + class: runs of class elements take the mean of their neighbours.
    void ValueClassOp(int32_t code, void* operand);

    // ===== Array expressions (ArryExpr.cpp) =====
    // New compact arrays: s combined with every element of src, or a with b,
    // the one of lower rank repeated over the other's leading dimensions.
    void InitScalarOp(ArryElemType resultType, const ArryScalar& s, const Arry& src, ArryExprOp code);
    void InitBinaryOp(ArryElemType resultType, const Arry& a, const Arry& b, ArryExprOp code);

    // ===== Element functions, joins, complex from parts (ArryElemFn.cpp) =====
    // code: an ArryUnaryOp, or ArryUnaryOp::ClassMask + an ArryElemClass.
    void InitUnaryOp(ArryElemType resultType, const Arry& src, int32_t code);
    // mode 0 appends b along the innermost dimension, else stacks a and b
    // along the leading one; ArryError 5 or 10 on shapes that do not join.
    void InitJoin(const Arry& a, int mode, const Arry& b);
    // Complex from parts (mode 0: real, imaginary; 1: magnitude, phase),
    // given as Double arrays of one shape or single values.
    void InitComplex(const Arry& first, const Arry& second, int mode);
    void InitComplex(double first, const Arry& second, int mode);
    void InitComplex(const Arry& first, double second, int mode);
    void InitComplex(double first, double second, int mode);

    // ===== Mathematical functions, in place (ArryMath.cpp) =====
    void ApplyMath(ArryMathFn code);

    // ===== Operations along the innermost dimension (ArryRunOps.cpp) =====
    // Builds this from src: one extreme per run, running sums, products and
    // extremes, or an element function; src is never changed.
    void RunningOp(const Arry& src, ArryRunOp code);

    // ===== Fractional indices, gathering, selection (ArryIndex.cpp) =====
    // mode 4: FractionalIndex(source, indices) into a Double array; other
    // modes: Select(source, indices, mode).
    void InitSelect(int mode, const Arry& source, const Arry& indices);
    // Gather into this; safe when this is the source.
    void Select(const Arry& source, const Arry& indices, int mode);
    void SelectInPlace(const Arry& indices, int mode);
    void SelectSlicesInPlace(const Arry& indices, int dim, bool drop);
    // Fractional positions of values in the monotonic one-dimensional table,
    // stored in this array's own type with the values' shape.
    void FractionalIndex(const Arry& table, const Arry& values);
    // Modes: 0 pick, 1 drop, 2 interpolate and clamp, 3 interpolate and
    // extrapolate, all along the innermost dimension.
    void Gather(const Arry& source, const Arry& indices, int mode);
    void GatherSlices(const Arry& source, const Arry& indices, int dim, bool drop);

    // ===== Growing one-dimensional arrays (ArryGrowth.cpp) =====
    // Largest element count the growing arrays reach.
    static constexpr uint32_t kMaxGrowCount = 0x1FFFFFFF;
    // Makes room for n elements (0: 1000; at most kMaxGrowCount): an empty
    // array becomes one-dimensional of n elements of its type, a smaller one
    // a Double array of n elements whose first elements keep the old values.
    // Returns n, or 0 when the array holds the limit but fewer than asked.
    uint32_t EnsureCapacity1D(uint32_t n);
    // As EnsureCapacity1D, keeping only the first `keep` values.
    uint32_t ResizeKeeping(uint32_t n, uint32_t keep);
    // Room for k more elements than are visible now.
    uint32_t Grow(uint32_t k);

    // ===== Index lists and sort order (ArrySort.cpp) =====
    // mode 0 / 1: ascending / descending sort order; 2 or more: FindIndices
    // with that class code, into an Int array.
    void InitSortOrIndices(const Arry& source, int mode);
    // The positions of the source's elements of the class (ClassMask code),
    // ascending, in this array's own type; frees this and returns 0 when none.
    uint32_t FindIndices(int32_t classCode, const Arry& source);
    // The permutation that sorts the source, NaN last in either direction.
    void SortOrder(const Arry& source, bool ascending);

    // ===== Padding, convolution and deconvolution (ArryFft.cpp) =====
    // dest becomes 1-D of NextPow2(source length) elements of its own type:
    // the source's values converted, then zeros; returns that length.
    static uint32_t PadToPow2(Arry& dest, const Arry& source);
    // The same per dimension: every count raised to its own power of two.
    static void PadToPow2Dims(Arry& dest, const Arry& source);
    // Full linear convolution of two 1-D arrays into a Double result of
    // length data + response - 1, and its inverse (length data - response +
    // 1, MathError when the response is not shorter than the data).
    static void Convolve(const Arry& data, const Arry& response, Arry& result);
    static void Deconvolve(const Arry& data, const Arry& response, Arry& result);

private:
    friend class ArryBroadcastIter;

    void BuildRecords(int n, const int32_t* extents, ArryErrorCode code, uint32_t* bytes);
    // One record of n elements; gives the block's bytes (BadSize for 0 bytes
    // or more than 4 GiB, with this left as it was).
    uint32_t Build1DRecord(uint32_t n);
    void ShareFrom(const Arry& source, uint32_t flags);
    void TransferValuesFrom(const Arry& source, int part);
    void PrintRuns(const char* format);
    void ReverseDim(int k);

    ArryDim* dims_ = nullptr;
    uint8_t recordCount_ = 0;
    uint8_t recordCapacity_ = 0;
    ArryElemType elemType_ = ArryElemType::Double;
    uint8_t rank_ = 0;
    uint8_t* data_ = nullptr;
};

// Replaces the array by a Double array of its shape with dimension d holding
// count indices; the values of the part both shapes share are copied.
void ResizeArrayDim(Arry& array, int d, uint32_t count);
