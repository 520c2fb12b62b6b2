// Qt message boxes (see QtPrompts.h).
#include "platform/QtPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <vector>

#include "platform/Controls.h"
#include "platform/HelpPort.h"
#include "platform/WinDefs.h"

namespace {

struct ButtonDef {
    int id;
    const char* label;
};

std::vector<ButtonDef> ButtonsOf(unsigned style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Abbrechen"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "&Abbrechen"}, {IDRETRY, "&Wiederholen"}, {IDIGNORE, "&Ignorieren"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Ja"}, {IDNO, "&Nein"}, {IDCANCEL, "Abbrechen"}};
    case MB_YESNO: return {{IDYES, "&Ja"}, {IDNO, "&Nein"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Wiederholen"}, {IDCANCEL, "Abbrechen"}};
    default: return {{IDOK, "OK"}};
    }
}

// Escape answers IDCANCEL where the box has it, IDOK in a box with OK alone,
// and is ignored otherwise (a yes/no question must be answered).
class MessageBoxDialog : public QDialog {
public:
    MessageBoxDialog(QWidget* owner, unsigned style) : QDialog(owner), style_(style) {}

    void reject() override
    {
        unsigned type = style_ & MB_TYPEMASK;
        if (type == MB_OK)
            done(IDOK);
        else if (type == MB_OKCANCEL || type == MB_YESNOCANCEL || type == MB_RETRYCANCEL)
            done(IDCANCEL);
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        // A system-modal box comes in front and active, whatever window of
        // another program has the focus when it opens.
        if (style_ & MB_SYSTEMMODAL) {
            raise();
            activateWindow();
        }
    }

private:
    unsigned style_;
};

// The answer of a box that went away unanswered: its cancel-like button.
int DeclinedAnswer(unsigned style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNO: return IDNO;
    default: return IDOK;
    }
}

QStyle::StandardPixmap IconOf(unsigned style)
{
    switch (style & MB_ICONMASK) {
    case MB_ICONERROR: return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION: return QStyle::SP_MessageBoxQuestion;
    case MB_ICONWARNING: return QStyle::SP_MessageBoxWarning;
    case MB_ICONINFORMATION: return QStyle::SP_MessageBoxInformation;
    default: return QStyle::SP_CustomBase;
    }
}

} // namespace

QDialog* MakeMessageBoxDialog(QWidget* owner, const std::string& text, const std::string& caption,
                              unsigned style)
{
    auto* box = new MessageBoxDialog(owner, style);
    box->setWindowTitle(ToQ(caption));
    // A system-modal box waits above the windows of other programs (a
    // workbook the user marks a range in), also when one of them is clicked.
    if (style & MB_SYSTEMMODAL)
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* top = new QHBoxLayout;
    QStyle::StandardPixmap icon = IconOf(style);
    if (icon != QStyle::SP_CustomBase) {
        auto* iconLabel = new QLabel(box);
        int size = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
        iconLabel->setPixmap(box->style()->standardIcon(icon, nullptr, box).pixmap(size, size));
        iconLabel->setAlignment(Qt::AlignTop);
        top->addWidget(iconLabel);
    }
    // Blanks of padded texts must stay: plain text, no HTML collapsing.
    auto* textLabel = new QLabel(ToQ(text), box);
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setObjectName("messageText");
    top->addWidget(textLabel, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    std::vector<ButtonDef> defs = ButtonsOf(style);
    if (style & MB_HELP)
        defs.push_back({IDHELP, "Hilfe"});
    bool first = true;
    for (const ButtonDef& d : defs) {
        auto* b = new QPushButton(QString::fromUtf8(d.label), box);
        SetCtrlId(b, d.id);
        b->setAutoDefault(false);
        if (first)
            b->setDefault(true);
        first = false;
        int id = d.id;
        QObject::connect(b, &QPushButton::clicked, box, [box, id, owner] {
            if (id == IDHELP)
                ShowMessageBoxHelp(owner);
            else
                box->done(id);
        });
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto* main = new QVBoxLayout(box);
    main->addLayout(top);
    main->addLayout(buttons);
    return box;
}

int QtPrompts::MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                          unsigned style)
{
    // The box is a child of its owner: when the owner is destroyed while the
    // box is open (a message handled in the box's loop), the box goes with it
    // and the question counts as declined.
    QPointer<QDialog> box = MakeMessageBoxDialog(owner, text, caption, style);
    const bool system = (style & MB_SYSTEMMODAL) != 0;
    box->setWindowModality(owner && !system ? Qt::WindowModal : Qt::ApplicationModal);
    int answer = box->exec();
    if (!box)
        return DeclinedAnswer(style);
    delete box.data();
    return answer;
}
