// The child-window and plot choosers, which list what the MDI client
// enumerates, and the count of data sets asked of the client.
#pragma once

#include <cstdint>
#include <string>

#include "ui/HDialog.h"

class ClipboardPort;
class IdxListBox;
class d3DPtrSet;

enum : int {
    IDC_SELECT_LIST = 15380,
    IDC_SELECT_DIAGRAMS = 15382,
};

// Dialog 17009 "Fenster auswählen": the key of the chosen window into result
// (-1 for none) on OK.
class ChildSelDialog : public HDialog {
public:
    ChildSelDialog(QWidget* parent, const DialogDescr& descr, int32_t* result, int32_t filter1, int32_t filter2,
                   const char* caption);
    void SetupWindow() override;
    bool CanClose() override;
    IdxListBox* List() const { return list_; }

private:
    IdxListBox* list_;
    int32_t* result_;
    int32_t filter1_, filter2_;
};

// A plot window (key 0: a new one) and a diagram in it (key 0: a new one);
// the pair gives the first choice and receives the result on OK.
class PlotSelDialog : public HDialog {
public:
    PlotSelDialog(QWidget* parent, const DialogDescr& descr, int32_t result[2]);
    void SetupWindow() override;
    bool CanClose() override;
    virtual void FillDiagrams();
    IdxListBox* Plots() const { return plots_; }
    IdxListBox* Diagrams() const { return diagrams_; }

private:
    IdxListBox* plots_;
    IdxListBox* diagrams_;
    int32_t* result_;
};

// The number of data sets for n = 0; -1 for any other n or without a client.
int32_t QueryDataSetCount(int n);

// The source of a data field: the clipboard (mode 1), data set -mode (mode
// 0 or less; the target refers to its arrays and name takes its title), or
// the user's choice of a set (mode 2); mode 3 asks first. Null on success,
// an empty text when cancelled, else the message.
const char* SelectDataSource(QWidget* window, ClipboardPort& port, d3DPtrSet& target, std::string& name,
                             int mode, const char* prompt);
