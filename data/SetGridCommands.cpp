// Grids and triangulation of the Filter menu: a grid as a coordinate list
// and back, gaps of a grid filled and scattered points put on an even grid
// through a triangulation, and a set replaced by the edges of its triangles.
#include <cmath>
#include <new>

#include "base/Arry.h"
#include "base/Errors.h"
#include "data/DataSetStore.h"
#include "data/SetCommands.h"
#include "data/Triangulation.h"

namespace {

// The values are copied as doubles first, so one loop serves every element type and the cast below
// matches the data. An empty array gives false.
bool HoldsNaN(const Arry& a)
{
    Arry values;
    values.InitCopy(a, ArryElemType::Double, 0);
    const auto* v = reinterpret_cast<const double*>(values.Data());
    const uint64_t n = values.GetElemCount();
    for (uint64_t i = 0; i < n; ++i)
        if (std::isnan(v[i]))
            return true;
    return false;
}

}  // namespace

void SetCommands::ConvertShape(int command, int32_t set)
{
    QuelmoData* s = Set(set);
    if (!s || command < 7152 || command > 7154)
        return;
    const char* error = nullptr;
    bool gaps = false;
    if (!Guard([&] {
            // The search for gaps runs inside the guard too, because it copies Z and can run out
            // of memory.
            error = command == 7154 ? s->MakeGrid() : s->MakeLine(command == 7152);
            gaps = command == 7154 && !error && HoldsNaN(s->Z);
        }))
        return;
    if (error) {
        ShowError(error);
        return;
    }
    // The grid is published before the question, so it stands whatever the answer is.
    store_.ShowSet(set, true);
    if (gaps && host_.AskYesNo("Sollen fehlende Datenwerte durch lineare Interpolation aufgefüllt werden?",
                               "Koordinatenliste auf Grid umrechnen:"))
        GridFromTriangulation(set, 0);
}

// There are two kinds of failure. What Guard catches has already been shown and gives done =
// false; a refusal by the mesh comes back as text and is shown here, after the busy cursor is off.
// The mesh ends with the work, so use must not keep a reference to it.
void SetCommands::WithTriangulation(int32_t set, const std::function<void(QuelmoData&, const Triangulation&)>& use)
{
    QuelmoData* s = Set(set);
    if (!s)
        return;
    const char* error = nullptr;
    const bool done = GuardBusy([&] {
        Triangulation mesh;
        error = mesh.FromDataSet(*s, 0.0, 0.0);
        if (!error) {
            use(*s, mesh);
            store_.ShowSet(set, true);
        }
    });
    if (done && error)
        ShowError(error);
}

void SetCommands::GridFromTriangulation(int32_t set, int mode)
{
    WithTriangulation(set, [mode](QuelmoData& s, const Triangulation& mesh) { mesh.Rasterize(s, mode); });
}

void SetCommands::TriangulateSet(int32_t set)
{
    WithTriangulation(set, [&](QuelmoData& s, const Triangulation& mesh) {
        const bool separate = host_.AskYesNo("Sollen die Dreieckskanten durch ungültige Datenpunkte separiert werden?",
                                             "Dreiecksvermaschung");
        // The edges are collected in a separate set, so an exception while they are made leaves
        // the original arrays alone.
        d2DSet edges;
        // Fixed once before the swaps, so that building and exchanging agree on whether Z takes
        // part.
        const bool withZ = s.HasZ();
        if (withZ)
            mesh.EdgesToXYZ(edges, separate);
        else
            mesh.EdgesToXY(edges, separate);
        // The change is announced while the set still has its old arrays; WithTriangulation
        // publishes the new ones afterwards.
        host_.AnnounceSetChange(set);
        s.X.Swap(edges.X);
        s.Y.Swap(edges.Y);
        if (withZ)
            s.Z.Swap(edges.Z);
    });
}
