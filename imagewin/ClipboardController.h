// The clipboard commands of an image window: the copy and paste submenus,
// combining by paste with its two dialogs, the list's copy and paste, and
// the masters' copy and paste. The work is the document's clipboard
// (imagedoc/ImageClipboard.h) on the system clipboard; this adds its rows to
// the window's commands.
#pragma once

#include <cstdint>
#include <exception>

#include "imagedoc/ImageClipboard.h"
#include "imagewin/PromptQuestions.h"
#include "shell/CommandTable.h"

class BitmapView;
class QObject;
struct ImageViewParams;

class ClipboardController : private CombineHost {
public:
    explicit ClipboardController(BitmapView& view);

    static const CommandTable<ClipboardController> kTable;

    // A handler that threw: the window's box.
    void ReportCommandFailure(int id, std::exception_ptr error);

    // The COPY request's options; true when something was copied.
    bool CopyByOption(uint32_t option);
    // Pastes what the clipboard offers (mode as PasteFromClipboard's); its success.
    bool PasteByMode(int mode);
    // The gradation curve of params (the settings dialog's working copy or
    // the view's) to and from the clipboard.
    bool CopyGradationCurve(const ImageViewParams& params);
    bool PasteGradationCurve(ImageViewParams& params);

private:
    // Runs f(clipboard) on the window's document.
    template <class F>
    auto Run(F f);

    void CmCopy(int id, int code, QObject* sender);
    void CmCopyColumn(int id, int code, QObject* sender);
    void CmCopyCurve(int id, int code, QObject* sender);
    void CmPaste(int id, int code, QObject* sender);
    void CmPasteCurve(int id, int code, QObject* sender);
    void CmCombine(int id, int code, QObject* sender);
    void CmCopyMaster(int id, int code, QObject* sender);
    void CmPasteMaster(int id, int code, QObject* sender);
    void CeGradationCopy(CommandEnabler& ce);
    // The copy items by what each copies: the image, the Bayer image or the
    // list and its alignment and star data.
    void CeCopy(CommandEnabler& ce);
    void CePasteSection(CommandEnabler& ce);
    void CeAlways(CommandEnabler& ce);
    void CeMasterNeeded(CommandEnabler& ce);
    void CeScaledDark(CommandEnabler& ce);
    void CePasteIntoSection(CommandEnabler& ce);
    void AfterPaste();

    // CombineHost: the dialogs, their answers and the weights flag.
    ColourCombineOptions& KeptColourCombine() override;
    ChannelMixSettings& KeptChannelMix() override;
    bool EditChannelMix(ChannelMixSettings& settings) override;
    bool EditColourCombine(ColourCombineOptions& options) override;
    bool ImageHasWeights() override;
    void SetImageHasWeights() override;

    static const CommandRow<ClipboardController> kRows[];

    BitmapView& view_;
    PromptQuestions questions_;
};
