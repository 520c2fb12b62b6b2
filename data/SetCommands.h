// The commands that change the contents of data sets in place: the Math menu
// (one function or constant on one array), the Filter menu (calculus, order,
// sections, resampling, smoothing, grids and triangulation) and the Analysis
// menu (arithmetic of two sets, convolution, Fourier transforms). Each works
// on the store's sets, asks through the host and publishes its change.
#pragma once

#include <cstdint>
#include <functional>

#include "data/SetCommandHost.h"

class Arry;
class DataSetStore;
class QuelmoData;
class Triangulation;
class d2DSet;

class SetCommands {
public:
    SetCommands(DataSetStore& store, SetCommandHost& host, SetCommandMemory& memory)
        : store_(store), host_(host), memory_(memory)
    {
    }

    // dims 2: X and Y a curve; dims 3: a grid or a 3-D list. Otherwise the
    // error box and false.
    bool CheckSetDims(int32_t set, int dims);

    // ---- Math menu (SetMathCommands.cpp): commands 7302 to 7399.
    void MathCommand(int command, int32_t set);

    // ---- Filter menu: commands 7131 to 7157 routed to the handlers below.
    void FilterCommand(int command, int32_t set);

    // ---- Calculus and order (SetOrderCommands.cpp).
    void DifferentiateSet(int32_t set);
    void UndoDerivative(int32_t set);
    void IntegrateSet(int32_t set);
    void SwapXY(int32_t set);
    // key 0 X, 1 Y, 2 Z.
    void SortSet(int32_t set, int key, bool ascending);
    void ReverseOrder(int32_t set);
    void ReduceToSection(int32_t set);

    // ---- Resampling and smoothing (SetSmoothing.cpp).
    // axis 0 X, 1 Y, 2 Z.
    void ResampleSet(int axis, int32_t set);
    // mode: SmoothingMode.
    void SmoothSet(int mode, int32_t set);

    // ---- Grids and triangulation (SetGridCommands.cpp).
    // 7152, 7153 grid to list; 7154 list to grid with the gap question.
    void ConvertShape(int command, int32_t set);
    // mode 0 keeps the grid's axes, mode 2 sizes new ones from the points.
    void GridFromTriangulation(int32_t set, int mode);
    void TriangulateSet(int32_t set);

    // ---- Analysis menu (SetAnalysis.cpp); D1, D2, D3 are sets 0, 1, 2.
    // Copies the arrays of src into dest after the checks.
    bool AssignSet(int32_t dest, int32_t src);
    // When src is a curve without Z and dest holds Z: Yes drops dest's Z
    // (dropZ), No keeps it, Cancel gives false.
    bool AskDropZ(int32_t dest, const QuelmoData& src, bool& dropZ);
    // Modes 0-3 interpolated and 4-7 extrapolated +, -, *, /; 8 convolution,
    // 9 deconvolution.
    bool TwoSetCommand(int mode);
    // 10 real FFT, 11 inverse real FFT, 12 FFT, 13 inverse FFT.
    bool FourierCommand(int command);

private:
    QuelmoData* Set(int32_t n) const;
    void ShowError(const char* text) { host_.ShowError(text); }
    // Runs the work: an engine error is shown, running out of memory is
    // reported as a set-creation error; false after either.
    bool Guard(const std::function<void()>& work);
    // The same with the busy cursor on while it runs.
    bool GuardBusy(const std::function<void()>& work);
    // The curve commands: shape check, at least two points, Y rewritten by
    // fn(x, y, n) in double and published also after a failure.
    void RewriteCurveY(int32_t set, void (*fn)(const double* x, double* y, uint32_t n));
    // The set's points triangulated with the busy cursor, then use and the
    // set published; the triangulation's refusal is shown.
    void WithTriangulation(int32_t set, const std::function<void(QuelmoData&, const Triangulation&)>& use);

    DataSetStore& store_;
    SetCommandHost& host_;
    SetCommandMemory& memory_;
};

// The axis rewritten as n frequencies from 0 to e * factor, e = (m - 1) over
// the range of its m finite old values (1 when fewer than two distinct ones
// remain); one element gives 0.
void SetFrequencyAxis(Arry& axis, uint32_t n, double factor);

// Exchanges X and Y; a matrix Z is transposed into a compact copy.
void ExchangeSetXY(d2DSet& set);

// Whether the array holds elements it does not show: it is narrowed to a
// section or a slice of it is fixed.
bool ShowsSection(const Arry& a);
