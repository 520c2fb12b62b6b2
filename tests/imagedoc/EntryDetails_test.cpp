// The entry details as the dialog shows and writes them: the alignment kind
// by order, the coefficient table, the match text byte for byte, and which
// cells count as changed.
#include "imagedoc/EntryDetails.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

namespace ORV_UNITY_ID {

namespace {

ImageListEntry Matched(int32_t order, int32_t nr)
{
    ImageListEntry e;
    e.Trans.order = order;
    e.Trans.id = 41;
    e.Trans.nm = 23;
    e.Trans.nr = nr;
    e.Trans.sig = 0.123;
    e.Drift = 1.26;
    e.phi = 12.3;
    e.Ex = 0.0456;
    e.FWHM = 2.5;
    return e;
}

}  // namespace

TEST(EntryDetails, OrdersMapToTheFourChoicesAndBack)
{
    const int32_t orders[] = {-3, 0, 1, 2, 3, 4, 9};
    const int choices[] = {0, 0, 1, 2, 2, 3, 3};
    for (size_t i = 0; i < std::size(orders); ++i)
        EXPECT_EQ(ChoiceOfOrder(orders[i]), choices[i]) << orders[i];
    const int32_t back[] = {0, 1, 3, 4};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(OrderOfChoice(c), back[c]);
    EXPECT_EQ(OrderOfChoice(7), 0);
}

TEST(EntryDetails, MatchTextByteForByte)
{
    EXPECT_EQ(MatchResultText(Matched(1, 17)),
              "Sternfeld-Match Ergebnis:\r\n 41 Sterne gefunden\r\n 23 Sternpaare identifiert\r\n 17 Sterne "
              "verwendet\r\n sigma (Sternabstand) = 0.12\r\n Mittlere Drift = 1.3 Px\r\n  Winkel = 12°\r\n  "
              "Exzentrizität = 0.046 Px\r\n  FWHM (aus Fit) = 2.5 Px");
    EXPECT_EQ(MatchResultText(Matched(2, 2)), "Manuell ausgerichtet");
    EXPECT_EQ(MatchResultText(Matched(0, 17)), "");
    const std::string line = EntryLineText(Matched(1, 17), 4);
    EXPECT_EQ(line.rfind("Bilderlisteneintrag:\r\n5:", 0), 0u) << line;
}

TEST(EntryDetails, TheTableHoldsTheTermsRowByRowAndOnlyChangesCount)
{
    TRANS t;
    t.order = 2;
    t.A = 1.5;
    t.I = -2.5;
    t.H = 7.0;
    t.P = 8.0;
    double table[kDetailCells];
    TransToTable(t, table);
    EXPECT_EQ(table[0], 1.5);
    EXPECT_EQ(table[1], -2.5);
    EXPECT_EQ(table[2], 1.0);   // B, cos
    EXPECT_EQ(table[5], 1.0);   // K
    EXPECT_EQ(table[14], 7.0);  // H
    EXPECT_EQ(table[15], 8.0);  // P

    // Unchanged cells and the choice of the same order: no change.
    TRANS same = t;
    same.order = 3;
    EXPECT_FALSE(TableToTrans(table, 2, same));
    // Order 2 shows as third order: writing the choice back changes the order.
    TRANS second = t;
    EXPECT_TRUE(TableToTrans(table, 2, second));
    EXPECT_EQ(second.order, 3);
    // A NaN counts as a change, also over a NaN.
    table[7] = std::nan("");
    TRANS withNaN = t;
    withNaN.order = 3;
    EXPECT_TRUE(TableToTrans(table, 2, withNaN));
    EXPECT_TRUE(std::isnan(withNaN.L));
    EXPECT_TRUE(TableToTrans(table, 2, withNaN));
}

}  // namespace ORV_UNITY_ID
