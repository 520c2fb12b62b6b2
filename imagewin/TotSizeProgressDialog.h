// The dialog that measures the output area of a stack (dialog 18990): the
// total-size job over the stack job's frames, run modally by the stack
// set-up. "&Für alle Bilder dieselbe Größe annehmen" lets frames of unknown
// size take the last frame's size without reading their files.
#pragma once

#include "imagedoc/TotSizeJob.h"
#include "ui/ProgressDialog.h"

class StackJob;

class TotSizeProgressDialog : public ProgressDialog {
public:
    static constexpr int kResource = 18990;
    static constexpr const char* kCaption = "Gesamtbildgröße wird berechnet:";
    static constexpr const char* kSameSizeText = "&Für alle Bilder dieselbe Größe annehmen";

    // geometry grows; the entries of the job's list take the sizes read.
    // Execute returns IDOK when every frame was looked at.
    TotSizeProgressDialog(QWidget* parent, StackGeometry& geometry, StackJob& job);

    TotSizeJob& Job() { return total_; }

    void SetupWindow() override;
    void SetPaused(bool paused) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    // Button 1: frames of unknown size take the last size; the button is disabled.
    void CmSameSize();

private:
    TotSizeJob total_;
};
