// The save-conflict dialog (see SaveAppDialog.h), built in code with the
// control ids and German texts of its two variants.
#include "platform/SaveAppDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Controls.h"
#include "platform/WinDefs.h"

namespace {

// Asks what to do with an existing file and answers through the caller's mode word. The
// constructor reads that word to pick one of two text sets and the first button's action, clears
// it and wires the buttons; Choose later stores the action and accepts. The dialog keeps a
// reference to the word, so the caller's variable must outlive it.
struct VariantTexts {
    const char* question;
    const char* first;
    const char* cancel;
};

const VariantTexts kNumber = {
    "Soll der Dateiname mit einer Nummer versehen oder soll die Datei überschrieben werden?\n"
    "(Wenn mehrere Dateien gespeichert werden, wird ggf. auch nach Überschreiben nummeriert.)",
    "&Durchnummerieren", "&Abbrechen"};
const VariantTexts kAppend = {"Soll an das Dateiende angehängt werden oder soll die Datei überschrieben werden?",
                         "&Anhängen", "A&bbrechen"};

}  // namespace

SaveAppDialog::SaveAppDialog(QWidget* owner, uint32_t& mode, const char* caption)
    : QDialog(owner), mode_(mode)
{
    // Only the low three bits decide: 6 and 14 (binary 1110) both give the numbering variant. This
    // must come before mode_ is cleared, because mode_ and mode are the same variable.
    const bool number = (mode & 7) == 6;
    variant_ = number ? kNumberOrOverwrite : kAppendOrOverwrite;
    first_ = number ? 5 : 2;
    mode_ = 0;
    const VariantTexts& v = number ? kNumber : kAppend;
    setWindowTitle(ToQ(caption ? caption : "Speichern"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(ToQ("Die ausgewählte Datei existiert bereits!"), this));
    auto* question = new QLabel(ToQ(v.question), this);
    question->setWordWrap(true);
    layout->addWidget(question);
    auto* buttons = new QHBoxLayout;
    auto add = [&](int id, const char* text) {
        auto* b = new QPushButton(ToQ(text), this);
        SetCtrlId(b, id);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* first = add(kFirstButton, v.first);
    QPushButton* overwrite = add(kOverwriteButton, "&Überschreiben");
    QPushButton* cancel = add(IDCANCEL, v.cancel);
    first->setDefault(true);
    layout->addLayout(buttons);
    connect(first, &QPushButton::clicked, this, [this] { Choose(first_); });
    connect(overwrite, &QPushButton::clicked, this, [this] { Choose(1); });
    // Cancel ends in reject, as Escape does, so the 0 stored above stays as the answer.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SaveAppDialog::Choose(uint32_t action)
{
    mode_ = action;
    accept();
}
