// The questions of QtPrompts that dialogs answer: files to open or save, a
// value, a colour, a font and the save conflict (see QtPrompts.h). Each dialog is a child
// of its owner, so an owner destroyed while the dialog is open takes it along
// and the question counts as cancelled.
#include "platform/QtPrompts.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFont>
#include <QFontDialog>
#include <QInputDialog>
#include <QPointer>
#include <QPushButton>

#include "platform/Controls.h"
#include "platform/HelpPort.h"
#include "platform/SaveAppDialog.h"
#include "platform/WinDefs.h"

namespace {

// The colour dialog's help button, as the system's dialog numbered it.
constexpr int kColorHelpButton = 1038;

// Runs a dialog; false when it was cancelled or destroyed with its owner.
bool Run(QPointer<QDialog> dialog)
{
    // exec runs an event loop of its own, in which the owner can be destroyed and the dialog with
    // it. The QPointer shows this afterwards; callers may touch the dialog again only when the
    // result is true.
    const int answer = dialog->exec();
    if (!dialog)
        return false;
    return answer == QDialog::Accepted;
}

QFileDialog* MakeFileDialog(QWidget* owner, const FileQuestion& q, bool save)
{
    auto* dialog = new QFileDialog(owner, ToQ(q.caption), ToQ(q.folder));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A file to save need not exist yet. For opening, several files take precedence over
    // OFN_FILEMUSTEXIST, and ExistingFiles asks for existing ones anyway.
    if (save)
        dialog->setFileMode(QFileDialog::AnyFile);
    else if (q.flags & OFN_ALLOWMULTISELECT)
        dialog->setFileMode(QFileDialog::ExistingFiles);
    else
        dialog->setFileMode((q.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the flag is turned round: without
    // OFN_OVERWRITEPROMPT the question is switched off.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !(q.flags & OFN_OVERWRITEPROMPT));
    const QStringList filters = QtNameFilters(q.filter);
    dialog->setNameFilters(filters);
    // The index counts from 1, the list from 0: filterIndex 2 selects filters[1]. An index outside
    // the list, or an empty list, leaves Qt's own choice.
    if (q.filterIndex >= 1 && q.filterIndex <= filters.size())
        dialog->selectNameFilter(filters[q.filterIndex - 1]);
    if (!q.defaultExt.empty())
        dialog->setDefaultSuffix(ToQ(q.defaultExt));
    if (!q.fileName.empty())
        dialog->selectFile(ToQ(q.fileName));
    return dialog;
}

FileAnswer AskFiles(QWidget* owner, const FileQuestion& q, bool save)
{
    FileAnswer answer;
    // Stays in force when the dialog is cancelled or its filter is not found in the list.
    answer.filterIndex = q.filterIndex;
    QPointer<QFileDialog> dialog = MakeFileDialog(owner, q, save);
    if (Run(dialog.data())) {
        for (const QString& f : dialog->selectedFiles())
            answer.files.push_back(FromQ(f));
        // The list is built again from the same string, so its texts and order match those given
        // to the dialog. Position 1 is returned as 2.
        const int index = QtNameFilters(q.filter).indexOf(dialog->selectedNameFilter());
        if (index >= 0)
            answer.filterIndex = index + 1;
    }
    // If the owner has already destroyed the dialog, the pointer is null and the delete does
    // nothing.
    delete dialog.data();
    return answer;
}

} // namespace

QStringList QtNameFilters(const std::string& filter)
{
    QStringList out;
    // Qt takes the patterns from the parentheses and separates them by spaces: "Data|*.a;*.b|"
    // becomes "Data (*.a *.b)". Pairs that SplitFileFilter drops are not counted by the filter
    // index.
    for (const auto& [description, patterns] : SplitFileFilter(filter))
        out << ToQ(description) + " (" + ToQ(patterns).replace(';', ' ') + ")";
    return out;
}

FileAnswer QtPrompts::OpenFiles(QWidget* owner, const FileQuestion& question)
{
    return AskFiles(owner, question, false);
}

FileAnswer QtPrompts::SaveFile(QWidget* owner, const FileQuestion& question)
{
    return AskFiles(owner, question, true);
}

bool QtPrompts::InputValue(QWidget* owner, const std::string& caption, const std::string& prompt,
                           std::string& text)
{
    QPointer<QInputDialog> dialog = new QInputDialog(owner);
    dialog->setWindowTitle(ToQ(caption));
    dialog->setLabelText(ToQ(prompt));
    dialog->setTextValue(ToQ(text));
    const bool ok = Run(dialog.data());
    // Read before the delete, and only on OK; a cancelled question leaves the proposal in text.
    if (ok)
        text = FromQ(dialog->textValue());
    delete dialog.data();
    return ok;
}

bool QtPrompts::ChooseDirectory(QWidget* owner, const std::string& title, std::string& dir)
{
    QPointer<QFileDialog> dialog = new QFileDialog(owner, ToQ(title), ToQ(dir));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    // Run must stand first: only its true result proves that the dialog still exists to be asked
    // for its files.
    const bool ok = Run(dialog.data()) && !dialog->selectedFiles().isEmpty();
    if (ok)
        dir = FromQ(dialog->selectedFiles().front());
    delete dialog.data();
    return ok;
}

bool QtPrompts::ChooseColor(QWidget* owner, ColorQuestion& q)
{
    // Qt keeps the custom colours process-wide: the question's own are set
    // before each run and read back after it.
    for (int i = 0; i < ColorQuestion::kCustomCount; ++i)
        QColorDialog::setCustomColor(i, QColor(ToQColor(q.custom[i])));
    QPointer<QColorDialog> dialog = new QColorDialog(ToQColor(q.color), owner);
    // Qt's own dialog is needed for the help button, which goes into the button box found among
    // its children.
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    if (q.helpTopic != 0) {
        if (auto* box = dialog->findChild<QDialogButtonBox*>()) {
            QPushButton* help = box->addButton(QStringLiteral("Hilfe"), QDialogButtonBox::HelpRole);
            SetCtrlId(help, kColorHelpButton);
            const int topic = q.helpTopic;
            // The dialog is the context of the connection, so the lambda is not called after it is
            // gone. topic is a copy, and a button of the help role leaves the dialog open.
            QObject::connect(help, &QPushButton::clicked, dialog.data(),
                             [d = dialog.data(), topic] { ShowHelpTopic(d, topic); });
        }
    }
    const bool ok = Run(dialog.data());
    // The colours come from Qt's process-wide store, not from the dialog, so this works after a
    // cancel and even when the dialog is gone.
    for (int i = 0; i < ColorQuestion::kCustomCount; ++i)
        q.custom[i] = FromQColor(QColorDialog::customColor(i));
    if (ok)
        q.color = FromQColor(dialog->selectedColor());
    delete dialog.data();
    return ok;
}

bool QtPrompts::ChooseFont(QWidget* owner, QFont& font)
{
    QPointer<QFontDialog> dialog = new QFontDialog(font, owner);
    dialog->setOption(QFontDialog::DontUseNativeDialog);
    const bool ok = Run(dialog.data());
    // The selected font is read only while the dialog surely exists; otherwise font keeps the
    // proposal.
    if (ok)
        font = dialog->selectedFont();
    delete dialog.data();
    return ok;
}

int QtPrompts::SaveConflict(QWidget* owner, int variant, const std::string& caption)
{
    // The result of Run is not used: the button returned depends on mode alone. After the dialog,
    // 1 means overwrite, 0 cancel, and any other value the first button, which is number or append
    // depending on the variant.
    uint32_t mode = variant == SaveAppDialog::kNumberOrOverwrite ? 6 : 3;
    QPointer<SaveAppDialog> dialog = new SaveAppDialog(owner, mode, caption.c_str());
    Run(dialog.data());
    delete dialog.data();
    if (mode == 1)
        return SaveAppDialog::kOverwriteButton;
    return mode != 0 ? SaveAppDialog::kFirstButton : IDCANCEL;
}
