// The distortion-correction template commands of an image window (18070 to
// 18075): copy and paste the template, apply it to the image list with or
// without a new alignment, compute it from a star-pair list or take it from
// an alignment, and remove the correction from the list. It adds its rows to
// the window's commands.
#pragma once

#include <exception>

#include "shell/CommandTable.h"

class BitmapView;
class ImageDocument;
class QObject;

// The status-bar hint of a template command; null for other ids.
const char* DistortionCommandHint(int id);

class DistortionController {
public:
    explicit DistortionController(BitmapView& view) : view_(view) {}

    static const CommandTable<DistortionController> kTable;

    // A handler that threw: the window's box.
    void ReportCommandFailure(int id, std::exception_ptr error);

    // The common end of 18072 to 18074: with alignment the alignment dialog
    // in template mode and a job that carries the template, else the
    // template entered into every entry (the master's first with alsoMaster).
    void ApplyTemplate(bool withAlignment, bool alsoMaster);

private:
    void CmTemplateCopy(int id, int code, QObject* sender);
    void CmTemplatePaste(int id, int code, QObject* sender);
    void CmTemplateApply(int id, int code, QObject* sender);
    void CmTemplateFromPairs(int id, int code, QObject* sender);
    void CmTemplateFromAlignment(int id, int code, QObject* sender);
    void CmTemplateRemove(int id, int code, QObject* sender);
    void CeHasTemplate(CommandEnabler& ce);
    void CeAlignedEntry(CommandEnabler& ce);
    void CeListFilled(CommandEnabler& ce);
    void TakeUse(int use);
    ImageDocument& Doc();

    static const CommandRow<DistortionController> kRows[];

    BitmapView& view_;
};
