// Comparing object references and the change code that belongs to a kind.
#include "diagram/DiagObjRef.h"

bool DiagObjRef::Compare(const DiagObjRef& o) const
{
    if (kind != o.kind)
        return false;
    switch (kind) {
    case DOK_Axis:
    case DOK_AxisText:
    case DOK_Curve:
    case DOK_ColorRef:
    case DOK_Polynomial:
        return index == o.index;
    case DOK_CurveText:
        return index == o.index && sub == o.sub;
    default:
        return true;
    }
}

uint32_t DiagObjRef::GetKindCode(const DiagObjRef& ref)
{
    // From the highest kind bit down.
    static constexpr struct {
        int32_t bits;
        uint32_t code;
    } kCodes[] = {{DOK_Polynomial, 8}, {DOK_ColorRef, 5}, {DOK_Title | DOK_Caption, 13}, {DOK_CurveText, 2},
                  {DOK_Curve, 6},      {DOK_Axis | DOK_AxisText, 9}, {DOK_Legend, 12}, {DOK_Frame | DOK_Box, 14}};
    for (const auto& e : kCodes)
        if (ref.kind & e.bits) {
            // The highest bit decides: title (128) and caption (256) share 13,
            // axis and axis text share 9, frame and box share 14.
            return e.code | 0x100;
        }
    return 0;
}
