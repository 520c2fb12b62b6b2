// The display selection of a data view, "Daten und Optionen für Datenansicht
// wählen" (17025): which sets the view shows, with line, symbols or data
// labels, in which colour, and whether it uses styles of its own.
#pragma once

#include <cstdint>

#include "data/PlotSelection.h"
#include "plotwin/SetSelectionPanel.h"
#include "ui/HDialog.h"

class DataWindow;
class QCheckBox;

namespace DiagrIds {
constexpr int kResource = 17025, kList = 17026, kLine = 17027, kSymbol = 17028, kColour = 17029, kPalette = 17030;
constexpr int kLabels = 17031, kMark = 17032, kAll = 17033, kInvert = 17034, kShown = 17035, kMarked = 17036;
constexpr int kOwn = 17037, kPreview = 17038;
constexpr int32_t kHelpTopic = 7625;
}  // namespace DiagrIds

class DiagrDialog : public HDialog {
public:
    // clientPalette: the palette the data views share.
    DiagrDialog(QWidget* parent, DataWindow& view, const ColorPalette& clientPalette, bool allowMixedShapes);

    void SetupWindow() override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    // Hands the selection to the view; false when nothing was applied.
    bool Apply(bool closing);
    SetSelectionPanel& Panel() { return panel_; }

private:
    void OwnSettingsChanged();

    DataWindow& view_;
    const ColorPalette& clientPalette_;
    PlotSelection selection_;
    SetSelectionPanel panel_;
    QCheckBox* own_ = nullptr;
    bool allowMixedShapes_;
    bool ownSettings_ = false;
};

// Runs the dialog over the view; its close code.
int RunDisplaySelection(QWidget* parent, DataWindow& view, const ColorPalette& clientPalette);
