// Data-set built-ins: handles (DS), creating, removing, moving and
// activating sets through the host, references to a set's X, Y and Z arrays,
// exchanging X and Y, converting between coordinate lists and grids,
// triangulating and rasterising point sets, and data views.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/Arry.h"
#include "data/SetCommands.h"
#include "data/Triangulation.h"
#include "data/d2DSet.h"
#include "script/ClientWindowRequests.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdHostRequests.h"
#include "script/CmdPlotCalls.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdWindowPorts.h"
#include "script/FitPort.h"
#include "script/ImageWindowPort.h"
#include "script/SetPort.h"

namespace {

const char kBadIndexText[] = "Ungültiger Datensatzindex!";

// A new handle also goes into the handle variable the object came from.
void WriteBackHandle(const CmdValue& object, int32_t index)
{
    const int16_t row = object.VarRow();
    if (object.IsHandleKind() && row > 0 && CmdSymbolTable::Global().IsRow(row))
        CmdSymbolTable::Global().Row(row).value.SetDataSet(index);
}

void DataSetHandle(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    if (args[0].Kind() == CmdValueKind::Omitted) {
        result.SetDataSet(-1);
        return;
    }
    const int32_t index = CmdArgDataSetIndex(args[0], true);
    CmdFailIf(index < 0, kBadIndexText);
    result.SetDataSet(index);
}

// CREATE(position, count): the handle of the set at position, or of the
// first of count sets appended.
void Create(CmdValue& result, int32_t row, CmdValue* args, int32_t)
{
    int32_t count = 0;
    if (args[1].Kind() != CmdValueKind::Omitted) {
        count = CmdArgInt(args[1]);
        CmdFailIf(count < 1, "Ungültige Anzahl von Datensätzen!");
    }
    const bool append = args[0].Kind() == CmdValueKind::Omitted ||
                        (args[0].Kind() == CmdValueKind::DataSet && args[0].HandleNumber() < 0);
    if (append) {
        const int32_t first = CmdOnSets([&](SetPort& sets) { return sets.CreateSets(-1, count); });
        result.SetDataSet(first);
        if (row < 0)
            WriteBackHandle(args[0], first);
        return;
    }
    // A set the host could not make gives the invalid handle.
    if (CmdEnsureDataSet(result, args[0], count) < 0)
        result.SetDataSet(-1);
}

// The zero-based set indices of a list of handles, numbers and vectors (each
// number truncated); a number below 1, NaN or beyond the index range, or an
// invalid handle, is refused before anything is shown.
std::vector<int32_t> SetList(CmdValue* cells, int32_t n)
{
    uint32_t none = 0;
    const int32_t total = CmdDimensionList(cells, n, &none, 0, -1);
    std::vector<uint32_t> numbers(static_cast<size_t>(std::max(total, 0)));
    if (total > 0)
        CmdDimensionList(cells, n, numbers.data(), total, -1);
    std::vector<int32_t> list;
    list.reserve(numbers.size());
    for (uint32_t v : numbers) {
        const auto number = static_cast<int32_t>(v);
        CmdFailIf(number < 1, kBadIndexText);
        list.push_back(number - 1);
    }
    return list;
}

// The sets of a data view changed by the client; 0 without a client.
int32_t ChangeView(DataViewSetChange change, const CmdValue& view, const std::vector<int32_t>& list)
{
    ClientWindowPort* windows = CmdClientWindowPort();
    return windows ? ClientWindowOps(*windows).ChangeShownSets(view.HandleNumber(), list, change) : 0;
}

// p.REMOVE(d, c): curve c of diagram d out of the plot window, each taken
// from the handle's selection when omitted.
void RemoveCurve(CmdValue& result, const CmdValue& plot, CmdValue* args, int32_t count)
{
    CmdFailTooMany(count > 3);
    PlotAddress target = CmdPlotTargetOf(plot);
    if (count > 1)
        CmdArgOptInt(args[1], &target.diagram);
    if (count > 2)
        CmdArgOptInt(args[2], &target.curve);
    PlotPort* port = CmdPlotPortOf(plot);
    result.SetNumber(CmdPlotCall(port, [&](PlotPort& p) { return p.Remove(target); }) != 0);
}

// x.REMOVE(...): sets out of a data view, a curve out of a plot, or count
// sets from a data set.
void Remove(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& object = args[0];
    if (object.Kind() == CmdValueKind::DataView) {
        std::vector<int32_t> list = SetList(args + 1, count - 1);
        result.SetNumber(ChangeView(DataViewSetChange::Remove, object, list) != 0);
        return;
    }
    if (object.Kind() == CmdValueKind::Plot) {
        RemoveCurve(result, object, args, count);
        return;
    }
    CmdFailWrongType(object.IsHandleKind() && object.Kind() != CmdValueKind::DataSet);
    CmdFailTooMany(count > 2);
    int32_t n = 1;
    if (count > 1)
        CmdArgOptInt(args[1], &n);
    CmdValue handle;
    const int32_t set = CmdNamedDataSet(handle, object);
    // A set that is not there answers as removed.
    const int32_t status = CmdHasDataSet(set) ? CmdOnSets([&](SetPort& sets) { return sets.RemoveSets(set, n); }) : -1;
    result.SetNumber(status != 0);
}

void MoveTo(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    const int32_t set = CmdArgDataSet(args[0], true);
    // A target that names no set position (0, or a number that is none)
    // is refused before anything moves.
    const int32_t target = CmdArgDataSetIndex(args[1], true);
    CmdFailIf(target < 0, kBadIndexText);
    int32_t n = 1;
    CmdArgOptInt(args[2], &n);
    result.SetNumber(CmdOnSets([&](SetPort& sets) { return sets.MoveSets(set, n, target); }) != 0);
}

void SetActive(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    const int32_t set = CmdArgDataSet(args[0], true);
    result.SetDataSet(CmdOnSets([&](SetPort& sets) { return sets.SelectActiveSet(set); }));
}

void GetActive(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    CmdArgDataSetIndex(args[0], true);
    const int32_t active = CmdOnSets([](SetPort& sets) { return sets.ActiveSet(); });
    result.SetDataSet(active);
    WriteBackHandle(args[0], active);
}

// An ArrayRef to the set's X (0), Y (1) or Z (2): writing to it writes the set.
void ArrayOf(CmdValue& result, CmdValue& setCell, int32_t axis)
{
    const int32_t set = CmdArgDataSet(setCell, true);
    CmdFailIf(axis < 0 || axis > 2, "Ungültiger Wertebereich!");
    // The set's own array, also while it is empty, so a program can fill it.
    Arry* column = CmdDataSetColumn(set, axis);
    CmdFailIf(!column, "Dieses Array ist nicht korrekt initialisiert!");
    result.SetArray(CmdValueKind::ArrayRef, column);
}

void ArrayBuiltin(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    ArrayOf(result, args[0], CmdArgInt(args[1]));
}

template <int Axis>
void Column(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    ArrayOf(result, args[0], Axis);
}

// The set's arrays as a data-set object to work on, and back.
struct SetArrays {
    int32_t set = -1;
    Arry* column[3] = {};

    explicit SetArrays(int32_t index) : set(index)
    {
        for (int axis = 0; axis < 3; ++axis) {
            column[axis] = CmdDataSetColumn(set, axis);
            CmdFailIf(!column[axis], "Dieses Array ist nicht korrekt initialisiert!");
        }
    }
    // A copy in a data-set object: three-dimensional when Z holds data.
    void CopyTo(d2DSet& target) const
    {
        const bool hasZ = column[2]->RecordCount() > 0;
        target.SetArrays(column[0], column[1], hasZ ? column[2] : nullptr, 0);
    }
    // The object's arrays replace the set's; the set is reported changed.
    void TakeFrom(d2DSet& source)
    {
        Arry* fresh[3] = {&source.X, &source.Y, &source.Z};
        for (int axis = 0; axis < 3; ++axis) {
            CmdSession::RetireStorage(*column[axis]);
            column[axis]->Swap(*fresh[axis]);
        }
        CmdNotifyArgChanged(set);
    }
};

void ExchangeXY(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    SetArrays s(CmdArgDataSet(args[0], true));
    d2DSet work;
    s.CopyTo(work);
    ExchangeSetXY(work);
    s.TakeFrom(work);
    result.SetNumber(0);
}

// MAKELINE(set): a raster set becomes a coordinate list; 0 and nothing
// changed when the set has no raster form.
void MakeLine(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    SetArrays s(CmdArgDataSet(args[0], true));
    d2DSet work;
    s.CopyTo(work);
    if (work.MakeLine(true)) {
        result.SetNumber(0);
        return;
    }
    s.TakeFrom(work);
    result.SetNumber(1);
}

// The source's points triangulated; its error text is raised.
void Triangulate(Triangulation& mesh, int32_t source, double dx, double dy)
{
    SetArrays s(source);
    d2DSet points;
    s.CopyTo(points);
    CmdFail(mesh.FromDataSet(points, dx, dy));
}

void MakeGrid(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    const int32_t set = CmdArgDataSet(args[0], true);
    int32_t mode = 0;
    CmdArgOptInt(args[1], &mode);
    SetArrays s(set);
    d2DSet work;
    s.CopyTo(work);
    if (mode == 0) {
        CmdFail(work.MakeGrid());
    } else {
        Triangulation mesh;
        CmdFail(mesh.FromDataSet(work, 0.0, 0.0));
        mesh.Rasterize(work, 0);
    }
    s.TakeFrom(work);
    result.SetDataSet(set);
}

// The target and the source (the target when omitted) of RASTERIZE and
// TRIANGULATE, with the merge distances.
struct MeshArgs {
    int32_t target = -1;
    int32_t source = -1;
    double dx = 0;
    double dy = 0;
};

MeshArgs ReadMeshArgs(CmdValue* args)
{
    MeshArgs m;
    m.target = CmdArgDataSet(args[0], true);
    m.source = args[1].Kind() == CmdValueKind::Omitted ? m.target : CmdArgDataSet(args[1], true);
    CmdArgOptNumber(args[2], &m.dx);
    CmdArgOptNumber(args[3], &m.dy);
    return m;
}

void Rasterize(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    const MeshArgs m = ReadMeshArgs(args);
    int32_t mode = 0;
    CmdArgOptInt(args[4], &mode);
    CmdFailIf(mode < 0 || mode > 2, "Ungültiger Optionsparameter!");
    if (mode < 2) {
        const int32_t shape = CmdDataSetShape(m.target);
        CmdFailIf(shape < 0 || !(shape & CMD_SET_MATRIX), "Der Zieldatensatz hat keine geeignete Form!");
    }
    Triangulation mesh;
    Triangulate(mesh, m.source, m.dx, m.dy);
    SetArrays target(m.target);
    d2DSet grid;
    target.CopyTo(grid);
    mesh.Rasterize(grid, mode);
    target.TakeFrom(grid);
    result.SetDataSet(m.target);
}

void TriangulateBuiltin(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    const MeshArgs m = ReadMeshArgs(args);
    int32_t connected = 1;
    CmdArgOptInt(args[4], &connected);
    Triangulation mesh;
    Triangulate(mesh, m.source, m.dx, m.dy);
    d2DSet edges;
    // Separated segments, or the edges one after the other as one line.
    if (mesh.Is3D())
        mesh.EdgesToXYZ(edges, connected == 0);
    else
        mesh.EdgesToXY(edges, connected == 0);
    if (!mesh.Is3D())
        edges.Z.Free();
    SetArrays target(m.target);
    target.TakeFrom(edges);
    result.SetDataSet(m.target);
}

// The zoom of an image window in 1/65536 steps: the bits of a 32-bit
// unsigned count, all ones beyond its range, at least 1.
uint32_t ZoomWord(double z)
{
    const double scaled = z * 65536.0;
    if (scaled > 4294967295.0)
        return 0xFFFFFFFFu;
    if (!(scaled >= 1))
        return 1;
    return static_cast<uint32_t>(std::floor(scaled + 0.5));
}

// VIEW settings of a fit, optics or image window.
void WindowView(CmdValue& result, CmdValue* args, int32_t count)
{
    const CmdValue& handle = args[0];
    const bool image = handle.Kind() == CmdValueKind::ImageWindow;
    CmdFailTooMany(count - 1 > (image ? 5 : 3));
    int32_t values[5] = {-1, -1, -1, -1, image ? 0 : -1};
    for (int32_t i = 1; i < count; ++i) {
        if (args[i].Kind() == CmdValueKind::Omitted)
            continue;
        if (image && i == 5) {
            const uint32_t word = ZoomWord(CmdArgNumber(args[i]));
            values[4] = static_cast<int32_t>(word);
        } else {
            values[i - 1] = CmdArgInt(args[i]);
        }
    }
    if (handle.Kind() == CmdValueKind::Fit) {
        const FitViewChange change{values[0], values[1], values[2]};
        result.SetNumber(FitPortAnswer(CmdFitPortOf(handle), 0, [&](FitPort& fit) {
            const int32_t status = fit.HasModel() ? 1 : 0;
            fit.View(change);
            return status;
        }));
        return;
    }
    if (image) {
        const ImageViewChange change{values[0], values[1], values[2], values[3], values[4]};
        result.SetNumber(
            ImageWindowAnswer(CmdImagePortOf(handle), [&](ImageWindowPort& p) { return p.SetView(change); }));
        return;
    }
    // The program makes no optics windows: their VIEW answers 0.
    CmdFailWrongType(handle.Kind() != CmdValueKind::Optics);
    result.SetNumber(0);
}

void View(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    if (count > 0) {
        const CmdValueKind kind = args[0].Kind();
        if (kind == CmdValueKind::DataView) {
            std::vector<int32_t> list = SetList(args + 1, count - 1);
            result.SetNumber(ChangeView(DataViewSetChange::Show, args[0], list) != 0);
            return;
        }
        if (kind == CmdValueKind::Fit || kind == CmdValueKind::Optics || kind == CmdValueKind::ImageWindow) {
            WindowView(result, args, count);
            return;
        }
    }
    const std::vector<int32_t> list = SetList(args, count);
    ClientWindowPort* windows = CmdClientWindowPort();
    result.SetHandle(CmdValueKind::DataView, windows ? ClientWindowOps(*windows).ShowSetsInDataView(list) : 0);
}

void Add(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 2);
    CmdFailWrongType(args[0].Kind() != CmdValueKind::DataView);
    std::vector<int32_t> list = SetList(args + 1, count - 1);
    result.SetNumber(ChangeView(DataViewSetChange::Add, args[0], list) != 0);
}

constexpr CmdRowSpec kDataSetRows[] = {
    {"DS", 1, 1, DataSetHandle,
     {"n",
      "the handle of data set n (counted from 1)",
      "PRINT(DS(2).HANDLE())",
      "2"}},
    {"CREATE", 2, 3, Create,
     {"[position], [count]",
      "makes new data sets (at the end, or at the position); the handle of the first",
      "HANDLE D; D = CREATE(); X(D) = VECTOR(1, 2); PRINT(DIMS(X(D))); D.REMOVE()",
      "1"}},
    {"REMOVE", -2, 2, Remove,
     {"ds, ...",
      "removes the data set (or the sets listed); 1 when done",
      "HANDLE D; D = CREATE(); PRINT(D.REMOVE())",
      "1"}},
    {"MOVETO", 3, 2, MoveTo,
     {"ds, position, [count]",
      "moves the set (and the count of sets after it) to the position; 1 when done",
      "HANDLE D; D = CREATE(); D.SETCMNT(\"neu\"); D.MOVETO(1); PRINT(DS(1).GETCMNT()); DS(1).REMOVE()",
      "neu"}},
    {"SETACTIVE", 1, 2, SetActive,
     {"ds",
      "makes the set the active one; the handle of the set active before",
      "DS(2).SETACTIVE(); PRINT(DS(1).SETACTIVE().HANDLE())",
      "2"}},
    {"GETACTIVE", 1, 2, GetActive,
     {"ds",
      "the handle of the active set",
      "DS(2).SETACTIVE(); PRINT(DS(1).GETACTIVE().HANDLE()); DS(1).SETACTIVE()",
      "2"}},
    {"ARRAY", 2, 2, ArrayBuiltin,
     {"ds, axis",
      "the set's array 0 (X), 1 (Y) or 2 (Z), as X(ds), Y(ds), Z(ds)",
      "X(DS(3)) = VECTOR(5, 6); PRINT(DS(3).ARRAY(0))",
      "5  6  "}},
    {"X", 1, 3, Column<0>,
     {"ds",
      "the set's X array (assignable: X(DS(1)) = ...)",
      "X(DS(1)) = VECTOR(1, 2, 3); PRINT(X(DS(1)))",
      "1  2  3  "}},
    {"Y", 1, 3, Column<1>,
     {"ds",
      "the set's Y array (assignable)",
      "Y(DS(1)) = VECTOR(4, 5, 6); PRINT(Y(DS(1)))",
      "4  5  6  "}},
    {"Z", 1, 3, Column<2>,
     {"ds",
      "the set's Z array (assignable)",
      "Z(DS(1)) = MATRIX(2, 1, 2, 3, 4); PRINT(SHAPE(Z(DS(1))))",
      "2  2  "}},
    {"EXCHXY", 1, 3, ExchangeXY,
     {"ds",
      "exchanges the set's X and Y arrays",
      "X(DS(1)) = VECTOR(1, 2); Y(DS(1)) = VECTOR(3, 4); EXCHXY(DS(1)); PRINT(X(DS(1)))",
      "3  4  "}},
    {"MAKELINE", 1, 3, MakeLine,
     {"ds",
      "turns a grid set (X, Y and a Z matrix) into a list of points; 1 when done, 0 for a set of another form",
      "HANDLE D; D = CREATE(); X(D) = VECTOR(0, 1); Y(D) = VECTOR(0, 1); Z(D) = MATRIX(2, 1, 2, 3, 4); PRINT(D.MAKELINE(), DIMS(Z(D))); D.REMOVE()",
      "1"}},
    {"MAKEGRID", 2, 3, MakeGrid,
     {"ds, [mode]",
      "turns a set of points (X, Y, Z of one length) into a grid; answers the set's handle",
      "HANDLE D; D = CREATE(); X(D) = VECTOR(0, 1, 0, 1); Y(D) = VECTOR(0, 0, 1, 1); Z(D) = VECTOR(1, 2, 3, 4); D.MAKEGRID(); PRINT(DIMS(Z(D))); D.REMOVE()",
      "2"}},
    {"RASTERIZE", 5, 3, Rasterize,
     {"target, [source], [dx], [dy], [mode]",
      "the points of the source set (X, Y, Z of one length) interpolated onto the grid of the target set (mode 0; mode 1 spreads the grid over the points, mode 2 also chooses its size); points closer than dx, dy are merged; answers the target",
      "HANDLE D, T; D = CREATE(); T = CREATE(); X(D) = VECTOR(0, 2, 0, 2); Y(D) = VECTOR(0, 0, 2, 2); Z(D) = VECTOR(1, 2, 3, 4); X(T) = VECTOR(0, 1, 2); Y(T) = VECTOR(0, 1, 2); Z(T) = MATRIX(3, 0, 0, 0, 0, 0, 0, 0, 0, 0); RASTERIZE(T, D); PRINT(Z(T)[1, 1]); T.REMOVE(); D.REMOVE()",
      "2.5"}},
    {"TRIANGULATE", 5, 3, TriangulateBuiltin,
     {"target, [source], [dx], [dy], [connected]",
      "the edges of the triangles between the source set's points as line segments in the target set; answers the target",
      "HANDLE D, T; D = CREATE(); T = CREATE(); X(D) = VECTOR(0, 2, 0); Y(D) = VECTOR(0, 0, 2); TRIANGULATE(T, D); PRINT(ISVALID(T)); T.REMOVE(); D.REMOVE()",
      "1"}},
    {"VIEW", -2, 3, View,
     {"[set], ...",
      "opens a data view with the sets listed; its handle",
      "HANDLE V; V = VIEW(1, 2); PRINT(ISVALID(V)); V.CLOSE()",
      "1"}},
    {"ADD", -2, 2, Add,
     {"view, set, ...",
      "adds the sets to the data view; 1 when done",
      "HANDLE V; V = VIEW(1); PRINT(V.ADD(2)); V.CLOSE()",
      "1"}},
};

}  // namespace

CmdRowList CmdDataSetRows()
{
    return kDataSetRows;
}
