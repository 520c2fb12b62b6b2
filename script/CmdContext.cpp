// The evaluation context: data-set access, argument data and change marks.
#include "script/CmdContext.h"

#include <algorithm>

#include "base/Arry.h"

namespace {

// Whether column is the array itself, or shares its storage when it is shared.
bool Touches(const Arry* column, const Arry* array, bool shared)
{
    // An empty column slot matches nothing.
    if (!column)
        return false;
    return shared ? column->SharesBuffer(*array) : column == array;
}

}  // namespace

// The context is created on the first call and then lives until the program ends.
CmdContext& CmdContext::Global()
{
    static CmdContext context;
    return context;
}

void CmdContext::Init()
{
    *this = CmdContext();
}

void CmdContext::SetDataSets(CmdDataSetList* list)
{
    // Arguments go together with the old list; changed_ keeps its value until ResetChanged or
    // Init.
    list_ = list;
    args_ = nullptr;
    argCount_ = 0;
    names_ = nullptr;
    columns_ = 0;
    argChanged_.clear();
}

void CmdContext::SetArgs(int32_t count, CmdArgSet* const* records, int32_t columns, const char* const* names)
{
    // Only the pointers are kept, so records and names must outlive their use here. Null records
    // or a count below 1 mean no arguments, and columns is limited to the three that a CmdArgSet
    // holds.
    args_ = records;
    argCount_ = records && count > 0 ? count : 0;
    columns_ = columns < 0 ? 0 : columns > 3 ? 3 : columns;
    names_ = names;
    // Keeps one mark per argument; the other methods index argChanged_ after checking against
    // argCount_ alone.
    argChanged_.assign(static_cast<size_t>(argCount_), 0);
}

CmdArgSet* CmdContext::ArgArray(int32_t i) const
{
    return HasArg(i) ? args_[i] : nullptr;
}

const char* CmdContext::ArgName(int32_t i, int32_t column) const
{
    if (!names_ || !HasArg(i) || column < 0 || column >= columns_)
        return nullptr;
    // With three columns per argument, argument 2 and column 1 read names_[7].
    return names_[i * columns_ + column];
}

bool CmdContext::HasDataSet(int32_t i) const
{
    return list_ && i >= 0 && i < list_->Count();
}

void CmdContext::ResetChanged()
{
    std::fill(argChanged_.begin(), argChanged_.end(), 0);
    if (list_) {
        for (int32_t i = 0; i < list_->Count(); ++i)
            list_->SetChangedMark(i, false);
    }
    changed_ = false;
}

void CmdContext::MarkArrayChanged(const Arry* array)
{
    if (!array)
        return;
    // An unshared array can only match by its address; a shared one is matched by storage, which
    // also finds other views of it.
    const bool shared = array->IsShared();
    if (list_) {
        for (int32_t i = 0; i < list_->Count(); ++i) {
            for (int axis = 0; axis < 3; ++axis) {
                if (Touches(list_->Column(i, axis), array, shared)) {
                    list_->SetChangedMark(i, true);
                    changed_ = true;
                    // One matching axis marks the set, so the remaining axes need no look.
                    break;
                }
            }
        }
    }
    for (int32_t i = 0; i < argCount_; ++i) {
        for (int32_t c = 0; c < columns_; ++c) {
            const Arry* column = args_[i] ? args_[i]->column[c] : nullptr;
            // Argument matches set only their own mark, not changed_.
            if (column == array || (shared && Touches(column, array, true)))
                argChanged_[static_cast<size_t>(i)] = 1;
        }
    }
}

void CmdContext::MarkArgChanged(int32_t i)
{
    // The same number i is tried both as a data set and as an argument, and both are marked when
    // both exist.
    if (HasDataSet(i)) {
        list_->SetChangedMark(i, true);
        changed_ = true;
    }
    if (HasArg(i))
        argChanged_[static_cast<size_t>(i)] = 1;
}

bool CmdContext::IsArgChanged(int32_t i) const
{
    return HasArg(i) && argChanged_[static_cast<size_t>(i)] != 0;
}
