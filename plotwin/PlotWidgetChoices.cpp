// The plot window's list choices shown as the selection dialog: the curves
// or axes of a diagram through their list generators, or given rows.
#include <memory>

#include "platform/WinDefs.h"
#include "plotwin/DiagLists.h"
#include "plotwin/PlotWidget.h"
#include "ui/ListSelDialog.h"

bool PlotWidget::ChooseFromList(ListChoice& choice)
{
    std::unique_ptr<ListGenerator> generator;
    if (choice.rows == ChoiceRows::Texts)
        generator = std::make_unique<StringListGenerator>(choice.texts, choice.preselect);
    else if (!choice.diagram)
        return false;
    else if (choice.rows == ChoiceRows::Axes)
        generator = std::make_unique<AxisListGenerator>(*choice.diagram, choice.preselect);
    else
        generator = std::make_unique<CurveListGenerator>(*choice.diagram, choice.mode, choice.preselect);
    choice.chosen.Reset();
    ListSelDialog dialog(this, choice.chosen, *generator, choice.caption.c_str(),
                         choice.prompt.empty() ? nullptr : choice.prompt.c_str(), 0,
                         choice.multiple ? 0 : LSF_SINGLE);
    return dialog.Execute() == IDOK && choice.chosen.Count() > 0;
}
