// The data-set choosers: DSetSelDialog (17080) picks any number of sets, as
// the save and export commands ask for the sets that go into one file;
// DSetSmplSelDialog (17081) picks exactly one set. Both list the store's
// sets of a list kind (see DListBox::Fill) with the unsaved ones marked, the
// active set current, and return their choice on OK.
#pragma once

#include <cstdint>

#include "ui/HDialog.h"

class DataSetStore;
class DListBox;
class IndexList;
class QLabel;

struct DSetSelIds {
    static constexpr int kMultiResource = 17080, kSingleResource = 17081;
    static constexpr int kList = 17082, kPrompt = 17083, kAll = 17084, kNone = 17085, kUnsaved = 17086;
    static constexpr int kLegend = 1136;
    static constexpr int32_t kHelpTopic = 7640;
};

// The key legend for n rows: the first 3n characters of "&1 &2 ... &0", at
// most ten digits.
std::string DSetKeyLegend(int rows);

class DSetSelDialog : public HDialog {
public:
    // result receives the keys of the rows selected, in row order, on OK.
    DSetSelDialog(QWidget* parent, DataSetStore* store, IndexList& result, int listKind);
    void SetupWindow() override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    DListBox* List() const { return list_; }

private:
    DataSetStore* store_;
    IndexList& result_;
    int kind_;
    DListBox* list_;
};

class DSetSmplSelDialog : public HDialog {
public:
    // result is -1 at once and receives the selected row's key (-1 for
    // none) on OK; a caption replaces "Datensatz auswählen".
    DSetSmplSelDialog(QWidget* parent, DataSetStore* store, int32_t* result, int listKind, const char* caption);
    void SetupWindow() override;
    bool CanClose() override;
    DListBox* List() const { return list_; }

private:
    DataSetStore* store_;
    int32_t* result_;
    int kind_;
    DListBox* list_;
};
