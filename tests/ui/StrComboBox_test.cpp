/*
 * Checks that the combo box fills its rows from a string array that ends with a null pointer, and
 * that the variant with a buffer shows the buffer's text and writes the edited text back within
 * its size.
 */
#include "ui/StrComboBox.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {
const char* const kModes[] = {"Mittelwert", "Median", "Sigma-Clipping", nullptr};
const char* const kOther[] = {"eins", nullptr};
} // namespace

TEST(StrComboBox, RowsFromTheStringsWithTheFirstSelected)
{
    StrComboBox box(nullptr, 1310, kModes);
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentText(), "Mittelwert");
    box.setCurrentIndex(2);
    // New strings replace the old rows, and the selection returns from row 2 to the first.
    box.SetStrings(kOther);
    EXPECT_EQ(box.count(), 1);
    EXPECT_EQ(box.currentIndex(), 0);
    StrComboBox empty(nullptr, 1311, nullptr);
    EXPECT_EQ(empty.count(), 0);
}

TEST(VComboBox, BufferIsShownAndStoredBackWithinItsSize)
{
    char buffer[8] = "Median";
    VComboBox box(nullptr, 1312, kModes, buffer, sizeof buffer);
    EXPECT_EQ(box.currentText(), "Median");
    // The terminator takes one of the buffer's 8 bytes. The 7 left hold "größe" exactly, as ö and
    // ß take two bytes each.
    box.setEditText("größer");  // 8 bytes: the last character does not fit
    box.TransferOut();
    EXPECT_STREQ(buffer, "größe");
    ScriptedPrompts sp;
    PromptsScope scope(sp);
    box.ShowInputError("Unbekannter Modus");
    ASSERT_EQ(sp.Boxes().size(), 1u);
    EXPECT_EQ(sp.Boxes()[0].caption, "Eingabefehler");
}

}  // namespace ORV_UNITY_ID
