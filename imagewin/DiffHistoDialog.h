// Dialog 19360 "Histogramm der Ausrichtungsabweichungen": how the frames'
// alignment mismatch spreads over the image list, as a histogram (with its
// running sum) or as the course along the list, so that the deviation limit
// of the stacking options can be chosen with the data in view. Its "&Zurück"
// (close code 1) leads back to the stacking options. The option word and
// the display choice are kept for the program run.
#pragma once

#include <cstdint>

#include "imagewin/DeviationDiagram.h"
#include "ui/HDialog.h"

class BitCheck;
class DiagControl;
class ImageList;
class RadioGroup;

class DiffHistoDialog : public HDialog {
public:
    static constexpr int kResource = 19360, kDiagram = 19361, kFirstBox = 19362, kGroup = 19366, kHelpTopic = 7676;

    DiffHistoDialog(QWidget* parent, const ImageList& list);
    ~DiffHistoDialog() override;

    void SetupWindow() override;
    void HandleCommand(int id, int code, QObject* sender) override;

    // Draws the diagram anew from the list and the two settings.
    void Recompute();
    DiagControl* Control() const { return control_; }
    const DeviationDiagram& Deviations() const { return diagram_; }
    int Recomputes() const { return recomputes_; }

    // The settings of the program run (DiffHistoOptions, DiffHistoDisplay).
    static int16_t& Options();
    static int16_t& Mode();

private:
    const ImageList& list_;
    DiagControl* control_;
    BitCheck* boxes_ = nullptr;
    RadioGroup* display_ = nullptr;
    DeviationDiagram diagram_;
    int recomputes_ = 0;
};
