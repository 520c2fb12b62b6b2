// Argument lists made of scalars and vectors (element counts, gathering,
// dimension lists), handles and data sets of the running context, and change
// notification.
#include "script/CmdArgs.h"

#include <climits>

#include "base/Arry.h"
#include "base/Errors.h"
#include "script/CmdContext.h"
#include "script/CmdHostRequests.h"
#include "script/CmdSession.h"
#include "script/SetPort.h"

namespace {

// Turns cells of the command language into element counts, flat arrays, dimension lists and data
// set indices, and reports changed arrays to the running context. Gathering is a two-step job:
// CmdCountElements checks the cells and gives the size, then CmdGatherElements fills an array of
// that size. Data set indices are zero-based inside and one-based in the language, so the
// conversions add or remove 1. Data set access and notification both depend on the current
// session's context: without one, access throws and notification does nothing.
CmdContext* RunningContext()
{
    CmdSession* session = CmdSession::Current();
    return session ? session->Context() : nullptr;
}

// Elements a cell adds to a list: 1 for a scalar, data set or omitted
// place, the element count of a vector; -1 for anything else.
int64_t CellElements(const CmdValue& cell)
{
    if (cell.IsScalarKind() || cell.Kind() == CmdValueKind::DataSet || cell.Kind() == CmdValueKind::Omitted)
        return 1;
    if (cell.IsArrayKind() && cell.ArrayPtr() && cell.ArrayPtr()->Rank() == 1)
        return static_cast<int64_t>(cell.ArrayPtr()->GetElemCount());
    return -1;
}

}  // namespace

int64_t CmdCountElements(const CmdValue* cells, int32_t n)
{
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t k = CellElements(cells[i]);
        if (k < 0)
            CmdThrow("Skalar oder eindimensionales Array erwartet!");
        sum += k;
        // Leaving at the first excess keeps the sum far from 64-bit overflow. Cells after that
        // point are not checked.
        if (sum > INT32_MAX)
            return -1;
    }
    return sum;
}

// Writes the cells one after another: 7, a vector of three and 9 fill elements 0, 1 to 3 and 4.
// Array pointers are used without a null test and the target is not resized, so the cells must
// have passed CmdCountElements and the target must hold that many elements.
void CmdGatherElements(CmdValue* cells, int32_t n, Arry& target)
{
    uint32_t at = 0;
    for (int32_t i = 0; i < n; ++i) {
        CmdValue& cell = cells[i];
        if (cell.IsArrayKind()) {
            const Arry* source = cell.ArrayPtr();
            const uint32_t count = static_cast<uint32_t>(source->GetElemCount());
            if (count == 0)
                continue;
            // Narrows the target to the next count elements so that CopyValues fills just that
            // stretch. ResetDims must follow on both paths, or the caller would be left with a
            // narrowed array.
            target.NarrowDimArgs(at, count, 1, 0);
            try {
                target.CopyValues(*source);
            } catch (...) {
                target.ResetDims();
                throw;
            }
            target.ResetDims();
            at += count;
            continue;
        }
        if (target.Rank() != 1)
            throw ArryError(ArryErrorCode::BadDimension, &target, target.Rank());
        // A data set is stored as its one-based number, so handle 4 becomes 5.0, and an omitted
        // place becomes 0.
        const double x = cell.Kind() == CmdValueKind::DataSet ? cell.HandleNumber() + 1.0
                         : cell.Kind() == CmdValueKind::Omitted ? 0.0
                                                                : CmdArgNumber(cell);
        ArryElem::Convert(&x, ArryElemType::Double, target.Elem1D(at), target.ElemType());
        ++at;
    }
}

// The mode decides both the checks and the answer. Mode -1 only lists values and answers their
// count, which may exceed capacity; mode 0 marks omitted places with INT32_MAX and answers how
// many there were; mode 1 answers the product of the sizes; mode 2 writes 0 for omitted places and
// answers their number.
int32_t CmdDimensionList(CmdValue* cells, int32_t n, uint32_t* list, int32_t capacity, int mode)
{
    const int64_t count = CmdCountElements(cells, n);
    if (mode != -1 && (count < 0 || count > 10 || count > capacity))
        CmdThrow("Die Dimensionszahl ist zu groß!");
    if (count < 0)
        return -1;
    // An empty list is treated as one omitted place, so list must have room for at least one
    // entry.
    if (count == 0 && (mode == 0 || mode == 2)) {
        list[0] = mode == 0 ? uint32_t(INT32_MAX) : 0u;
        return 1;
    }
    int32_t k = 0;
    int32_t omitted = 0;
    auto put = [&](double x) {
        int32_t v = CmdTruncToInt(x);
        // INT32_MAX marks an omitted place in mode 0, so a given value that large is lowered by
        // one to stay distinct.
        if (mode == 0 && v == INT32_MAX)
            v = INT32_MAX - 1;
        // Only mode -1 can run past capacity, the other modes having thrown above; the surplus is
        // counted but not stored.
        if (k < capacity)
            list[k] = static_cast<uint32_t>(v);
        ++k;
    };
    for (int32_t i = 0; i < n; ++i) {
        CmdValue& cell = cells[i];
        if (cell.Kind() == CmdValueKind::Omitted && mode != 1) {
            ++omitted;
            if (k < capacity)
                list[k] = mode == 0 ? uint32_t(INT32_MAX) : 0u;
            ++k;
        } else if (cell.Kind() == CmdValueKind::DataSet && mode == -1) {
            put(cell.HandleNumber() + 1.0);
        } else if (cell.IsArrayKind() && cell.ArrayPtr() && cell.ArrayPtr()->Rank() == 1) {
            const Arry& a = *cell.ArrayPtr();
            const uint32_t m = static_cast<uint32_t>(a.GetElemCount());
            for (uint32_t j = 0; j < m; ++j)
                put(a.GetDouble1D(j));
        } else {
            put(CmdArgNumber(cell));
        }
    }
    if (mode == -1)
        return static_cast<int32_t>(count);
    if (mode == 0)
        return omitted;
    // Checking after each factor keeps the 64-bit product from wrapping, as both operands are
    // below 2^31. 65536 by 65536 throws at the second factor. In mode 2 zeros are skipped, so 3,
    // omitted, 4 is checked as 12 and answers 1.
    uint64_t product = 1;
    for (int32_t i = 0; i < k; ++i) {
        const int32_t v = static_cast<int32_t>(list[i]);
        if (v < 0)
            CmdThrow("Zu viele Elemente für ein Array!");
        if (v == 0) {
            if (mode == 1)
                CmdThrow("Dimensionsgrößen dürfen nicht null sein!");
            continue;
        }
        product *= static_cast<uint64_t>(v);
        if (product > INT32_MAX)
            CmdThrow("Zu viele Elemente für ein Array!");
    }
    return mode == 1 ? static_cast<int32_t>(product) : omitted;
}

int32_t CmdArgHandle(const CmdValue& cell)
{
    if (!cell.IsHandleKind())
        CmdThrow("Diese Funktion benötigt ein Handle");
    return cell.HandleNumber();
}

int32_t CmdArgDataSetIndex(CmdValue& cell, bool acceptNumbers)
{
    // A data set cell already holds the zero-based index; only plain numbers go through the
    // one-based conversion.
    if (cell.Kind() == CmdValueKind::DataSet)
        return cell.HandleNumber();
    if (acceptNumbers && cell.IsNumericKind()) {
        // Data sets are numbered from 1 in the language.
        return CmdOneBasedIndex(CmdArgNumber(cell), true);
    }
    CmdThrow("Datensatzindex erwartet");
}

bool CmdHasDataSet(int32_t index)
{
    const CmdContext* context = RunningContext();
    return context && context->HasDataSet(index);
}

void CmdDataSetAt(int32_t index)
{
    const CmdContext* context = RunningContext();
    if (!context || !context->DataSets())
        CmdThrow("In diesem Kontext kann nicht auf Datensätze zugegriffen werden!");
    if (!context->HasDataSet(index))
        CmdThrow("Ungültiger Datensatzindex!");
}

int32_t CmdArgDataSet(CmdValue& cell, bool acceptNumbers)
{
    const int32_t index = CmdArgDataSetIndex(cell, acceptNumbers);
    CmdDataSetAt(index);
    return index;
}

Arry* CmdDataSetColumn(int32_t index, int axis)
{
    // Throws unless a context with data sets exists, which is what allows the next line to
    // dereference both without a test.
    CmdDataSetAt(index);
    return RunningContext()->DataSets()->Column(index, axis);
}

// Answers -1 when no axis holds data, 0 when the data fits no known shape, else a combination of
// bits. Five x, five y and a 5 by 5 z give curve and matrix together; three x, four y and a 3 by 4
// z give matrix alone. Matrix and triple exclude each other through the rank of z.
int32_t CmdDataSetShape(int32_t index)
{
    const Arry* axis[3];
    bool any = false;
    for (int k = 0; k < 3; ++k) {
        axis[k] = CmdDataSetColumn(index, k);
        // An empty column counts as a missing one.
        if (axis[k] && axis[k]->RecordCount() == 0)
            axis[k] = nullptr;
        any = any || axis[k];
    }
    if (!any)
        return -1;
    const Arry* x = axis[0];
    const Arry* y = axis[1];
    const Arry* z = axis[2];
    int32_t shape = 0;
    const bool line = x && y && x->Rank() == 1 && y->Rank() == 1;
    if (line && x->GetElemCount() == y->GetElemCount())
        shape |= CMD_SET_CURVE;
    if (line && z && z->Rank() == 2 && z->GetDimSize(0) == x->GetDimSize(0) && z->GetDimSize(1) == y->GetDimSize(0))
        shape |= CMD_SET_MATRIX;
    if (line && z && z->Rank() == 1 && z->GetElemCount() == x->GetElemCount() &&
        x->GetElemCount() == y->GetElemCount())
        shape |= CMD_SET_TRIPLE;
    return shape;
}

int32_t CmdNamedDataSet(CmdValue& result, CmdValue& cell)
{
    const int32_t index = CmdArgDataSetIndex(cell, true);
    // Only negative indices are sent to the check. Others pass even if no such set exists yet,
    // which CmdEnsureDataSet needs in order to create it.
    if (index < 0)
        CmdDataSetAt(index);
    result.SetDataSet(index);
    return index;
}

int32_t CmdEnsureDataSet(CmdValue& result, CmdValue& cell, int32_t count)
{
    const int32_t index = CmdNamedDataSet(result, cell);
    // With count 0 an existing set is left as it is; any other case goes to CreateSets, whose
    // answer is returned.
    if (count == 0 && CmdHasDataSet(index))
        return index;
    return CmdOnSets([&](SetPort& sets) { return sets.CreateSets(index, count); });
}

void CmdNotifyChanged(const CmdValue& cell, bool includeSharedTemps)
{
    CmdContext* context = RunningContext();
    const Arry* array = cell.ArrayPtr();
    if (!context || !array)
        return;
    // References are reported unconditionally, variables and temporaries only when the caller asks
    // for it and the array is shared.
    switch (cell.Kind()) {
    case CmdValueKind::ArrayRef:
    case CmdValueKind::ElementRef:
        context->MarkArrayChanged(array);
        break;
    case CmdValueKind::ArrayVar:
    case CmdValueKind::TempArray:
        if (includeSharedTemps && array->IsShared())
            context->MarkArrayChanged(array);
        break;
    default:
        break;
    }
}

void CmdNotifyArrayChanged(const Arry* array)
{
    if (CmdContext* context = RunningContext())
        context->MarkArrayChanged(array);
}

void CmdNotifyArgChanged(int32_t position)
{
    if (CmdContext* context = RunningContext())
        context->MarkArgChanged(position);
}
