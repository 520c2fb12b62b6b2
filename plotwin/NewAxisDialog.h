// "Achsenverwaltung" (1550): new axes and axis groups of a diagram, and
// the deletion of axes; every change acts on the diagram at once.
#pragma once

#include <string>

#include "ui/HDialog.h"

class AxGrpList;
class Diagram;

class NewAxisDialog : public HDialog {
public:
    static constexpr int kResource = 1550;
    static constexpr int kHelpTopic = 4495;
    static constexpr int kGroups = 1552;
    static constexpr int kFirstButton = 1555;   // delete X, Y, Z; new X, Y, Z

    NewAxisDialog(QWidget* parent, Diagram* d, const std::string& caption);

    void SetupWindow() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void LoadControls();
    void UpdateButtons();
    // Button b: 0 .. 2 delete the X, Y, Z axis of the chosen group, 3 .. 5
    // make it.
    void AxisButton(int b);
    int Group() const { return group_; }

private:
    Diagram* d_;
    int group_ = 0;
    AxGrpList* groups_ = nullptr;
};
