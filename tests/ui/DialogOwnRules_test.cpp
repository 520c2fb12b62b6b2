// What a dialog asks for itself survives the shared layout rules: the
// smallest width of a progress window, and the one label that names every
// line of the comment dialog.
#include <gtest/gtest.h>

#include <QLabel>

#include "data/CommentLines.h"
#include "platform/Controls.h"
#include "ui/CmntDialog.h"
#include "ui/DialogForm.h"
#include "ui/SimpleProgressDialog.h"

namespace ORV_UNITY_ID {

TEST(DialogOwnRules, AProgressWindowKeepsItsSmallestWidth)
{
    for (int resource : {DLG_PROGRESS, DLG_PROGRESS_JOB}) {
        SCOPED_TRACE(resource);
        SimpleProgressDialog dlg(nullptr, resource, "Dark Pixel-Interpolation:");
        ASSERT_NE(dlg.EnsureWindow(), 0);
        EXPECT_GE(dlg.minimumWidth(), 320);
        EXPECT_GE(dlg.width(), 320);
        dlg.Destroy(0);
    }
}

TEST(DialogOwnRules, TheCommentLabelNamesEveryLineAndKeysTheFirst)
{
    char block[kCommentBlockSize] = {};
    for (int n : {1, 2, 4}) {
        SCOPED_TRACE(n);
        auto d = CmntDialog::ForLines(nullptr, block, n, nullptr, nullptr);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(FieldLabelText(d->Item(CmntDialog::kFirstEdit + i)).toStdString(), "Kommentar(e)") << i;
        const QList<QLabel*> labels = d->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels[0]->buddy(), d->Item(CmntDialog::kFirstEdit));
    }
}

}  // namespace ORV_UNITY_ID
