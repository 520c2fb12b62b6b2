// The input dialogs of the command-line window's programs (see
// CmdInputDialogs.h).
#include "script/win/CmdInputDialogs.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <vector>

#include "base/IndexList.h"
#include "base/NewStr.h"
#include "platform/WinDefs.h"
#include "ui/AutoDialog.h"
#include "ui/InputDialogs.h"
#include "ui/ListSelDialog.h"
#include "ui/grid/GridInputDialog.h"

namespace {

// The numbered rows with the program's explanatory text below them.
class NumbersDialog : public AutoNEditDialog {
public:
    // The dialog keeps input by reference and hands the base class the items and texts by pointer,
    // so all three must outlive it; AskNumbers keeps them alive around Execute.
    NumbersDialog(QWidget* parent, InputItem* items, const AutoText* texts, const CmdNumberInput& input)
        : AutoNEditDialog(parent, DialogDescr{}, items, texts), input_(input)
    {
    }
    void SetupWindow() override
    {
        AutoNEditDialog::SetupWindow();
        // With an empty caption the title stays as the base class set it.
        if (!input_.caption.empty())
            setWindowTitle(QString::fromStdString(input_.caption));
        if (input_.text.empty())
            return;
        auto* text = new QLabel(QString::fromStdString(input_.text), this);
        text->setWordWrap(true);
        // In a box layout the label goes in before the last item, so that item stays at the
        // bottom: with 3 items it lands at index 2. The max keeps the index at 0 for an empty
        // layout. In a grid it takes a new row across all columns.
        if (auto* box = qobject_cast<QBoxLayout*>(layout()))
            box->insertWidget(std::max(0, box->count() - 1), text);
        else if (auto* grid = qobject_cast<QGridLayout*>(layout()))
            grid->addWidget(text, grid->rowCount(), 0, 1, grid->columnCount());
    }

private:
    const CmdNumberInput& input_;
};

// The pointer may lead into texts.caption, so it is valid only while texts lives unchanged.
const char* Caption(const CmdInputTexts& texts)
{
    return texts.caption.empty() ? "Eingabe" : texts.caption.c_str();
}

}  // namespace

bool AskNumbers(QWidget* parent, const CmdNumberInput& input)
{
    // One item more than there are fields, to match the closing null label in texts: 3 fields give
    // 4 items and 4 texts, with item k belonging to text k.
    std::vector<InputItem> items(input.fields.size() + 1);
    std::vector<AutoText> texts;
    for (size_t k = 0; k < input.fields.size(); ++k) {
        items[k].SetDouble(0, input.fields[k].value, -kCmdInputLimit, kCmdInputLimit);
        // A flagged label is shown without its dot; the row stays a number
        // edit (the value is a double, which a check box cannot hold).
        texts.push_back({input.fields[k].label.c_str(), 0});
    }
    texts.push_back({nullptr, 0});
    {
        // The block ends the dialog's life before the result is read; the answer comes from
        // AutoNEditOk, not from Execute.
        NumbersDialog dialog(parent, items.data(), texts.data(), input);
        dialog.Execute();
    }
    return AutoNEditOk();
}

// The dialog works on a copy of value, which is written back only after OK; any other result
// leaves value untouched.
bool AskText(QWidget* parent, const CmdInputTexts& texts, std::string& value)
{
    NewStr text = NewStr::InitCopy(value.c_str());
    const std::string prompt = texts.text.empty() ? texts.label : texts.label + "\n" + texts.text;
    TxtInputDialog dialog(Caption(texts), prompt.c_str(), text, static_cast<const char*>(nullptr), parent);
    if (dialog.Execute() != 1)
        return false;
    value = text.Text() ? text.Text() : "";
    return true;
}

// Unlike AskText, this makes no copy of its own: the grid dialog gets the caller's array directly.
bool AskArray(QWidget* parent, const CmdInputTexts& texts, Arry& array)
{
    const std::string prompt = texts.text.empty() ? texts.label : texts.label + "\n" + texts.text;
    GridInputDialog dialog(parent, Caption(texts), prompt.c_str(), array, static_cast<const char*>(nullptr));
    return dialog.Execute() == 1;
}

bool AskSet(QWidget* parent, const CmdInputTexts& texts, d2DSet& set)
{
    const std::string prompt = texts.text.empty() ? texts.label : texts.label + "\n" + texts.text;
    GridInputDialog dialog(parent, Caption(texts), prompt.c_str(), set, nullptr);
    return dialog.Execute() == 1;
}

int32_t ChooseOneRow(QWidget* parent, const std::string& caption, const std::string& prompt,
                     const std::vector<std::string>& rows)
{
    IndexList chosen;
    StringListGenerator list(rows, -1);
    ListSelDialog dialog(parent, chosen, list, caption.c_str(), prompt.c_str(), 0, LSF_SINGLE);
    // OK with no row selected counts as cancelled, so At(0) is read only when an entry exists.
    if (dialog.Execute() != IDOK || chosen.Count() < 1)
        return -1;
    return chosen.At(0);
}
