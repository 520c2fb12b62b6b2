// The post-processing commands of an image window that transform images,
// decode and make Bayer mosaics, fade the borders and edit the pixel weights: it asks with
// its dialogs, runs the document's use cases and shows their errors. It
// adds its rows to the window's commands.
#pragma once

#include <exception>

#include "imagewin/PromptQuestions.h"
#include "shell/CommandTable.h"

class BitmapView;
class QObject;

class PostProcessingController {
public:
    explicit PostProcessingController(BitmapView& view);

    static const CommandTable<PostProcessingController> kTable;

    // The weight code of a command id, -1 for others.
    static int WeightCode(int id);
    // A handler that threw: the window's box.
    void ReportCommandFailure(int id, std::exception_ptr error);

private:
    void CmTransform(int id, int code, QObject* sender);
    void CeTransform(CommandEnabler& ce);
    void CmDebayer(int id, int code, QObject* sender);
    void CmMakeBayerImage(int id, int code, QObject* sender);
    void EnableDarkDebayerPopup(CommandEnabler& ce);
    void EnableDebayerPopup(CommandEnabler& ce);
    void CmFadeBorders(int id, int code, QObject* sender);
    void CeFadeBorders(CommandEnabler& ce);
    void CmPixelWeights(int id, int code, QObject* sender);
    void CePixelWeights(CommandEnabler& ce);

    static const CommandRow<PostProcessingController> kRows[];

    BitmapView& view_;
    PromptQuestions questions_;
};
