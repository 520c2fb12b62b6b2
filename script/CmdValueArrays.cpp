// The parts of the value cell that touch arrays: temporaries registered with
// the running session, variable storage, element references, and the array
// queries and type codes.
#include "script/CmdValue.h"

#include "base/Arry.h"
#include "base/Errors.h"
#include "script/CmdSession.h"

// Ties cells to arrays whose lifetime lies outside the cell. A new array becomes a temporary of
// the running session, which from then on frees it; storage of a variable is retired through the
// session when its cell is cleared. One element can also be made a reference, which points
// straight into the array's memory. SetTempArray owns its argument from the call on, so a caller
// must not delete the array afterwards, not even when the call throws.
void CmdValue::SetTempArray(Arry* array)
{
    CmdSession* session = CmdSession::Current();
    if (!session) {
        // Nobody would ever free it.
        delete array;
        SetNumber(0);
        throw AnyError("Interner Fehler (1)");
    }
    session->AddTemp(array);
    SetArray(CmdValueKind::TempArray, array);
}

void CmdValue::ReleaseTemp()
{
    if (kind_ != CmdValueKind::TempArray)
        return;
    // Only an array still listed is deleted, so a second copy of the cell
    // cannot free it again.
    if (CmdSession* session = CmdSession::Current())
        session->FreeTemp(payload_.array);
    SetNumber(0);
}

// Works on the two kinds whose storage belongs to a variable's row and leaves other cells as they
// are. The storage is handed over first, as wiping the payload drops the cell's pointer to it.
void CmdValue::ClearStorage()
{
    if (kind_ == CmdValueKind::StringVar)
        CmdSession::Retire(payload_.text);
    else if (kind_ == CmdValueKind::ArrayVar)
        CmdSession::Retire(payload_.array);
    else
        return;
    kind_ = CmdValueKind::NumberRef;
    payload_ = Payload{};
}

void CmdValue::SetElementRef(const CmdValue& arrayCell, const int32_t* index)
{
    Arry* array = arrayCell.ArrayPtr();
    if (!arrayCell.IsArrayKind() || !array || array->Rank() == 0)
        throw ArryError(ArryErrorCode::BadDimension, array, 0);
    // The reference is a double: other element types cannot be referred to.
    if (array->ElemType() != ArryElemType::Double && array->ElemType() != ArryElemType::LDouble)
        throw ArryError(ArryErrorCode::BadType, array, static_cast<int32_t>(array->ElemType()));
    // The indices become unsigned here, so -1 reaches ElemAddress as 4294967295.
    uint32_t indices[Arry::kMaxRank];
    for (int d = 0; d < array->Rank(); ++d)
        indices[d] = static_cast<uint32_t>(index[d]);
    auto* element = reinterpret_cast<double*>(array->ElemAddress(indices, array->Rank() - 1));
    const bool carry = arrayCell.Kind() == CmdValueKind::ArrayRef || array->IsShared();
    CmdSession::NoteReferenced(*array);
    SetElementRef(element, carry ? array : nullptr);
}

bool CmdValue::IsStaticArray(bool anyVariable) const
{
    switch (kind_) {
    case CmdValueKind::ArrayRef:
    case CmdValueKind::ArrayVar:
        return true;
    case CmdValueKind::TempArray:
        return payload_.array && payload_.array->IsShared();
    case CmdValueKind::NumberRef:
    case CmdValueKind::StringVar:
        return anyVariable;
    default:
        return false;
    }
}

bool CmdValue::IsInitArray() const
{
    return IsArrayKind() && payload_.array && payload_.array->RecordCount() > 0;
}

int CmdValue::TypeCode() const
{
    switch (kind_) {
    case CmdValueKind::Number:
    case CmdValueKind::NumberRef:
        return 1;
    case CmdValueKind::ElementRef:
        return 3;
    case CmdValueKind::TempArray:
    case CmdValueKind::ArrayRef:
    case CmdValueKind::ArrayVar:
        // A cell with a null array gets 4, as the null test comes before IsShared is asked.
        return payload_.array && payload_.array->IsShared() ? 6 : 4;
    case CmdValueKind::Literal:
    case CmdValueKind::OwnedString:
    case CmdValueKind::StringVar:
    case CmdValueKind::BorrowedString:
        return 8;
    case CmdValueKind::DataSet:
        return 32;
    case CmdValueKind::DataView:
    case CmdValueKind::Plot:
    case CmdValueKind::Fit:
    case CmdValueKind::Optics:
    case CmdValueKind::ImageWindow:
        // DataView is 12 and gives 48, Plot gives 49 and ImageWindow, 16, gives 48 + 4 = 52.
        // Reordering these kinds in the enum would change the codes.
        return 48 + (RawKind() - static_cast<int>(CmdValueKind::DataView));
    default:
        return 0;
    }
}
