// Dialog 2500 "Plotelemente aus einer Datei laden:": what a plot window
// takes from a file (the whole plot, its settings, diagrams or diagram
// parts) and where it goes (the target diagram and curve), kept in the
// window's load options for the following files of a batch.
#pragma once

#include <string>

#include "plot/PlotLoadOptions.h"
#include "ui/HDialog.h"

class IdxListBox;
class PlotWindow;

class PlotLoadDialog : public HDialog {
public:
    enum : int {
        IDC_MODE_FIRST = 2501,  // 2501 to 2504 the modes
        IDC_PART_FIRST = 2507,  // 2507 to 2512 the parts
        IDC_DIAGRAMS = 2515,
        IDC_CURVES = 2516,
        IDC_SAME = 2517,
        IDC_INFO = 2518,
        IDC_SOURCE = 2519,
        IDC_SKIP = 2520,
    };
    PlotLoadDialog(QWidget* parent, PlotWindow& window, PlotLoadOptions& options, const std::string& path);
    void HandleCommand(int id, int code, QObject* sender) override;
    bool CanClose() override;

private:
    int Mode() const;
    uint16_t Parts() const;
    void ModeChanged();
    void FillDiagrams();
    void FillCurves();
    void EnableReplaceAxes();

    PlotWindow& window_;
    PlotLoadOptions& options_;
    std::string path_;
    IdxListBox* diagrams_ = nullptr;
    IdxListBox* curves_ = nullptr;
};
