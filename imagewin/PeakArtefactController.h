// The peak analysis (18434, also the reduced menu's "&Peak-Fit") and the
// Bayer-artefact correction (17857) of an image window: the first arms the
// mouse tool whose marked region is fitted and reported, the second
// measures the 2 x 2 pattern and runs dialog 18800 over a live preview. It
// adds its rows to the window's commands.
#pragma once

#include <exception>

#include "calib/BayerArtefacts.h"
#include "shell/CommandTable.h"

class BitmapView;
class QObject;
struct SubFieldRange;

class PeakArtefactController {
public:
    // The mouse tool of the peak analysis.
    static constexpr int kPeakTool = 16;

    explicit PeakArtefactController(BitmapView& view) : view_(view) {}

    static const CommandTable<PeakArtefactController> kTable;

    // A handler that threw: the window's box.
    void ReportCommandFailure(int id, std::exception_ptr error);

    // Whether the peak tool waits for a region; the mouse tool's release
    // hands it to PeakAnalysis.
    bool PeakToolArmed() const { return peakToolArmed_; }
    // The release action of the peak tool: the region marked (x, then y;
    // a count below 2 is a click) fitted in every colour plane switched on
    // and reported; Yes in the report arms the tool for the next peak.
    void PeakAnalysis(const SubFieldRange region[2]);

    // The window's artefact settings, measured anew by every run.
    ArtefaktParams& ArtefaktSettings() { return artefakt_; }

private:
    void CmPeakAnalysis(int id, int code, QObject* sender);
    void CmBayerArtefacts(int id, int code, QObject* sender);
    void CeNeedsImage(CommandEnabler& ce);
    // Starts the mouse tool whose release runs PeakAnalysis.
    void ArmPeakTool();
    // Draws the preview with the settings, or the plain display for null.
    void PreviewBayerArtefacts(ArtefaktParams* settings);

    static const CommandRow<PeakArtefactController> kRows[];

    BitmapView& view_;
    ArtefaktParams artefakt_;
    bool peakToolArmed_ = false;
};
