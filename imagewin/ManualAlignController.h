// "Bilder &manuell ausrichten..." (18251, Ctrl+M) of the image window: the
// section checks, the levels preset, the dialog "Ausrichten" opened again
// while a new master of another size closes it, and the stack command after
// "Bilder add&ieren". It also serves the dialog the window's frames.
#pragma once

#include <exception>
#include <string>

#include "imagedoc/ManualAlignment.h"
#include "shell/CommandTable.h"

class BitmapView;
class ImageDocument;
class QObject;

class ManualAlignController : public ManualAlignHost {
public:
    explicit ManualAlignController(BitmapView& view) : view_(view) {}

    static const CommandTable<ManualAlignController> kTable;
    void ReportCommandFailure(int id, std::exception_ptr error);

    // ManualAlignHost: the window's frames and displays.
    bool LoadFrame(int32_t p, Arry& image, std::string& error) override;
    bool AutoMatchSetup(bool force, int mode) override;
    void Beep() override {}
    void StartTimer() override {}
    void ShowListFrame(int32_t p, uint32_t flags) override;
    void EndListFrame() override;

    // The command; the dialog's close code (0 when it did not open).
    int CmAlignManually();

private:
    void OnAlignManually(int id, int code, QObject* sender);
    void CeAlignManually(CommandEnabler& ce);
    ImageDocument& Doc();

    static const CommandRow<ManualAlignController> kRows[];

    BitmapView& view_;
};
