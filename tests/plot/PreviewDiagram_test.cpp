/*
 * Builds preview diagrams from small data sets and reads back what was set on them. Each test
 * starts from its own window and control, fills X and perhaps Y of a d2DSet, and passes the set to
 * MakePreviewDiagram. The returned pointer is also the control's current diagram, or null when the
 * set holds no array. An X and Y pair or a single array leads to a 2D diagram, while a matrix in X
 * leads to a 3D one whose box follows the matrix shape.
 */
#include "plot/PreviewDiagram.h"

#include <gtest/gtest.h>

#include <memory>

#include "data/d2DSet.h"
#include "diagram/ArryValues.h"
#include "diagram/Axis.h"
#include "plot/DiagControlCore.h"
#include "diagram/Diagram.h"
#include "support/DiagramFixtures.h"

namespace ORV_UNITY_ID {

namespace {

// The control is constructed with the window, so the window must be declared first. Members are
// destroyed in reverse order, which keeps the window alive until the control is gone.
struct Preview {
    DiagWindow window;
    DiagControlCore control{window};
};

// Fills the array with n0 * n1 values that cycle through 1 to 5, so element 5 is 1 again. The
// product is formed in size_t, not in 32 bits.
void PutMatrix(Arry& a, uint32_t n0, uint32_t n1)
{
    std::vector<double> v(size_t(n0) * n1);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = double(i % 5) + 1;
    VectorToMatrix(a, v, n0, n1);
}

}  // namespace

TEST(MakePreviewDiagram, PairGivesAFullPage2DDiagramWithDottedGridAndLegendTopRight)
{
    Preview p;
    d2DSet set;
    set.X.Swap(*ValuesArry({1, 2, 3, 4}));
    set.Y.Swap(*ValuesArry({2, 4, 3, 1}));
    Diagram* d = MakePreviewDiagram(p.control, set, nullptr, "Satz");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(p.control.GetCurrentDiagram(), d);
    EXPECT_EQ(d->Type(), DT_2D);
    EXPECT_DOUBLE_EQ(d->s.boxX, 0.1);
    EXPECT_DOUBLE_EQ(d->s.boxY, 0.07);
    EXPECT_DOUBLE_EQ(d->s.boxWidth, 0.88);
    EXPECT_DOUBLE_EQ(d->s.boxHeight, 0.86);
    // The sign of grid carries the dotted style, so -0.03 is a dotted grid of 0.03.
    EXPECT_DOUBLE_EQ(d->GetAxisAt(0, 0)->sides[0].grid, -0.03);
    EXPECT_DOUBLE_EQ(d->GetAxisAt(1, 0)->sides[0].grid, -0.03);
    EXPECT_DOUBLE_EQ(d->s.legendX, 0.995);
    EXPECT_DOUBLE_EQ(d->s.legendY, 0.995);
    // The mask limits the check to these four bits; the other legend flags may take any value.
    EXPECT_EQ(d->s.legendFlags & 0xF0, 0x50);
    EXPECT_EQ(d->s.legendShown, 1);
    EXPECT_EQ(d->s.legendSymbolWidth, 3);
    EXPECT_EQ(d->s.legendFrame, 0);
    EXPECT_EQ(d->s.legendTransparent, 1);
    ASSERT_EQ(d->CurveCount(), 1);
    EXPECT_EQ(d->GetCurve(0)->legend.text, "Satz");
    // The axes were fitted to the data.
    EXPECT_LE(d->GetAxisAt(1, 0)->scale.lower, 1);
    EXPECT_GE(d->GetAxisAt(1, 0)->scale.upper, 4);
    // The undo copy is off for the control's diagrams.
    EXPECT_TRUE(d->UndoDisabled());
}

TEST(MakePreviewDiagram, OneArrayGives2DAndNoArrayNothing)
{
    Preview p;
    d2DSet one;
    one.X.Swap(*ValuesArry({3, 1, 2}));
    Diagram* d = MakePreviewDiagram(p.control, one, nullptr, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Type(), DT_2D);
    // No pair: the grid of the defaults stays.
    EXPECT_DOUBLE_EQ(d->GetAxisAt(0, 0)->sides[0].grid, -0.01);

    d2DSet none;
    EXPECT_EQ(MakePreviewDiagram(p.control, none, nullptr, nullptr), nullptr);
    // The count is still the one diagram of the first call, so the empty set added none.
    EXPECT_EQ(p.control.diagrams.Count(), 1);
}

TEST(MakePreviewDiagram, MatricesGive3DSizedByTheirShape)
{
    struct Case {
        const char* name;
        uint32_t n0, n1;
        double width, height, depth, angle;
        int singleAxis;   // direction of the axis with one tick in group 0, -1 none
    };
    // An untouched 3D diagram supplies the default angle for the rows whose shape leaves it alone.
    const Diagram plain(DT_3D);
    const double w = 0.1, h = 0.7;
    const Case cases[] = {
        {"1 x 20", 1, 20, w, h, 0.8, 10, 0},
        {"20 x 1", 20, 1, -1.4, -1.3, -0.25, plain.s.spaceAngle, 1},
        {"6 x 5", 6, 5, -1.1, -1.1, -1, plain.s.spaceAngle, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preview p;
        // What AutoLayout gives before the preview scales it (negative
        // sizes in the table are factors of it).
        Diagram laid(DT_3D);
        // Laid out on the same page before the preview adds its diagram, so the factors below are
        // measured against that page's own layout.
        p.window.Page().AutoLayout(laid, 0, 15);
        d2DSet set;
        PutMatrix(set.X, c.n0, c.n1);
        Diagram* d = MakePreviewDiagram(p.control, set, nullptr, nullptr);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Type(), DT_3D);
        // For 20 x 1 the factor -1.4 asks for 1.4 times the laid out width; for 1 x 20 the 0.1 is
        // taken as it stands.
        const double wantW = c.width < 0 ? -c.width * laid.s.boxWidth : c.width;
        const double wantH = c.height < 0 ? -c.height * laid.s.boxHeight : c.height;
        const double wantD = c.depth < 0 ? -c.depth * laid.s.spaceLength : c.depth;
        EXPECT_DOUBLE_EQ(d->s.boxWidth, wantW);
        EXPECT_DOUBLE_EQ(d->s.boxHeight, wantH);
        EXPECT_DOUBLE_EQ(d->s.spaceLength, wantD);
        EXPECT_DOUBLE_EQ(d->s.spaceAngle, c.angle);
        for (int dir = 0; dir < 2; ++dir) {
            const Axis* a = d->GetAxisAt(dir, 0);
            ASSERT_NE(a, nullptr);
            // One labelled tick in the middle of the range, none between.
            const bool single = a->scale.startDistance == 0.5 * (a->scale.upper - a->scale.lower) && a->scale.intermediate == 0;
            // With singleAxis -1 neither direction matches, so both axes must keep more than the
            // single tick.
            EXPECT_EQ(single, dir == c.singleAxis) << dir;
        }
    }
}

}  // namespace ORV_UNITY_ID
