// One-lane cursor over the innermost active dimension of an array (see
// Arr1DIter.h). The pointer always stands on the element at the lane's
// position; positions run from 0 to count.
#include "base/Arr1DIter.h"

#include "base/Arry.h"

void Arr1DIter::Init(const Arry* array)
{
    if (!array || array->Rank() == 0 || !array->Data()) {
        Clear();
        return;
    }
    ptr_ = array->MakeLanes(&lane_, 1);
}

void Arr1DIter::Clear()
{
    ptr_ = nullptr;
    lane_ = ArrIterLane{};
}

uint8_t* Arr1DIter::SetPos(uint32_t i)
{
    if (i >= lane_.count)
        return nullptr;
    ptr_ += (static_cast<int64_t>(i) - lane_.pos) * lane_.byteStep;
    lane_.pos = static_cast<int32_t>(i);
    return ptr_;
}
