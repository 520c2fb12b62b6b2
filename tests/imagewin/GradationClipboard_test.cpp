// The settings dialog's gradation curve through the system clipboard: the
// curve it edits is copied under the window's name and pasted into other
// parameters; without a curve nothing is copied.
#include "imagewin/GradationClipboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>

#include "ImageWindowOpen.h"
#include "image/ImageViewParams.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

TEST(GradationClipboard, TheEditedCurveGoesOverToOtherParameters)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QMdiArea client;
    int32_t counter = 20302;
    BitmapView* view = MakeImageWindow(client, counter, "", 200, 150)->ImageView();
    QGuiApplication::clipboard()->clear();

    ImageViewParams edited, other;
    EXPECT_FALSE(CopyViewGradationCurve(*view, edited)) << "no curve";
    EXPECT_FALSE(PasteViewGradationCurve(*view, other)) << "nothing of ours on the clipboard";
    Arry x, y;
    x.Init1D(ArryElemType::Double, 3);
    y.Init1D(ArryElemType::Double, 3);
    const double xs[] = {0, 0.5, 1}, ys[] = {0, 0.8, 1};
    for (uint32_t i = 0; i < 3; ++i) {
        __builtin_memcpy(x.Elem1D(i), &xs[i], 8);
        __builtin_memcpy(y.Elem1D(i), &ys[i], 8);
    }
    edited.SetCurve(&x, &y);
    ASSERT_TRUE(CopyViewGradationCurve(*view, edited));
    ASSERT_TRUE(PasteViewGradationCurve(*view, other));
    ASSERT_TRUE(other.HasCurve());
    EXPECT_EQ(other.curve.Y.GetDouble1D(1), 0.8);
    EXPECT_TRUE(prompts.Boxes().empty());
}

}  // namespace ORV_UNITY_ID
