// The editor of a user-defined fit function (1340 "Fitfunktion bearbeiten"):
// edits a copy of the function's text, checks its syntax, computes it at a
// test x, inserts ready-made terms with their declarations, and on OK
// compiles the text into the function, with fresh parameters or keeping the
// current ones.
#pragma once

#include <string>

#include "ui/HDialog.h"

class InsertClock;
class QComboBox;
class QPlainTextEdit;
class UserFunction;
struct UserFuncInsertTable;

class UserFuncDialog : public HDialog {
public:
    enum : int {
        kResource = 1340,
        kEdit = 1341,
        kSyntaxCheck = 1342,
        kTest = 1343,
        kTestX = 1344,
        kOk = 1345,
        kOkMenu = 1346,
        kInsertList = 1347,
        kFreshParameters = 1351,
        kKeepParameters = 1352,
        kHelpTopic = 7735,
    };
    static constexpr const char* kCaption = "Benutzerdefinierte Funktion";

    UserFuncDialog(QWidget* parent, UserFunction& function, const UserFuncInsertTable& table);

    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    // "&Wiederherstellen": the function's stored text again.
    void RestoreInitial() override;

    void SyntaxCheck();
    void Test();
    void KeepParameters();
    // A notice of the term list (8 close-up, 9 selection end).
    void OnInsertNotify(int code);
    // Inserts the term selected in the list (asking for its index or order).
    void InsertSelected();

    QPlainTextEdit* Editor() const { return edit_; }
    QComboBox* InsertList() const { return list_; }
    bool KeepFlag() const { return keep_; }

    // The clock of the term list's timing rule (null: the steady clock).
    static void SetClock(InsertClock* clock);
    // The program-wide test x and insert index.
    static double& TestX();
    static int32_t& InsertIndex();

private:
    void Build();
    // The edit's text with CR LF line ends into the copy.
    void TransferOut();

    UserFunction& function_;
    const UserFuncInsertTable& table_;
    std::string text_;
    QPlainTextEdit* edit_ = nullptr;
    QComboBox* list_ = nullptr;
    bool keep_ = false;
};
