// The fit window's model list (9670 "Fitmodell auswählen") and its point
// density dialog (9710 "Fit-Bereich") for the model curve.
#pragma once

#include <cstdint>

#include "ui/HDialog.h"

class ASTEdit;
class DblEdit;
class FitDocument;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;

class FitModlDialog : public HDialog {
public:
    enum : int { kResource = 9670, kList = 9671, kFormula = 9672, kHelpTopic = 8210 };

    // The list selects the model of that id (the user-defined function when
    // none matches).
    FitModlDialog(QWidget* parent, int currentId);

    // The position of the chosen model in FitModelTable.
    int Result() const { return result_; }
    QListWidget* List() const { return list_; }
    int ShownHelpTopic() const { return helpTopic_; }

    void HandleCommand(int id, int code, QObject* sender) override;

private:
    // The list's row as a table position: row 0 is the user-defined function
    // (the table's last entry), row k the table's entry k - 1.
    static int TablePosition(int row);
    void ShowSelection();

    QListWidget* list_ = nullptr;
    QPlainTextEdit* formula_ = nullptr;
    int result_ = -1;
    int helpTopic_ = kHelpTopic;
};

class FitRangeDialog : public HDialog {
public:
    enum : int {
        kResource = 9710,
        kPoints = 9711,
        kFrom = 9712,
        kTo = 9713,
        kGroup = 9720,
        kOnData = 9721,
        kOptimised = 9722,
        kDefined = 9723,
        kHelpTopic = 8230,
    };

    FitRangeDialog(QWidget* parent, FitDocument& doc);

    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    // "&Wiederherstellen": the document's settings again.
    void RestoreInitial() override { Refresh(); }

    void Refresh();
    // Stores the choice into the document; false when an edit is invalid.
    bool Accept();
    QRadioButton* Button(int i) const { return buttons_[i]; }

private:
    void EnableEdits();

    FitDocument& doc_;
    QRadioButton* buttons_[3] = {};
    ASTEdit* points_ = nullptr;
    DblEdit* from_ = nullptr;
    DblEdit* to_ = nullptr;
    uint32_t pointCount_ = 1;
    double simFrom_ = 0.0, simTo_ = 0.0;
};
