// The project description keeps its text in the client's store across its
// window's life, closes without asking, and stored blocks bring back the
// format, the margins and the selection; a block without head is RTF.
#include "script/win/PDocFrame.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QTextCursor>

#include "script/win/FileEdit.h"
#include "script/win/WinArtefacts.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// The store belongs to the fixture and outlives the frames a test makes, so a second frame can
// pick up what the first one left.
struct Description : testing::Test {
    Description() : scope(prompts)
    {
        main.setCentralWidget(area);
        main.resize(800, 600);
        main.show();
    }
    ScriptedPrompts prompts;
    PromptsScope scope;
    QMainWindow main;
    QMdiArea* area = new QMdiArea;
    DescriptionStore store;
};

}  // namespace

TEST_F(Description, TheTextOutlivesTheWindowInTheStore)
{
    // QPointer turns null when the frame is destroyed, so the test can check for that without
    // touching a deleted window.
    QPointer<PDocFrame> frame = new PDocFrame(area, store);
    frame->CreateInLayer(600, 400, -1);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Projektbeschreibung");
    frame->SetProjectFile("/daten/nacht.qpr");
    EXPECT_EQ(frame->windowTitle().toStdString(), "Projektbeschreibung [nacht.qpr]");
    EXPECT_TRUE(frame->Edit()->IsRich());
    frame->Edit()->setPlainText("Beobachtung vom 12. März");
    frame->Edit()->selectAll();
    frame->Edit()->HandleEditCommand(CM_EDITBOLD);
    SaveWindowArtefact(main, "project_description");
    frame->close();
    // Closing only posts the deletion. No event loop runs here, so the pending deletions are
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frame);
    // The text was changed, yet closing put no question: it went into the store instead.
    EXPECT_TRUE(prompts.Boxes().empty());
    EXPECT_FALSE(store.empty);
    EXPECT_TRUE(store.changed);

    PDocFrame again(area, store);
    EXPECT_EQ(again.Edit()->toPlainText().toStdString(), "Beobachtung vom 12. März");
    QTextCursor c(again.Edit()->document());
    c.setPosition(3);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    // Filling the control from the store must not count as an edit by the user.
    EXPECT_FALSE(again.Edit()->document()->isModified());
}

TEST_F(Description, BlocksBringBackFormatMarginsAndSelection)
{
    FileEdit source(nullptr, false);
    source.setPlainText("Text in Klartext");
    source.PageSetup() = EditPageSetup{1000, 900, 800, 700, kMarginUnitsInch};
    QTextCursor sel(source.document());
    // Anchor 5 and position 7 select the word "in" of "Text in Klartext".
    sel.setPosition(5);
    sel.setPosition(7, QTextCursor::KeepAnchor);
    source.setTextCursor(sel);
    const TextBlock block = source.ToBlock();
    FileEdit target(nullptr, false);
    // The target starts in the other format, so plain text afterwards can only have come from the
    // block.
    target.SetTextFormat(FileEdit::kRich);
    ASSERT_TRUE(target.FromBlock(block));
    EXPECT_EQ(target.TextFormat(), FileEdit::kPlain);
    EXPECT_EQ(target.toPlainText().toStdString(), "Text in Klartext");
    EXPECT_EQ(target.PageSetup().left, 1000);
    EXPECT_EQ(target.PageSetup().units, kMarginUnitsInch);
    EXPECT_EQ(target.textCursor().selectionStart(), 5);
    EXPECT_EQ(target.textCursor().selectionEnd(), 7);

    // Without head the whole record is RTF, shown in rich text.
    TextBlock bare;
    // The target is plain at this point, so the switch to rich text comes from the bare record
    // itself.
    bare.text = "{\\rtf1\\ansi {\\b fett} normal}";
    ASSERT_TRUE(target.FromBlock(bare));
    EXPECT_TRUE(target.IsRich());
    EXPECT_EQ(target.toPlainText().toStdString(), "fett normal");
    TextBlock damaged;
    damaged.text = "kein RTF";
    // A record that is neither headed nor RTF is refused, and the control keeps the text it had.
    EXPECT_FALSE(target.FromBlock(damaged));
    EXPECT_EQ(target.toPlainText().toStdString(), "fett normal");
}

}  // namespace ORV_UNITY_ID
