// The plot selection "Plotkurven auswählen" (17010): which sets become
// curves of a plot, by reference or as copies, on the left axis or a new
// one, in which colour, and into which plot window and diagram.
#pragma once

#include <cstdint>
#include <functional>

#include "data/PlotSelection.h"
#include "plotwin/SetSelectionPanel.h"
#include "ui/SelectionDialogs.h"

class ColorPalette;
class DataSetStore;

namespace PAuswahlIds {
constexpr int kResource = 17010, kList = 17011, kCopy = 17012, kMark = 17013, kAll = 17014, kColour = 17015;
constexpr int kPalette = 17016, kAxisGroup = 17017, kLeft = 17018, kNewAxis = 17019, kInvert = 17020;
constexpr int kMarked = 17021, kLoadFile = 17022, kPreview = 17023;
constexpr int32_t kHelpTopic = 7620;
}  // namespace PAuswahlIds

// Builds the curves of the marked sets in the plot and diagram of target
// (updated to where they went), or loads a plot file instead; false when
// nothing was made.
using PlotBuilder = std::function<bool(PlotSelection& sets, int32_t target[2], const ColorPalette& palette,
                                       bool fromFile)>;

class PAuswahlDialog : public PlotSelDialog {
public:
    PAuswahlDialog(QWidget* parent, DataSetStore& store, PlotBuilder build, bool allowMixedShapes);

    void SetupWindow() override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    bool Apply(bool closing);
    // The colour edit takes the palette of the chosen plot window, else the
    // dialog's own.
    void UpdatePalette();
    SetSelectionPanel& Panel() { return panel_; }
    const int32_t* Target() const { return target_; }

private:
    void LoadFromFile();
    // The plot and diagram lists anew, at the keys of the last plot made.
    void RefreshTargets();

    DataSetStore& store_;
    PlotBuilder build_;
    PlotSelection selection_;
    SetSelectionPanel panel_;
    ColorPalette own_;
    int32_t target_[2] = {0, 0};
    bool allowMixedShapes_;
};
