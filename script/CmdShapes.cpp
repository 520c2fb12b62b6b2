// Dimensioning and references of arrays: DIM of arrays, variables, data sets
// and image windows, REDIM over the same elements, and REFER / REFTO, which
// make an array share another one's storage with a shape of its own.
#include <cstring>
#include <memory>

#include "base/Arry.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdNumeric.h"
#include "script/CmdHostRequests.h"
#include "script/CmdSession.h"
#include "script/CmdWindowPorts.h"
#include "script/ImageWindowPort.h"
#include "script/SetPort.h"

namespace {

bool IsVariableKind(const CmdValue& cell)
{
    return cell.Kind() == CmdValueKind::NumberRef || cell.Kind() == CmdValueKind::ArrayVar ||
           cell.Kind() == CmdValueKind::StringVar;
}

// DIM(window, width, height, fill, extra) on an image window.
void DimImage(CmdValue& result, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 3);
    CmdFailTooMany(count > 5);
    NewImageForm form;
    form.width = CmdArgNumber(args[1]);
    form.height = CmdArgNumber(args[2]);
    // The black 16-bit pixel: tag 0xBF8D in the top word, channels 0.
    const uint64_t black = uint64_t(0xBF8D) << 48;
    // The fill is passed as a bit pattern, so the bytes are copied rather than the value
    // converted.
    std::memcpy(&form.fill, &black, sizeof black);
    if (count > 3)
        CmdArgOptNumber(args[3], &form.fill);
    if (count > 4)
        CmdArgOptNumber(args[4], &form.extra);
    // Both sides must be at least 1 and the image at most 1e9 pixels: 40000 by 25000 just passes.
    const bool valid = form.width >= 1 && form.height >= 1 && form.width * form.height <= 1e9;
    CmdFailIf(!valid, "Ungültige Bildgröße");
    ImageWindowPort* port = CmdImagePortOf(args[0]);
    // The window makes the image and answers nothing: DIM gives 0.
    ImageWindowAnswer(port, [&](ImageWindowPort& p) {
        p.NewImage(form);
        return 0;
    });
    result.SetNumber(0);
}

// RetireStorage both keeps a block that element references still use and leaves the array empty,
// so no further clearing is needed before the change is announced.
void FreeArray(CmdValue& x)
{
    Arry* a = CmdArgStaticArray(x, false);
    CmdSession::RetireStorage(*a);
    CmdNotifyChanged(x, true);
}

// DIM(set) alone: the client empties the set's arrays (a missing set stays
// missing).
void ClearDataSet(CmdValue& handle, CmdValue& x)
{
    const int32_t set = CmdNamedDataSet(handle, x);
    if (CmdHasDataSet(set))
        CmdOnSets([&](SetPort& sets) { return sets.ClearSet(set); });
}

// Sorts out the image window first, then the emptying forms, then data sets, and last arrays,
// whose old block is retired before Reshape and whose elements all start at 0.
void Dim(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 1);
    CmdValue& x = args[0];
    if (x.Kind() == CmdValueKind::ImageWindow) {
        DimImage(result, args, count);
        return;
    }
    const bool dataSet = x.Kind() == CmdValueKind::DataSet;
    // Only a lone size that is exactly 0 counts; DIM(a, 0, 3) goes on to the size list.
    const bool zero = count == 2 && args[1].IsScalarKind() && args[1].NumberAddress() &&
                      *args[1].NumberAddress() == 0;
    if (count == 1 || zero) {
        CmdValue handle;
        // For a variable the two forms differ: DIM(x, 0) turns it into a number, while DIM(x)
        // makes it an empty array.
        if (dataSet)
            ClearDataSet(handle, x);
        else if (zero && IsVariableKind(x))
            CmdMakeNumberVar(x);
        else if (IsVariableKind(x)) {
            CmdMakeArrayVar(x);
            FreeArray(x);
        } else
            FreeArray(x);
        result.Assign(x);
        return;
    }
    uint32_t sizes[10];
    CmdDimensionList(args + 1, count - 1, sizes, 10, 1);
    const int32_t n = static_cast<int32_t>(CmdCountElements(args + 1, count - 1));
    if (dataSet) {
        CmdFailIf(n > 2, "Datensätze können nur 2D oder 3D dimensioniert werden!");
        CmdValue handle;
        const int32_t set = CmdEnsureDataSet(handle, x, 0);
        // Resizes one of the set's columns if it is there: the old block is retired before
        // Reshape, and the cells are zeroed before the notice goes out.
        auto size = [&](int axis, int rank, const int32_t* extents) {
            Arry* a = CmdDataSetColumn(set, axis);
            if (!a)
                return;
            CmdSession::RetireStorage(*a);
            a->Reshape(rank, extents);
            a->FillZero();
            CmdNotifyArrayChanged(a);
        };
        const int32_t first = static_cast<int32_t>(sizes[0]);
        size(0, 1, &first);
        // Two sizes make a matrix set: DIM(set, 4, 3) gives X 4 elements, Y 3 and Z 4 by 3. One
        // size gives X and Y the same length.
        if (n == 2) {
            const int32_t second = static_cast<int32_t>(sizes[1]);
            const int32_t matrix[2] = {first, second};
            size(1, 1, &second);
            size(2, 2, matrix);
        } else {
            size(1, 1, &first);
        }
        result.Assign(x);
        return;
    }
    if (IsVariableKind(x))
        CmdMakeArrayVar(x);
    Arry* a = CmdArgStaticArray(x, false);
    int32_t extents[10];
    for (int32_t i = 0; i < n; ++i)
        extents[i] = static_cast<int32_t>(sizes[i]);
    CmdSession::RetireStorage(*a);
    a->Reshape(n, extents);
    a->FillZero();
    CmdNotifyChanged(x, true);
    result.Assign(x);
}

// Sizes of REDIM and REFER: at most one 0 (or omitted) size, derived from
// the element count available; need receives the product.
int32_t ReadShape(CmdValue* cells, int32_t n, uint64_t available, int32_t* extents, bool exact)
{
    uint32_t sizes[10];
    CmdDimensionList(cells, n, sizes, 10, 2);
    const int32_t k = static_cast<int32_t>(CmdCountElements(cells, n));
    int32_t derived = -1;
    uint64_t product = 1;
    for (int32_t i = 0; i < k; ++i) {
        // A 0 is left out of the product, so a single free size can be found by dividing by the
        // others.
        if (sizes[i] == 0) {
            CmdFailIf(derived >= 0, "Nur eine Dimensionsangabe darf weggelassen werden!");
            derived = i;
        } else {
            product *= sizes[i];
        }
        extents[i] = static_cast<int32_t>(sizes[i]);
    }
    if (derived >= 0) {
        // With 6 elements and the sizes 0, 2 the product is 2 and the free size becomes 6 / 2 = 3.
        // A remainder, a result of 0 (no elements available) or one beyond int32 is refused.
        CmdFailIf(available % product != 0 || available / product == 0 || available / product > INT32_MAX,
                  "Die unbestimmte Feldgröße kann nicht passend gewählt werden!");
        extents[derived] = static_cast<int32_t>(available / product);
    } else if (exact) {
        // REDIM asks for an exact fit; REFER lets the product stay below the count, so 2, 1 over 4
        // elements passes.
        CmdFailIf(product != available, "Feldgröße passt nicht!");
    } else {
        CmdFailIf(product > available, "Das referenzierte Datenfeld enthält nicht genügend Elemente!");
    }
    return k;
}

void Redim(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 2);
    Arry* a = CmdArgArray(args[0]);
    // Fewer visible elements than the block holds means a section, whose elements needn't lie in
    // one run, so they can't simply be given new sizes.
    CmdFailIf(a->GetElemCount() < a->GetBlockElemCount(),
              "Aus- und Querschnitte können nicht berücksichtigt werden!");
    int32_t extents[10];
    const int32_t k = ReadShape(args + 1, count - 1, a->GetElemCount(), extents, true);
    // The sizes change over the same elements, so unlike in DIM nothing is retired or zeroed.
    a->ReshapeN(k, extents);
    CmdNotifyChanged(args[0], true);
    result.Assign(args[0]);
}

// a.REFER(source, sizes ...) and REFTO(source, sizes ...).
void Refer(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    // One handler serves both names: a negative row marks the call on an object, which makes
    // args[0] the target and moves the source to args[1].
    const bool object = row < 0;
    const int32_t first = object ? 1 : 0;
    CmdFailIf(count <= first, "Datenquelle fehlt!");
    CmdValue& source = args[first];
    if (object && args[0].Kind() == CmdValueKind::DataSet) {
        // A set takes over whole arrays, so sizes are not accepted here.
        CmdFailTooMany(count > 2);
        const int32_t from = CmdArgDataSet(source, false);
        CmdValue handle;
        const int32_t to = CmdEnsureDataSet(handle, args[0], 0);
        CmdFailIf(to == from, "Datensätze können sich nicht selbst referenzieren!");
        CmdOnSets([&](SetPort& sets) {
            sets.AssignSet(to, from, ArryCopyMode::Share);
            return 0;
        });
        result.Assign(args[0]);
        return;
    }
    Arry* target = nullptr;
    // Owns the new array of REFTO until it goes to the result, so an exception on the way deletes
    // it.
    std::unique_ptr<Arry> made;
    if (object) {
        CmdValue& x = args[0];
        if (x.Kind() == CmdValueKind::NumberRef || x.Kind() == CmdValueKind::StringVar)
            CmdMakeArrayVar(x);
        CmdFailIf(!x.IsArrayKind() || !x.ArrayPtr(), "Nur Array-Variable können andere Datenfelder referenzieren!");
        target = x.ArrayPtr();
    } else {
        made = std::make_unique<Arry>();
        target = made.get();
    }
    // Built aside and swapped in, so a source that is the target itself stays
    // readable until the new records are whole.
    Arry shared;
    // A source that isn't an initialised array leaves shared as a new Arry, so the swap empties
    // the target.
    if (source.IsInitArray()) {
        const Arry& from = *source.ArrayPtr();
        if (count > first + 1) {
            int32_t extents[10];
            // The sizes are measured against the whole block, not only the elements a section
            // shows.
            const int32_t k = ReadShape(args + first + 1, count - first - 1, from.GetBlockElemCount(), extents, false);
            shared.InitSharedN(from, from.ElemType(), k, extents);
        } else {
            shared.Assign(from, ArryCopyMode::Share);
        }
    }
    // Only the contents change places: target keeps its address, so cells pointing to the array
    // stay valid.
    target->Swap(shared);
    // shared now holds the target's former block.
    CmdSession::RetireStorage(shared);
    if (object) {
        CmdNotifyChanged(args[0], true);
        result.Assign(args[0]);
    } else {
        CmdSetTempResult(result, std::move(made));
    }
}

constexpr CmdRowSpec kShapeRows[] = {
    {"DIM", -2, 3, Dim,
     {"a, size, ...",
      "gives a the sizes (an image window: width, height, fill); DIM(a) or DIM(a, 0) empties it; answers a",
      "VAR A; DIM(A, 2, 3); PRINT(SHAPE(A))",
      "2  3  "}},
    {"REDIM", -2, 3, Redim,
     {"a, size, ...",
      "gives the elements of a new sizes (one size 0: made to fit); answers a",
      "VAR A; A = VECTOR(1, 2, 3, 4, 5, 6); REDIM(A, 0, 2); PRINT(SHAPE(A))",
      "3  2  "}},
    {"REFER", -2, 2, Refer,
     {"a, source, [size], ...",
      "makes a share the elements of source (with sizes of its own); a data set refers to another set's arrays",
      "VAR A, B; B = VECTOR(1, 2, 3); A.REFER(B); B[0] = 9; PRINT(A)",
      "9  2  3  "}},
    {"REFTO", -2, 1, Refer,
     {"source, [size], ...",
      "a new array sharing the elements of source",
      "VAR B; B = VECTOR(1, 2, 3, 4); PRINT(SHAPE(REFTO(B, 2, 2)))",
      "2  2  "}},
};

}  // namespace

CmdRowList CmdShapeRows()
{
    return kShapeRows;
}
