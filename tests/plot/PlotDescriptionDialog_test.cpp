// The dialog a line of the marked object's description opens, by the
// object's kind.
#include "plot/PlotMouse.h"

#include <gtest/gtest.h>

#include "diagram/DiagObjRef.h"
#include "diagram/Diagram.h"

namespace ORV_UNITY_ID {

TEST(PlotDescriptionDialog, EachKindOpensItsTextsDialog)
{
    Diagram untitled(DT_2D);
    Diagram titled(DT_2D);
    titled.SetTitle("Messung");
    // For curves and polynomials the second value of the request is -10 less the index, so curve 2
    // gives -12 and polynomial 0 gives -10. An axis passes its index on unchanged, whether the
    // axis or its text was marked.
    const struct {
        int kind, index;
        const Diagram* d;
        bool opens;
        PlotDialogRequest request;
    } cases[] = {
        {DOK_Frame, 0, &untitled, true, {POD_Labels, 0, DOK_Caption}},
        {DOK_Box, 0, &titled, true, {POD_Labels, 0, DOK_Title}},
        {DOK_Axis, 4, &titled, true, {POD_Axis, 4, 1}},
        {DOK_AxisText, 1, &titled, true, {POD_Axis, 1, 1}},
        {DOK_Curve, 2, &titled, true, {POD_Legend, -12, 0}},
        {DOK_Polynomial, 0, &titled, true, {POD_Legend, -10, 0}},
        {DOK_Legend, 0, &titled, false, {}},
        {DOK_CurveText, 1, &titled, false, {}},
        {DOK_ColorRef, 1, &titled, false, {}},
    };
    for (const auto& k : cases) {
        DiagObjRef ref;
        ref.Set(k.kind, k.index, 0);
        PlotDialogRequest r;
        EXPECT_EQ(PlotDescriptionDialogFor(ref, *k.d, r), k.opens) << k.kind;
        // A kind that opens no dialog is checked by the return value alone; what the request then
        // holds is left open.
        if (k.opens) {
            EXPECT_EQ(r, k.request) << k.kind;
        }
    }
}

}  // namespace ORV_UNITY_ID
