// The alignment commands of an image window: the settings dialog with the
// master's analysis, the start of the alignment job in its progress dialog,
// the rating weights and the correction of all alignments after a change of
// image size. It is the receiver the alignment dialog hands each frame to,
// and adds its rows to the window's commands.
#pragma once

#include <exception>
#include <string>

#include "imagedoc/AlignJob.h"
#include "shell/CommandTable.h"

class BitmapView;
class ImageDocument;
class QObject;

class AlignController : public AlignReceiver {
public:
    explicit AlignController(BitmapView& view) : view_(view) {}

    static const CommandTable<AlignController> kTable;

    // The settings dialog and the master's analysis (mode: 1 manual, 2 stars
    // only, 4 template, 8 preset the template box); true when confirmed with
    // enough master stars.
    bool AutoMatchSetup(bool force, int mode);
    // The rating-weights dialog; block enables the block rows.
    bool AskWeights(bool block);
    // Starts an alignment job, with the window's distortion template when asked.
    void AlignWithTemplate(bool withTemplate);
    // A handler that threw: the window's box.
    void ReportCommandFailure(int id, std::exception_ptr error);

    // The frames of a running alignment job go to the window's document; the
    // log is shown in the result window.
    int AlignFrame(AlignJob& job) override;
    void TakeMasterStars(const ImageListEntry& master, const std::string& name) override;
    void ShowAlignResult(const std::string& text) override;

private:
    void CmAlignImages(int id, int code, QObject* sender);
    void CeAlign(CommandEnabler& ce);
    void CeHasList(CommandEnabler& ce);
    void CmAdaptToResize(int id, int code, QObject* sender);
    void CmAlignWeights(int id, int code, QObject* sender);
    ImageDocument& Doc();

    static const CommandRow<AlignController> kRows[];

    BitmapView& view_;
};
