// A choice from a list that a window shows and the user answers: the curves
// or axes of a diagram, or given rows, one or several chosen.
#pragma once

#include <string>
#include <vector>

#include "base/IndexList.h"

class Diagram;

enum class ChoiceRows { Curves, Axes, Texts };

struct ListChoice {
    ChoiceRows rows = ChoiceRows::Curves;
    const Diagram* diagram = nullptr;
    int mode = 0;         // the curve list's mode (SelectionRows.h)
    std::vector<std::string> texts;
    bool multiple = false;
    int preselect = 0;
    std::string caption;
    std::string prompt;
    IndexList chosen;
};
