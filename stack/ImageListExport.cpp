// One quantity of every image-list entry as a data set, for plotting the
// alignment corrections, the match ratings, the transform coefficients or
// the star properties of a series against frame position or file time.
#include "stack/ImageList.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "base/Errors.h"
#include "data/XFileDataTimed.h"
#include "data/d2DSet.h"

namespace {

constexpr double kExportDegree = 0.017453292519943295;

// Describes one exportable quantity; the columns value decides whether ExportColumn fills Y with
// single values or Z with a table.
struct ColumnKind {
    int32_t kind;
    int32_t columns;  // 0: one value per entry
    const char* title;
};

// Found by kind, so the order of rows is free. A new single-value kind also needs a case in
// SingleValue, or it would return Drift; a new table kind needs a branch in Row and at most 23
// columns.
const ColumnKind kKinds[] = {
    {1, 0, "X-Positionskorrektur"},
    {2, 0, "Y-Positionskorrektur"},
    {4, 0, "Rotationskorrektur"},
    {8, 0, "Skalierungskorrektur"},
    {16, 0, "Abweichung vom Master"},
    {32, 23, "Transformationskoeffizienten (order, cx[], cy[], Nr, Nm, N, sig, sx, sy)"},
    {64, 7, "Stern-Eigenschaften (N, Nsub, FWMH, Ex, phi, Chi2, Drift)"},
    {65, 0, "Zahl der im Bild identifizierten Sterne"},
    {66, 0, "Zahl der im vorgegebenen Master-Ausschnitt identifizierten Sterne"},
    {67, 0, "Sterndurchmesser (FWHM) aus der Anpassung einer Gausskurve "},
    {68, 0, "Stern-Exzentrizität sqrt(1-(b/a)²) mit a und b als großer und kleiner Halbachse"},
    {69, 0, "Winkel der Stern-Elliptizität"},
    {70, 0, "Abweichung der Sternform von einem Gaussprofil (Chi²)"},
    {71, 0, "Sterndrift"},
};

// Copies the raw eight bytes of a double, so the array must have been initialised with element
// type Double.
void Put(const Arry& a, uint32_t i, double v)
{
    std::memcpy(a.Elem1D(i), &v, sizeof v);
}

void Put2D(const Arry& a, uint32_t i, uint32_t j, double v)
{
    const uint32_t indices[2] = {i, j};
    std::memcpy(a.ElemAddress(indices, 1), &v, sizeof v);
}

// Shifts and rotation change sign because the export shows the correction, as the text file does:
// X = 384 gives -1.5 pixels.
double SingleValue(int32_t kind, const ImageListEntry& e)
{
    switch (kind) {
    case 1: return -e.X / 256.0f;
    case 2: return -e.Y / 256.0f;
    case 4: return -e.Angle / kExportDegree;
    case 8: return e.Scaling;
    case 16: return e.Mismatch / 256.0;
    case 65: return e.N;
    case 66: return e.Nsub;
    case 67: return e.FWHM;
    case 68: return e.Ex;
    case 69: return e.phi;
    case 70: return e.Chi2;
    // Reached for kind 71 only, since ExportColumn rejects kinds outside the table and sends 32
    // and 64 to Row.
    default: return e.Drift;
    }
}

// The transform vector (order, A..H, I..P, nr, nm, id, sig, sx, sy) or the
// star properties (N, Nsub, FWHM, Ex, phi, Chi2, Drift) of an entry.
void Row(int32_t kind, const ImageListEntry& e, double* row)
{
    // Writes 7 values here and 23 below, so the caller's buffer must have room for 23.
    if (kind == 64) {
        const double stars[7] = {double(e.N), double(e.Nsub), e.FWHM, e.Ex, e.phi, e.Chi2, e.Drift};
        std::memcpy(row, stars, sizeof stars);
        return;
    }
    const TRANS& t = e.Trans;
    const double vector[23] = {double(t.order), t.A, t.B, t.C, t.D, t.E, t.F, t.G, t.H,
                               t.I, t.J, t.K, t.L, t.M, t.N, t.O, t.P,
                               double(t.nr), double(t.nm), double(t.id), t.sig, t.sx, t.sy};
    std::memcpy(row, vector, sizeof vector);
}

}  // namespace

// Returns the number of points, or 0 for an unknown kind or an empty list, with set and title
// untouched.
int32_t ImageList::ExportColumn(int32_t kind, d2DSet& set, std::string& title) const
{
    const ColumnKind* found = nullptr;
    for (const ColumnKind& k : kKinds)
        if (k.kind == kind)
            found = &k;
    if (!found || Count() == 0)
        return 0;
    // Checked before the title or the set is changed, so the exception leaves both as they were.
    if (set.X.Rank() > 1)
        throw ArryError(ArryErrorCode::Only1D, &set.X, 0);
    title = found->title;
    const int32_t n = Count();
    const int32_t k = found->columns;
    set.SetSize(n, k);
    // Prefilling with NaN leaves a gap in the plot wherever an order number has no entry.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    set.X.Init1D(ArryElemType::Double, static_cast<uint32_t>(n));
    if (k > 0) {
        set.Y.Init1D(ArryElemType::Double, static_cast<uint32_t>(k));
        const int32_t extents[2] = {n, k};
        set.Z.InitN(ArryElemType::Double, 2, extents);
        // The Y axis of a table numbers its columns from 1 to k.
        for (int32_t j = 0; j < k; ++j)
            Put(set.Y, static_cast<uint32_t>(j), j + 1);
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < k; ++j)
                Put2D(set.Z, static_cast<uint32_t>(i), static_cast<uint32_t>(j), nan);
    } else {
        set.Y.Init1D(ArryElemType::Double, static_cast<uint32_t>(n));
        for (int32_t i = 0; i < n; ++i)
            Put(set.Y, static_cast<uint32_t>(i), nan);
    }
    // Times relative to the file of entry number 0, when it can be read.
    double t0 = 0.0;
    const int32_t first = FindByNumber(0);
    // Without a readable time for entry number 0 there is no origin, so no file times are used and
    // x remains the list position.
    const bool times = first >= 0 && GetFileTimeSeconds(Name(first).c_str(), t0, 2);
    if (times)
        title += " vs. t(s)";
    // Points follow the order numbers; p is the position in the list that holds number i, negative
    // if there is none.
    for (int32_t i = 0; i < n; ++i) {
        const int32_t p = FindByNumber(i);
        double x = p;
        double t = 0.0;
        const ImageListEntry e = GetEntry(p);
        if (times && p >= 0 && GetFileTimeSeconds(Name(p).c_str(), t, 2))
            x = t - t0 + e.Frameindex * 1e-6;
        // Written before the check for a missing entry, because X was not prefilled with NaN.
        Put(set.X, static_cast<uint32_t>(i), x);
        if (p < 0)
            continue;
        if (k == 0) {
            Put(set.Y, static_cast<uint32_t>(i), SingleValue(kind, e));
            continue;
        }
        // Sized for the widest kind; only the first k values are filled in and copied.
        double row[23];
        Row(kind, e, row);
        for (int32_t j = 0; j < k; ++j)
            Put2D(set.Z, static_cast<uint32_t>(i), static_cast<uint32_t>(j), row[j]);
    }
    return n;
}
