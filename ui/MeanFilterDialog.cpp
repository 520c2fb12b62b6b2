// The mean filter's parameter dialog built as an automatic input dialog,
// and the sample runs of it and of the resampling count question for the
// dialog catalogue.
#include "ui/MeanFilterDialog.h"

#include <string>

#include "platform/Controls.h"
#include "platform/HelpPort.h"
#include "platform/WinDefs.h"
#include "ui/AutoDialog.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/InputDialogs.h"

namespace {

// Asks for the parameters of a mean filter and changes the caller's values only when the user
// confirms. AskMeanFilter binds input items to a working copy, passes the weighting through the
// options' radio fields and runs MeanFilterDialog, which arranges the controls in its SetupWindow.
// The ids tie items, texts, help and layout together, so a changed id must fit in all of them, and
// the grid flag must leave out the same fields in both places.
enum : int {
    kResource = 17070,
    kWeighting = 17071,  // radio group, buttons 17072 to 17074
    kHalfWidth = 17075,
    kOrder = 17076,
    kOverWidth = 17077,
    kOk = 17078,
    kHelpTopic = 7635,
};

// The group and each of its three buttons have their own entry; the zero pair ends the table.
const HelpMap kHelp[] = {{kOk, 5001},         {kHalfWidth, 5696}, {kWeighting, 5695}, {kWeighting + 1, 5695},
                         {kWeighting + 2, 5695}, {kWeighting + 3, 5695}, {0, 0}};

const AutoText kTexts[] = {
    {"Parameter für Mittelwert-Filter:", 0},
    {"&Ok", kOk},
    {"Filtergewichtung:", kWeighting},
    {"&Rechteck", kWeighting + 1},
    {"&Dreieck (Kegel)", kWeighting + 2},
    {"&Gauss", kWeighting + 3},
    {nullptr, 0},
};

class MeanFilterDialog : public AutoInputDialog {
public:
    MeanFilterDialog(QWidget* parent, AutoOptions& options, InputItem* items, const char* caption, bool grid)
        : AutoInputDialog(parent, DialogDescr{kHelpTopic, kResource, nullptr, kHelp}, options, items, kTexts),
          caption_(caption), grid_(grid)
    {
    }

    void SetupWindow() override
    {
        DialogForm form;
        form.groups.push_back({nullptr, {{0, {kHalfWidth}, "&Werte links und rechts:"}}});
        form.groups.push_back({nullptr, {{kWeighting, {}}}});
        // A grid has no baseline group, matching the two items AskMeanFilter then leaves unset.
        if (!grid_)
            form.groups.push_back({"Basislinien-Polynom (nur 1D mit Rechteck-Gew.)",
                                   {{0, {kOrder}, "Ordnung des Polynoms:"},
                                    {0, {kOverWidth}, "Zusätzliche Punkte je Seite:"}}});
        form.buttons = {kOk, IDCANCEL};
        Arrange(form);
        AutoInputDialog::SetupWindow();
        // Set after the base class's set-up, so the caller's title is the one that remains; null
        // leaves the title alone.
        if (caption_)
            setWindowTitle(ToQ(std::string(caption_)));
    }

private:
    // Only the pointer is kept, so the text must live until SetupWindow has run.
    const char* caption_;
    bool grid_;
};

}  // namespace

bool AskMeanFilter(QWidget* parent, const char* caption, SmoothingParams& params, int32_t n, bool grid)
{
    SmoothingParams p = params;
    AutoOptions options;
    options.firstAnswer = kOk;
    options.radioId = kWeighting;
    options.radioCount = 3;
    options.radioEnable = 0x7;
    // A weighting outside 0 to 2 starts as 0, the rectangle: 5 becomes 0, while 2 stays Gauss.
    options.radioValue = static_cast<int16_t>(p.weighting < 0 || p.weighting > 2 ? 0 : p.weighting);
    // 100 points allow up to 50 values per side. For n = 1 the division gives 0, which is raised
    // to 1 so that the range from 1 to half is never empty.
    const int half = n / 2 < 1 ? 1 : n / 2;
    InputItem items[4];
    items[0].SetInt(InputItem::Int, kHalfWidth, &p.halfWidth, 1, half);
    // The resource starts the baseline edits disabled.
    if (!grid) {
        // The order goes up to n - 1, so 99 for 100 points, and the limit stays at 0 when there
        // are no points.
        items[1].SetInt(InputItem::Int, -kOrder, &p.order, 0, n - 1 < 0 ? 0 : n - 1);
        items[2].SetInt(InputItem::Int, -kOverWidth, &p.overWidth, 0, half);
    }
    MeanFilterDialog dialog(parent, options, items, caption, grid);
    dialog.Execute();
    // Result 1 stands for the first answer, which was set to kOk; otherwise the working copy is
    // dropped.
    if (options.result != 1)
        return false;
    // The weighting has no input item, so it must be copied from the options by hand.
    p.weighting = options.radioValue;
    params = p;
    return true;
}

namespace {

[[maybe_unused]] const bool kListedMean = ListDialog("mean_filter_17070", [](QWidget* parent) {
    SmoothingParams p;
    AskMeanFilter(parent, "Datensatz 1: Mittelwert Filter-Parameter", p, 100, false);
});

[[maybe_unused]] const bool kListedResample = ListDialog("resample_count", [](QWidget* parent) {
    int32_t count = 100;
    IntInputDialog("Äquidistante Verteilung für y(x) oder z(x,y)", "Stützstellenzahl:", &count, 2, 2147483647, 0,
                   parent)
        .Execute();
});

}  // namespace
