// "Kurvenzuordnung" (1530): which axis groups the curves of a diagram use,
// with the curves' colour carried to the texts and labels of those axes.
#pragma once

#include <string>
#include <vector>

#include "ui/HDialog.h"

class AxGrpList;
class CrvXList;
class Curve;
class Diagram;

class ZuordnDialog : public HDialog {
public:
    static constexpr int kResource = 1530;
    static constexpr int kHelpTopic = 4415;
    enum : int { kGroups = 1532, kCurves = 1533, kAssign = 1534, kLabels = 1535, kTexts = 1536, kOrdinates = 1537 };

    ZuordnDialog(QWidget* parent, Diagram* d, int group, const std::string& caption);

    void SetupWindow() override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void LoadControls();
    // The groups of the selected curves become the selected rows.
    void SyncGroups();
    void Assign();

private:
    std::vector<Curve*> SelectedCurves() const;
    std::vector<int> SelectedGroups() const;

    Diagram* d_;
    int group_;
    AxGrpList* groups_ = nullptr;
    CrvXList* curves_ = nullptr;
};
