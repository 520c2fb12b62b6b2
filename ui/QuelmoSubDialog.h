// The section dialog "Datenausschnitt" of the client (17090): the visible
// section of a set's X (or of a grid's Y) by limits or by elements, which the
// dependent arrays follow. One set at a time, or in batch over the sets
// marked in a selection: mode -1 with the same limits for each, mode -2 in
// two passes, the X limits for all, then the Y limits for all.
#pragma once

#include <string>

#include "data/PlotSelection.h"
#include "data/SectionFollow.h"
#include "ui/AusschnittDialog.h"

class DataSetStore;
class SetBox;
class QLabel;

// What the dialog is to show.
struct SectionRequest {
    int32_t set = 0;
    int array = 0;  // 0 X, 1 Y (grids)
    int mode = 1;   // 1 or 0 one set, -1 and -2 batch
    std::string caption;
    double lower = 0, upper = 0;    // proposed limits (none when equal)
    double lower2 = 0, upper2 = 0;  // of the second pass of mode -2
};

enum : int {
    IDC_SUB_SETS = 17093,
    IDC_SUB_KEEP = 17097,
    IDC_SUB_SWAP = 17098,
    IDC_SUB_ARRAY = 17099,
};

class QuelmoSubDialog : public AusschnittDialog, private SectionQuestions {
public:
    QuelmoSubDialog(QWidget* parent, DataSetStore& store);

    // Takes the request (and clears the lock); the window reloads when it is
    // open.
    void Configure(const SectionRequest& request);
    // The batch goes through the sets marked in a copy of the selection.
    void SetSelection(const PlotSelection& selection);
    void Reload();
    void SelectArray(int array);
    // The data changed elsewhere; renumbered: sets moved, came or went, so
    // the set at the dialog's position may be another one.
    void Refresh(bool renumbered = false);
    void SetLocked(bool on) { locked_ = on; }

    int32_t CurrentSet() const { return set_; }
    int CurrentArray() const { return array_; }
    int Mode() const { return mode_; }

    void SetupWindow() override;
    bool CanClose() override;
    // A closed dialog keeps no array of a set: the set may go before the
    // dialog opens again.
    void Destroy(int code) override;
    void HandleCommand(int id, int code, QObject* sender) override;

private:
    bool AskYesNo(const char* text, const char* caption) override;
    bool Batch() const { return mode_ < 0; }
    // The set combo chose another set.
    void SetChosen();
    // The next marked set of the batch; false when the batch is over (the
    // dialog then shows its last set normally).
    bool NextSet();
    void ApplyMode();
    void ProposeLimits();
    // Applies the range to every remaining set of the batch; false where a
    // set refuses (the dialog then stays at that set).
    bool ApplyAll();

    DataSetStore& store_;
    SetBox* sets_ = nullptr;
    QLabel* arrayLabel_ = nullptr;
    int32_t set_ = -1;
    int array_ = 0;
    int mode_ = 1;
    bool locked_ = false;
    double lower_ = 0, upper_ = 0, lower2_ = 0, upper2_ = 0;
    bool secondPass_ = false;
    int32_t lastSet_ = -1;
};

// A request of the command language for the dialog: set (a negative value v
// names set ~v in single-set mode 1, else mode 0), array, caption and, when
// asked for, the limits.
struct SectionDialogRecord {
    int32_t set = 0;
    int32_t array = 0;
    std::string caption;
    double lower = 0, upper = 0;
};
