/*
 * Lets the user edit the source text of a fit function, check it, evaluate it at one point and
 * insert ready-made terms. The text travels from the function into the edit field and back through
 * TransferOut, which must run before the text is checked or compiled. Closing with Ok compiles it
 * into the function, and a compile error keeps the dialog open. Inserting a term starts from
 * notices of the term list, which a shared timing object filters. The test value, the parameter
 * index and the timing live at file level and so carry over from one dialog to the next.
 */
#include "fit/win/UserFuncDialog.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"
#include "fit/UserFuncInsert.h"
#include "fit/win/FitEditText.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "script/UserFunction.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/InputDialogs.h"
#include "ui/MenuButton.h"
#include "ui/MessageBoxes.h"
#include "ui/NumEditClasses.h"
#include "ui/StrComboBox.h"

namespace {

// Notice codes for the timing object: the list has closed, and an entry was chosen.
constexpr int kCloseUp = 8, kSelEndOk = 9;
// The function's result variable and its argument.
constexpr const char* kResultName = "y";
constexpr const char* kArgumentName = "x";

const HelpMap kUserFuncDialogHelp[] = {{1345, 5275}, {1346, 5275}, {1341, 5270}, {1343, 5271},
                         {1344, 5272}, {1342, 5273}, {1347, 5274}, {0, 0}};

// Minimum size 400 x 150; the edit grows both ways, the buttons move down.
const LayoutEntry kResize[] = {{(400 << 16) | 150, 0}, {1341, 10}, {1345, 4}, {1346, 4}, {1, 4},
                               {1115, 4},           {2, 4},       {1113, 4}, {0, 0}};

// The test field is bound to this variable by address, so the last value reappears in the next
// dialog.
double gTestX = 0.0;
// Starts at -1, which inserts without an index; afterwards it keeps the last number entered as the
// next suggestion.
int32_t gInsertIndex = -1;
InsertTiming gTiming;
InsertClock* gClock = nullptr;

// The steady clock is created on first use and serves until SetClock supplies another; passing
// null there returns to it.
InsertClock& Clock()
{
    static SteadyInsertClock steady;
    return gClock ? *gClock : steady;
}

// The term list: its popup's hiding is the close-up notice.
class InsertCombo : public StrComboBox {
public:
    InsertCombo(QWidget* parent, const char* const* names, UserFuncDialog& owner)
        : StrComboBox(parent, UserFuncDialog::kInsertList, names), owner_(owner)
    {
    }
    // Only a list that was open closes up.
    void hidePopup() override
    {
        // Visibility must be read before the base class hides the list, as it would be false
        // afterwards. Calls on a closed list therefore send no notice.
        const bool open = view() && view()->window()->isVisible();
        StrComboBox::hidePopup();
        if (open)
            owner_.OnInsertNotify(kCloseUp);
    }

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        StrComboBox::focusInEvent(e);
        // Reaching the list by keyboard opens it, while a mouse click is left to the normal
        // handling. The timer delays the popup until the focus change is complete.
        if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
            e->reason() == Qt::ShortcutFocusReason)
            QTimer::singleShot(0, this, [this] { showPopup(); });
    }

private:
    UserFuncDialog& owner_;
};

}  // namespace

void UserFuncDialog::SetClock(InsertClock* clock)
{
    // Only the pointer is kept, so the caller must keep the clock alive until it is replaced or no
    // longer used.
    gClock = clock;
}

double& UserFuncDialog::TestX()
{
    return gTestX;
}

int32_t& UserFuncDialog::InsertIndex()
{
    return gInsertIndex;
}

// Build fills the edit field from text_, which is why the function's text is copied in the
// initialiser list first.
UserFuncDialog::UserFuncDialog(QWidget* parent, UserFunction& function, const UserFuncInsertTable& table)
    : HDialog(parent, DialogDescr{kHelpTopic, kResource, nullptr, kUserFuncDialogHelp}, kResize), function_(function),
      table_(table), text_(function.Text())
{
    setWindowTitle(ToQ("Fitfunktion bearbeiten"));
    Build();
}

void UserFuncDialog::Build()
{
    auto* main = new QVBoxLayout(this);
    auto* label = new QLabel(ToQ("&Funktion:"), this);
    SetCtrlId(label, 1348);
    main->addWidget(label);
    edit_ = new QPlainTextEdit(this);
    AddCtrl(edit_, kEdit);
    edit_->setPlainText(FitEditShown(text_));
    edit_->setMinimumSize(420, 160);
    label->setBuddy(edit_);
    LabelField(label, edit_);
    main->addWidget(edit_, 1);

    auto* tools = new QHBoxLayout;
    tools->addWidget(AddButton(kSyntaxCheck, "&Syntaxcheck"));
    tools->addWidget(AddButton(kTest, "&Testen mit:"));
    auto* xLabel = new QLabel(ToQ("&X ="), this);
    SetCtrlId(xLabel, 1349);
    auto* x = new DblEdit(this, kTestX, &gTestX);
    xLabel->setBuddy(x);
    LabelField(xLabel, x);
    tools->addWidget(xLabel);
    tools->addWidget(x);
    auto* insertLabel = new QLabel(ToQ("&Einfügen:"), this);
    list_ = new InsertCombo(this, table_.names, *this);
    // No entry is selected at first, and InsertSelected ignores a row of -1.
    list_->setCurrentIndex(-1);
    insertLabel->setBuddy(list_);
    LabelField(insertLabel, list_);
    // Qt sends activated when the user picks an entry, even the current one again, but not when
    // code sets the index. The same term can thus be inserted twice in a row.
    QObject::connect(list_, QOverload<int>::of(&QComboBox::activated), this,
                     [this](int) { OnInsertNotify(kSelEndOk); });
    tools->addWidget(insertLabel);
    tools->addWidget(list_, 1);
    main->addLayout(tools);

    auto* buttons = new QHBoxLayout;
    // The default button lies outside the visible area and does nothing: Enter
    // never closes the dialog.
    auto* swallow = static_cast<QPushButton*>(AddButton(IDOK, "Enter in Edit einfügen"));
    swallow->setDefault(true);
    swallow->setFixedSize(0, 0);
    buttons->addWidget(AddButton(kOk, "&Ok"));
    auto* menuButton = new MenuButton(this, kOkMenu);
    auto* menu = new QMenu(menuButton);
    AddCommandItem(menu, kFreshParameters, "Parameter neu initialisieren", this);
    AddCommandItem(menu, kKeepParameters, "&Parameter beibehalten", this);
    menuButton->SetMenu(menu);
    menuButton->setText(ToQ("▾"));
    menuButton->setAccessibleName(ToQ("Parameter beim Übernehmen"));
    menuButton->setFixedWidth(24);
    AddCtrl(menuButton, kOkMenu);
    buttons->addWidget(menuButton);
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDCANCEL, "A&bbrechen"));
    buttons->addWidget(AddButton(CM_RESTORE, "&Wiederherstellen"));
    buttons->addWidget(AddButton(CM_HELPBUTTON, "&Hilfe"));
    buttons->addWidget(swallow);
    main->addLayout(buttons);
}

void UserFuncDialog::TransferOut()
{
    text_ = FitEditStored(edit_->toPlainText());
}

bool UserFuncDialog::CanClose()
{
    // Compiles what the field holds now, with keep_ telling whether the parameters are to be kept.
    // After an error keep_ is cleared, so that a later plain Ok does not inherit the earlier menu
    // choice.
    TransferOut();
    if (function_.Compile(text_.c_str(), keep_))
        return true;
    MessageBoxPadded(this, function_.Code().Error().c_str(), kCaption, MB_OK);
    keep_ = false;
    return false;
}

void UserFuncDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    // Swallows the hidden default button's command. Real closing comes from kOk or the two menu
    // entries, which call CloseWindow with IDOK directly.
    case IDOK: return;  // Enter in the edit
    case kSyntaxCheck: SyntaxCheck(); return;
    case kTest: Test(); return;
    case kOk:
    case kFreshParameters: CloseWindow(IDOK); return;
    case kKeepParameters: KeepParameters(); return;
    default: HDialog::HandleCommand(id, code, sender);
    }
}

void UserFuncDialog::RestoreInitial()
{
    // Drops the edits in the field in favour of the text the function holds, without compiling
    // anything.
    text_ = function_.Text();
    edit_->setPlainText(FitEditShown(text_));
}

void UserFuncDialog::SyntaxCheck()
{
    TransferOut();
    // No point is passed, so nothing is evaluated, and only a negative result counts as an error.
    const int32_t r = function_.Check(text_.c_str(), nullptr, true);
    const std::string message = r < 0 ? function_.Code().Error() : "Die Funktion ist syntaktisch korrekt.";
    MessageBoxPadded(this, message.c_str(), kCaption, MB_OK);
}

void UserFuncDialog::Test()
{
    auto* x = static_cast<DblEdit*>(Item(kTestX));
    // Takes the field's number into gTestX; if that is refused, the test ends before the function
    // is touched.
    if (!x->Apply())
        return;
    TransferOut();
    // The first element is the argument and the second receives the result. For a function that
    // squares its argument, 3 in the field gives "f( 3 ) = 9". Unlike in the syntax check, a
    // result of 0 is treated as a failure too.
    double point[2] = {gTestX, 0.0};
    const int32_t r = function_.Check(text_.c_str(), point, false);
    std::string message;
    if (r < 1) {
        message = function_.Code().Error();
    } else {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "f( %lg ) = %lg", point[0], point[1]);
        message = buffer;
    }
    MessageBoxPadded(this, message.c_str(), kCaption, MB_OK);
}

void UserFuncDialog::KeepParameters()
{
    // Must be set before closing, because CanClose passes it to the compiler.
    keep_ = true;
    CloseWindow(IDOK);
}

void UserFuncDialog::OnInsertNotify(int code)
{
    // Choosing an entry can bring both notices, so the timing object decides from the code and the
    // time which of them inserts.
    if (gTiming.Notify(code, Clock().NowMs()))
        InsertSelected();
}

void UserFuncDialog::InsertSelected()
{
    const int row = list_->currentIndex();
    if (row < 0 || row >= table_.Count())
        return;
    const char* name = table_.names[row];
    const char* declaration = table_.declarations[row];
    int32_t order = 3;
    // A declaration containing "?" needs a parameter index, and one without it is inserted with no
    // question. A null declaration marks the polynomial, which asks for an order from 1 to 30,
    // suggesting 3. Cancelling either box leaves the text unchanged.
    if (declaration) {
        if (std::string(declaration).find('?') != std::string::npos &&
            IntInputDialog(name, "Parameter-Index für die eingefügte Funktion:\n(-1 um ohne Index einzufügen)",
                           &gInsertIndex, -1, 123456, 0, this)
                    .Execute() != IDOK)
            return;
    } else if (IntInputDialog(name, "Ordnung des Polynoms:", &order, 1, 30, 0, this).Execute() != IDOK) {
        return;
    }
    // Positions of the edit (characters, LF) and of the text (bytes, CR LF).
    const QString shown = edit_->toPlainText();
    QTextCursor cursor = edit_->textCursor();
    InsertEdit edit;
    edit.text = FitEditStored(shown);
    // Converting the text before the selection gives its byte offset, since a line break grows
    // from one character to two bytes. In "a", line break, "b", position 2 becomes offset 3.
    edit.selStart = FitEditStored(shown.left(cursor.selectionStart())).size();
    edit.selEnd = FitEditStored(shown.left(cursor.selectionEnd())).size();
    const size_t caret = InsertTemplate(edit, table_, row, gInsertIndex, order, kResultName, kArgumentName);
    edit_->setPlainText(FitEditShown(edit.text));
    // The same conversion backwards: the three bytes before the caret in that example become
    // position 2. The cursor has to be placed again because setPlainText resets it.
    const int at = static_cast<int>(FitEditShown(edit.text.substr(0, caret)).size());
    QTextCursor placed = edit_->textCursor();
    placed.setPosition(at);
    edit_->setTextCursor(placed);
    edit_->setFocus();
    // Closes the list once the current event is finished. The override sends its notice only if
    // the list is still open, and the timer lapses if the list is destroyed first.
    QTimer::singleShot(0, list_, [list = list_] { list->hidePopup(); });
}

namespace {

// Registers the dialog with a user-defined model reset to its defaults. The model is local, which
// suffices because Execute returns before it goes out of scope.
[[maybe_unused]] const bool kListedUserFuncDialog = ListDialog("user_function_1340", [](QWidget* parent) {
    FitModel model(FindFitModel(FitModelUser));
    model.ResetToDefaults();
    UserFuncDialog(parent, model.Function(), DefaultInsertTable()).Execute();
});

}  // namespace
