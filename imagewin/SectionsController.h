// The sections and region list commands of an image window that are no
// mouse tools: showing and hiding their marks, showing one section alone,
// deleting sections, editing and deleting the region list, and the region list on the
// clipboard. It adds its rows to the window's commands.
#pragma once

#include <exception>

#include "shell/CommandTable.h"

class BitmapView;
class QObject;

class SectionsController {
public:
    explicit SectionsController(BitmapView& view) : view_(view) {}

    static const CommandTable<SectionsController> kTable;

    // A handler that threw: the window's box.
    void ReportCommandFailure(int id, std::exception_ptr error);

private:
    void CmMarkSections(int id, int code, QObject* sender);
    void CeMarkSections(CommandEnabler& ce);
    void CmShowSection(int id, int code, QObject* sender);
    void CeShowSection(CommandEnabler& ce);
    void CmDeleteSection(int id, int code, QObject* sender);
    void CeDeleteSection(CommandEnabler& ce);
    void CmMarkRegions(int id, int code, QObject* sender);
    void CeMarkRegions(CommandEnabler& ce);
    void CmDeleteRegions(int id, int code, QObject* sender);
    void CmEditRegionList(int id, int code, QObject* sender);
    void CeRegions(CommandEnabler& ce);
    void CmCopyRegions(int id, int code, QObject* sender);
    void CmPasteRegions(int id, int code, QObject* sender);

    static const CommandRow<SectionsController> kRows[];

    BitmapView& view_;
};
