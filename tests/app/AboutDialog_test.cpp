/*
 * Exercises the about dialog's texts and timer-driven scrolling, and the message boxes that put
 * the product's name in place of the parent's. The scrolling tests call HandleTimer(1) themselves
 * instead of waiting for real time, then read the outcome from HasTimer, InfoEnded, CreditsEnded
 * and the scroll bars. The box test runs under a PromptsScope, so the boxes land in a
 * ScriptedPrompts list, in call order, and are compared there.
 */
#include "app/AboutDialog.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QScrollBar>

#include "app/ProductBoxes.h"
#include "platform/Controls.h"
#include "support/ScriptedPrompts.h"
#include "platform/WinDefs.h"

namespace ORV_UNITY_ID {

TEST(AboutDialog, CreditsNameTheLibrariesAndInfoFitsItsBuffer)
{
    std::string credits = AboutCreditsText();
    for (const char* lib : {"zlib", "Qt", "libpng", "libjpeg-turbo", "libtiff", "LibRaw", "CFITSIO"})
        EXPECT_NE(credits.find(lib), std::string::npos) << lib;
    EXPECT_NE(credits.find("\n\n"), std::string::npos);
    std::string info = AboutInfoText();
    // size() counts bytes, not characters: in UTF-8 an umlaut takes two of them.
    EXPECT_LT(info.size(), 2000u);
    EXPECT_NE(info.find("Die vollständige Liste aller Änderungen findet sich in der Hilfe "
                        "(Inhalt/Versions-Historie)."),
              std::string::npos);
    EXPECT_EQ(SupportMailTarget(), "mailto:support@morwent.example?subject=Orvanex Version 0.9.6 (64-Bit)");
}

TEST(AboutDialog, TextsScrollUntilBothEndThenTheTimerStops)
{
    TavrinAboutDialog dlg(nullptr, ProductWebTarget(), SupportMailTarget());
    ASSERT_TRUE(dlg.Create());
    dlg.resize(460, 360);
    dlg.show();
    EXPECT_EQ(FromQ(dlg.windowTitle()), "Orvanex - Info");
    EXPECT_FALSE(dlg.Item(IDC_ABOUT_HIDDEN)->isVisible());
    EXPECT_TRUE(dlg.HasTimer(1));
    auto* info = FindCtrlAs<QPlainTextEdit>(&dlg, IDC_ABOUT_INFO);
    auto* credits = FindCtrlAs<QPlainTextEdit>(&dlg, IDC_ABOUT_CREDITS);
    ASSERT_TRUE(info && credits);
    EXPECT_FALSE(info->toPlainText().isEmpty());
    EXPECT_TRUE(info->isReadOnly());
    // The cap of 1000 ticks turns a timer that never stops into a failed expectation below instead
    // of an endless loop.
    for (int tick = 0; tick < 1000 && dlg.HasTimer(1); ++tick)
        dlg.HandleTimer(1);
    EXPECT_FALSE(dlg.HasTimer(1));
    EXPECT_TRUE(dlg.InfoEnded());
    EXPECT_TRUE(dlg.CreditsEnded());
    // A text that fits has a scroll range of zero, so this also holds without any scrolling.
    EXPECT_EQ(info->verticalScrollBar()->value(), info->verticalScrollBar()->maximum());
    EXPECT_EQ(credits->verticalScrollBar()->value(), credits->verticalScrollBar()->maximum());
}

TEST(AboutDialog, AnEditThatFitsEndsAtTheFirstTick)
{
    AboutDialog dlg(nullptr, ProductWebTarget(), SupportMailTarget());
    ASSERT_TRUE(dlg.Create());
    auto* credits = FindCtrlAs<QPlainTextEdit>(&dlg, IDC_ABOUT_CREDITS);
    // One short line in a tall dialog leaves the credits nothing to scroll.
    credits->setPlainText("kurz");
    dlg.resize(460, 600);
    dlg.show();
    dlg.HandleTimer(1);
    EXPECT_TRUE(dlg.InfoEnded());  // the base leaves the information text empty
    dlg.HandleTimer(1);
    EXPECT_TRUE(dlg.CreditsEnded());
    EXPECT_FALSE(dlg.HasTimer(1));
}

TEST(ProductBoxes, RewriteTheParentNameInTextAndCaption)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    // Only the question needs an answer, and it must be queued before the box opens.
    prompts.QueueAnswer(IDNO);
    EXPECT_EQ(AskProduct(nullptr, "Die Datei enthält kein Quelmo-Projekt!", "Quelmo", MB_YESNO), IDNO);
    ShowProductErrorCaption(nullptr, "Quelmo und Quelmo", "Fehler in Quelmo:");
    ShowProductError(nullptr, "quelmo bleibt klein");
    ReportSetCreationError(nullptr, nullptr);
    ReportSetCreationError(nullptr, "Zu groß");
    const auto& boxes = prompts.Boxes();
    // Fatal on a wrong count, because the lines below index boxes 0 to 4.
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_NE(boxes[0].text.find("Die Datei enthält kein Orvanex-Projekt!"), std::string::npos);
    EXPECT_EQ(boxes[0].caption, "Orvanex");
    EXPECT_NE(boxes[1].text.find("Orvanex und Orvanex"), std::string::npos);
    EXPECT_EQ(boxes[1].caption, "Fehler in Orvanex:");
    // The replacement is case-sensitive: the lower-case word survives, while box 1 shows that
    // every capitalised occurrence in a text is replaced.
    EXPECT_NE(boxes[2].text.find("quelmo bleibt klein"), std::string::npos);
    EXPECT_EQ(boxes[3].caption, "Fehler bei der Erzeugung eines Datensatzes:");
    // A null message falls back to the out-of-memory text; a given one is shown unchanged, as box
    // 4 shows.
    EXPECT_EQ(boxes[3].text, "Nicht ausreichend Speicher verfügbar!");
    EXPECT_EQ(boxes[4].text, "Zu groß");
}

}  // namespace ORV_UNITY_ID
