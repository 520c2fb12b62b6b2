// What every settings dialog of a diagram shares: the diagram chooser over
// a page's diagrams (DiagBox), showing the chosen diagram's values, storing
// them into the diagram left behind when another one is chosen, and the
// apply of OK and "&Übernehmen" (undo copy, owner modified, change notice).
// RunDiagPageDialog runs such a dialog from a plot window as one undo step
// per diagram it changed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "plotwin/DiagLists.h"
#include "plotwin/DiagSettingsDialog.h"
#include "ui/DialogForm.h"

class DiagList;
class Diagram;
class PlotWidget;

// One row "Diagramm %d" per diagram of the list, key = position.
class DiagBox : public EnumComboBox {
public:
    static constexpr int kId = 1135;
    DiagBox(QWidget* parent, DiagList& list);
    // Refills the rows and selects the list's current diagram.
    void Refill();
    DiagList& List() const { return list_; }

private:
    DiagList& list_;
};

class DiagDialogBase : public DiagSettingsDialog {
public:
    static constexpr int kKeyLegend = 1136;

    // list: the page's diagrams (a DiagBox chooses among them), or null for
    // the one fixed diagram d.
    DiagDialogBase(QWidget* parent, const DialogDescr& descr, Diagram* d, DiagList* list, uint32_t changeCode);

    Diagram* CurrentDiagram() const { return d_; }
    DiagBox* Box() const { return box_; }

    void SetupWindow() override;
    bool CanClose() override;
    void RestoreInitial() override { LoadControls(); }
    void Refresh(int arg) override;
    void HandleCommand(int id, int code, QObject* sender) override;

    // Shows the values of the chosen diagram.
    virtual void LoadControls() = 0;
    // Validates the shown values and stores them into the shown diagram
    // (undo copy first); false, with the edit's report, when one is invalid.
    virtual bool StoreControls() = 0;

protected:
    // The DiagBox and its key legend as a row for the form (nothing without
    // a list).
    void MakeChooser();
    // OK, "&Übernehmen", Abbrechen, "Rü&ckgängig" and "&Hilfe"; the form
    // with the chooser's row first (when there is a chooser) and these
    // buttons at the bottom.
    void AddStandardButtons();
    DialogForm StartForm() const;
    // The box to the list's state: enabled with more than one diagram.
    void UpdateChooser();
    void ChooseDiagram();

    Diagram* d_;
    DiagList* list_;
    DiagBox* box_ = nullptr;
    uint32_t changeCode_;
};

// Runs a dialog modally for the current diagram of the plot window: nothing
// without one; the page's undo copies dropped before, one undo step per
// changed diagram after, and a redraw when the page changed meanwhile.
void RunDiagPageDialog(PlotWidget& view, const std::function<void()>& run);

// Stores a numeric edit's validated value into field only when the user
// changed it (or a button put a computed value there), so that an edit
// showing fewer digits than the field holds never rounds it.
template <class Edit, class T>
void StoreChanged(Edit* edit, T& field)
{
    if (!edit->isModified())
        return;
    edit->Store();
    field = static_cast<T>(edit->M().Value);
}
