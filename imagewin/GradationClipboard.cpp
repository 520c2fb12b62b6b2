// The settings dialog's gradation curve on the clipboard (see GradationClipboard.h).
#include "imagewin/GradationClipboard.h"

#include "imagedoc/ImageClipboard.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "platform/Controls.h"
#include "platform/QtClipboardPort.h"

namespace {

// Builds the clipboard object for one call and returns what f returns. The port, the questions and
// the clipboard object are locals that depend on each other, so f must not keep a reference to
// them.
template <class F>
bool WithClipboard(BitmapView& view, F f)
{
    QtClipboardPort port(&view);
    PromptQuestions questions(&view);
    ImageClipboard clip(view.Document(), port, questions);
    // A view may have no frame; the title then keeps its default.
    if (view.Frame())
        clip.windowTitle = FromQ(view.Frame()->windowTitle());
    return f(clip);
}

} // namespace

bool CopyViewGradationCurve(BitmapView& view, const ImageViewParams& params)
{
    return WithClipboard(view, [&](ImageClipboard& c) { return c.CopyGradationCurve(params); });
}

// Here the parameters are writable, because a curve that was read is stored in them.
bool PasteViewGradationCurve(BitmapView& view, ImageViewParams& params)
{
    return WithClipboard(view, [&](ImageClipboard& c) { return c.PasteGradationCurve(params); });
}
