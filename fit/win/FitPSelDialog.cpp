/*
 * Extends the plot chooser by three curve boxes and a help button. The dialog works on its own
 * copies, target_ and curves_, and CanClose writes them to the caller's options only after the
 * base class agrees.
 */
#include "fit/win/FitPSelDialog.h"

#include <QCheckBox>
#include <QLayout>
#include <QVBoxLayout>

#include "fit/FitPlots.h"
#include "platform/Controls.h"
#include "ui/BitCheck.h"
#include "ui/DialogCatalog.h"

FitPSelDialog::FitPSelDialog(QWidget* parent, FitPlotOptions& options)
    : PlotSelDialog(parent, DialogDescr{kHelpTopic, kResource, nullptr, nullptr}, target_), options_(options),
      target_{options.plot, options.diagram}, curves_(static_cast<int32_t>(options.curves))
{
    setWindowTitle(ToQ("Fit plotten"));
    // Relies on the base constructor having set a vertical layout whose last item is the button
    // row.
    auto* main = static_cast<QVBoxLayout*>(layout());
    // The boxes go above the button row, the help button into it.
    const int buttonsAt = main->count() - 1;
    const char* const texts[3] = {"&Fit in den Plot aufnehmen", "D&atenkurve", "Differen&zkurve"};
    for (int i = 0; i < 3; ++i) {
        auto* box = new QCheckBox(ToQ(texts[i]), this);
        AddCtrl(box, kSimulation + i);
        // With 4 items the row is at 3; the boxes take 3, 4 and 5, and the row moves to 6, still
        // last.
        main->insertWidget(buttonsAt + i, box);
    }
    if (QLayout* buttons = main->itemAt(main->count() - 1)->layout())
        buttons->addWidget(AddButton(CM_HELPBUTTON, "&Hilfe"));
    checks_ = new BitCheck(this, kSimulation, kFitPlotSimulation | kFitPlotData | kFitPlotDifference, &curves_);
}

void FitPSelDialog::SetupWindow()
{
    PlotSelDialog::SetupWindow();
    checks_->EnableBits(options_.enabled);
}

bool FitPSelDialog::CanClose()
{
    if (!PlotSelDialog::CanClose())
        return false;
    options_.plot = target_[0];
    options_.diagram = target_[1];
    // Must run before curves_ is copied, as it brings the boxes' state into that member.
    checks_->TransferOut();
    options_.curves = static_cast<uint32_t>(curves_);
    return true;
}

namespace {

[[maybe_unused]] const bool kListedFitPSelDialog = ListDialog("fit_plot_choice_9700", [](QWidget* parent) {
    FitPlotOptions options;
    options.enabled = kFitPlotData;
    options.curves = kFitPlotData;
    FitPSelDialog(parent, options).Execute();
});

}  // namespace
