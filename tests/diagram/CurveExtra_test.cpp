// Extra-data slots of curves: defaults, the exchanged-axes mapping, the
// effective slot of a view, copies and the ranges error bars and vectors add.
#include "diagram/Curve.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/Arry.h"
#include "diagram/ArryValues.h"

namespace ORV_UNITY_ID {

namespace {

// Returns an owning raw pointer; the tests give it to SetData or to a unique_ptr.
Arry* Values(const std::vector<double>& v)
{
    auto* a = new Arry();
    VectorToArry(*a, v);
    return a;
}

std::unique_ptr<Curve> Curve2D(const std::vector<double>& x, const std::vector<double>& y)
{
    auto c = std::make_unique<Curve>(2);
    c->SetData(Values(x), Values(y), nullptr, true, false);
    return c;
}

// ExtendByExtraData changes the array in place, so a local copy takes the change and comes back as
// a vector. d is the axis (0 for X, 1 for Y), side 0 the lower end and 1 the upper.
std::vector<double> Extended(const Curve& c, int d, int side, const std::vector<double>& v, int dims = 2)
{
    Arry a;
    VectorToArry(a, v);
    c.ExtendByExtraData(d, side, a, dims);
    return ArryToVector(a);
}

}  // namespace

TEST(CurveExtra, DefaultsAndSymmetricBars)
{
    auto c = Curve2D({1, 2}, {10, 20});
    // Even slots are the minus sides and follow their plus partner from the start, so setting one
    // plus slot makes symmetric bars.
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(c->GetSlotKind(s), s % 2 ? EK_None : EK_AsPartner);
    c->SetExtraKind(3, EK_Absolute);
    *c->ExtraValueRef(3) = 0.5;
    EXPECT_TRUE(c->HasExtraData(2, 2));
    EXPECT_TRUE(c->HasExtraData(3, 2));
    EXPECT_FALSE(c->HasExtraData(0, 2));
    // Slot 2 has no value of its own and resolves to slot 3, which is why the lower ends below
    // also move by 0.5. Slot 0 follows slot 1, which is empty, so X has no extra data.
    EXPECT_EQ(c->ResolveSymmetric(2, 2), 3);
    EXPECT_EQ(Extended(*c, 1, 0, {10, 20}), (std::vector<double>{9.5, 19.5}));
    EXPECT_EQ(Extended(*c, 1, 1, {10, 20}), (std::vector<double>{10.5, 20.5}));
    double r[2];
    ASSERT_TRUE(c->DataRange(1, 2, r, true, 0));
    EXPECT_EQ(r[0], 9.5);
    EXPECT_EQ(r[1], 20.5);
    // Mode -1 switches the extra data off as a whole without touching the slots, and the range
    // falls back to the plain data.
    c->extraData.mode = -1;
    EXPECT_FALSE(c->HasExtraData(3, 2));
    ASSERT_TRUE(c->DataRange(1, 2, r, true, 0));
    EXPECT_EQ(r[0], 10);
}

TEST(CurveExtra, ExchangedCurvesMapSlotsAsDisplayed)
{
    auto c = Curve2D({1, 2}, {10, 20});
    c->ExchangeXY(1);
    // SetExtraKind, PutExtraArray and ClearExtraSlot count slots as displayed, SlotAt as the data
    // has them. Exchanging swaps the X and Y pairs, so 3 lands in 1 and 2 in 0, while the Z slot 4
    // stays.
    c->SetExtraKind(3, EK_Absolute);   // +Y as displayed
    EXPECT_EQ(c->SlotAt(1).kind, EK_Absolute);   // the data's +X
    EXPECT_EQ(c->ExtraSlotForAxes(4), 4);
    EXPECT_EQ(c->PutExtraArray(2, std::unique_ptr<Arry>(Values({1, 1})), true), 0);
    EXPECT_EQ(c->SlotAt(0).kind, EK_Array);
    c->ClearExtraSlot(2);
    // Clearing restores the default of a minus slot, following its partner, not the empty kind.
    EXPECT_EQ(c->SlotAt(0).kind, EK_AsPartner);
    EXPECT_EQ(c->SlotAt(0).values, nullptr);
}

TEST(CurveExtra, EffectiveSlotsOfOtherViews)
{
    auto flat = Curve2D({1, 2}, {3, 4});
    // 3D view of a 2D curve: Y gives nothing, Z takes the Y errors.
    const int in3D[6] = {0, 1, -1, -1, 2, 3};
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(flat->EffectiveExtraSlot(s, 3), in3D[s]) << s;
    flat->ExchangeXY(1);
    // With the axes exchanged X is the one without errors, and both Y and Z give 0 and 1.
    const int exchanged3D[6] = {-1, -1, 0, 1, 0, 1};
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(flat->EffectiveExtraSlot(s, 3), exchanged3D[s]) << s;

    Curve grid(3);
    grid.form.dimension = 3;
    // A grid seen in 2D takes its Z errors for the displayed Y.
    const int section[6] = {0, 1, 4, 5, 4, 5};
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(grid.EffectiveExtraSlot(s, 2), section[s]) << s;
    // Slots past the last one, 5, give -1 or kind 0 instead of reading beyond the slots.
    EXPECT_EQ(grid.EffectiveExtraSlot(6, 2), -1);
    EXPECT_EQ(grid.GetExtraKind(7, 2), 0);
}

TEST(CurveExtra, RangesOfKindsAndVectors)
{
    auto c = Curve2D({-50, 50}, {1, 2});
    c->SetExtraKind(1, EK_Relative);
    *c->ExtraValueRef(1) = 0.1;
    // The bar length uses the magnitude, 0.1 * 50 = 5. With the sign kept, -50 would swap its
    // lower and upper ends.
    EXPECT_DOUBLE_EQ(Extended(*c, 0, 0, {-50})[0], -55);
    EXPECT_DOUBLE_EQ(Extended(*c, 0, 1, {-50})[0], -45);
    EXPECT_DOUBLE_EQ(Extended(*c, 0, 1, {50})[0], 55);
    EXPECT_DOUBLE_EQ(Extended(*c, 0, 0, {50})[0], 45);

    // Vectors: +X = -2 grows the range by 2 to the left only.
    c->extraData.mode = 1;
    c->SetExtraKind(1, EK_Absolute);
    *c->ExtraValueRef(1) = -2;
    EXPECT_EQ(Extended(*c, 0, 0, {0, 5}), (std::vector<double>{-2, 3}));
    EXPECT_EQ(Extended(*c, 0, 1, {0, 5}), (std::vector<double>{0, 5}));

    // A null array leaves the slot's kind and value as they were.
    c->SetExtraData(1, nullptr, false, true);
    EXPECT_EQ(c->SlotAt(1).kind, EK_Absolute);
    std::unique_ptr<Arry> v(Values({-3, 4}));
    // The unique_ptr stays the owner of v; the slot does not take it over.
    c->SetExtraData(1, v.get(), false, true);
    EXPECT_EQ(c->SlotAt(1).kind, EK_Array);
    EXPECT_EQ(c->SlotAt(1).value, -2);   // kept: now the array's scale
    *c->ExtraValueRef(1) = 1;
    // A vector component moves just the side its sign points to: -3 lowers the first value, 4
    // raises the second.
    EXPECT_EQ(Extended(*c, 0, 0, {0, 0}), (std::vector<double>{-3, 0}));
    EXPECT_EQ(Extended(*c, 0, 1, {0, 0}), (std::vector<double>{0, 4}));
    c->extraData.mode = 0;
    // As an error bar, the negative entry adds nothing to the upper end.
    EXPECT_EQ(Extended(*c, 0, 1, {0, 0}), (std::vector<double>{0, 4}));
    *c->ExtraValueRef(1) = 2;   // the array's scale
    EXPECT_EQ(Extended(*c, 0, 1, {0, 0}), (std::vector<double>{0, 8}));
    // An array of another length adds nothing.
    EXPECT_EQ(Extended(*c, 0, 1, {0, 0, 0}), (std::vector<double>{0, 0, 0}));
}

TEST(CurveExtra, CopiesShareOrOwnAndCountInTheMask)
{
    auto c = Curve2D({1, 2}, {3, 4});
    std::unique_ptr<Arry> v(Values({1, 2}));
    c->SetExtraData(3, v.get(), false, true);
    c->SetExtraKind(0, EK_Absolute);
    *c->ExtraValueRef(0) = 7;
    // Slot 0 with its value gives bit 0 and slot 3 with its array bit 7, together 129; slots left
    // alone add nothing.
    EXPECT_EQ(c->ExtraSlotMask(), 1u | (1u << 7));
    for (bool share : {false, true}) {
        Curve copy(*c, share);
        EXPECT_EQ(copy.SlotAt(3).kind, EK_Array);
        ASSERT_NE(copy.SlotAt(3).values, nullptr);
        // A shared copy uses the same buffers, an unshared one has its own, for the slot's array
        // as for the curve's data.
        EXPECT_EQ(copy.SlotAt(3).values->SharesBuffer(*c->SlotAt(3).values), share);
        EXPECT_EQ(copy.SlotAt(0).kind, EK_Absolute);
        EXPECT_EQ(copy.SlotAt(0).value, 7);
        EXPECT_EQ(copy.Data() == c->Data(), share);
    }
    // An exchanged copy keeps the slots as displayed.
    Curve swapped(2);
    swapped.ExchangeXY(1);
    swapped.CopyExtraData(*c, false);
    // Slot 3 of the source, + Y as displayed, lies in data slot 1 of the exchanged curve, and slot
    // 0 in data slot 2.
    EXPECT_EQ(swapped.SlotAt(1).kind, EK_Array);
    EXPECT_EQ(swapped.SlotAt(2).kind, EK_Absolute);
    // New data of another shape clears the slots unless kept.
    c->SetData(Values({1, 2, 3}), Values({1, 2, 3}), nullptr, true, true);
    EXPECT_EQ(c->SlotAt(3).kind, EK_Array);
    // Both calls ask to keep the slots. More points of 2D data do keep them, but the added Z
    // vector changes the data's shape and clears them all the same.
    c->SetData(Values({1}), Values({1}), Values({1}), true, true);
    EXPECT_EQ(c->SlotAt(3).kind, EK_None);
    EXPECT_EQ(c->ExtraSlotMask(), 0u);
}

TEST(CurveExtra, ValidityNeedsTheArraysOfKindThree)
{
    auto c = Curve2D({1, 2}, {3, 4});
    EXPECT_TRUE(c->IsValid());
    c->SetExtraKind(3, EK_Array);
    // An array kind without an array makes the whole curve invalid.
    EXPECT_FALSE(c->IsValid());
    c->SetExtraKind(5, EK_Array);   // beyond the slots of 2D data
    c->SetExtraKind(3, EK_None);
    // Slot 5 still lacks its array, but 2D data has no Z slots, so it is not checked.
    EXPECT_TRUE(c->IsValid());
}

}  // namespace ORV_UNITY_ID
