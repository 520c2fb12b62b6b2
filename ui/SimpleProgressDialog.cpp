// The simple progress dialog (see SimpleProgressDialog.h).
#include "ui/SimpleProgressDialog.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSizeGrip>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"

namespace {

// While a caller's loop lets waiting events through, user input may reach
// only the progress dialog itself (so "&Abbrechen" works); input to every
// other window is dropped, so the user cannot change or destroy the data the
// loop is working on.
class OtherInputBlocker : public QObject {
public:
    // Installed on the application object, the filter sees events before their receivers do. It
    // works exactly as long as the blocker lives, so the blocker's scope sets how long input is
    // held back.
    explicit OtherInputBlocker(QWidget* dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
    ~OtherInputBlocker() override { qApp->removeEventFilter(this); }

    // Returning true drops the event, false lets it through. The listed input types go on to the
    // window test below; other types, such as painting and timers, pass at once.
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        switch (ev->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
        case QEvent::Drop:
            break;
        // A spontaneous close comes from the window system and counts as user input. A close made
        // by the program passes.
        case QEvent::Close:
            if (!ev->spontaneous())
                return false;
            break;
        default:
            return false;
        }
        QWidget* w = obj->isWidgetType() ? static_cast<QWidget*>(obj) : nullptr;
        if (!w) {
            // Input to a window handle (QWindow) of another top-level window.
            return !(dialog_ && static_cast<QObject*>(dialog_->windowHandle()) == obj);
        }
        // window() gives the top-level window, so the dialog's own buttons and other child widgets
        // pass the test.
        return w->window() != dialog_;
    }

private:
    QWidget* dialog_;
};

} // namespace

SimpleProgressDialog::SimpleProgressDialog(QWidget* parent, int resourceId, const char* caption)
    : HDialog(parent, DialogDescr{})
{
    if (caption)
        setWindowTitle(ToQ(caption));
    BuildItems(resourceId == 0 ? DLG_PROGRESS : resourceId);
}

void SimpleProgressDialog::BuildItems(int resourceId)
{
    auto* main = new QVBoxLayout(this);
    auto* text = new QLabel(this);
    AddCtrl(text, IDC_PROGRESS_TEXT);
    text->setTextFormat(Qt::PlainText);
    main->addWidget(text);
    bar_ = new QProgressBar(this);
    AddCtrl(bar_, IDC_PROGRESS_BAR);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    main->addWidget(bar_);

    // Relies on the order of the layout ids: 1392 to 1394 get the three job buttons, 1390 and 1391
    // do not. A new id must be placed accordingly.
    bool job = resourceId >= DLG_PROGRESS_JOB;
    if (resourceId == DLG_PROGRESS_LOG || resourceId == DLG_PROGRESS_LOG_LARGE) {
        auto* log = new QPlainTextEdit(this);
        log->setReadOnly(true);
        AddCtrl(log, IDC_PROGRESS_LOG);
        if (resourceId == DLG_PROGRESS_LOG_LARGE)
            log->setMinimumSize(560, 360);
        else
            log->setMinimumSize(380, 160);
        main->addWidget(log, 1);
    }
    auto* buttons = new QHBoxLayout;
    std::vector<std::pair<int, const char*>> defs;
    if (job)
        defs = {{IDC_PROGRESS_END, "&Beenden"}, {IDOK, "&Pause"}, {IDCANCEL, "&Abbrechen"}};
    else if (resourceId == DLG_PROGRESS_OK)
        defs = {{IDOK, "&Ok"}, {IDCANCEL, "&Abbrechen"}};
    else
        defs = {{IDCANCEL, "&Abbrechen"}};
    // A stretch before the first button and after each one spreads the buttons evenly.
    buttons->addStretch(1);
    for (auto& [id, label] : defs) {
        QAbstractButton* b = AddButton(id, label);
        // Pause becomes the default button of a job. The cast relies on AddButton making a
        // QPushButton.
        if (job && id == IDOK)
            static_cast<QPushButton*>(b)->setDefault(true);
        buttons->addWidget(b, 1);
        buttons->addStretch(1);
    }
    main->addLayout(buttons);
    if (resourceId == DLG_PROGRESS_LOG || resourceId == DLG_PROGRESS_LOG_LARGE) {
        auto* grip = new QSizeGrip(this);
        SetCtrlId(grip, 65534);
        main->addWidget(grip, 0, Qt::AlignRight | Qt::AlignBottom);
    }
    setMinimumWidth(320);
}

int SimpleProgressDialog::EnsureWindow()
{
    if (IsCreated())
        return 1;
    if (!Create())
        return 0;
    show();
    resultCode_ = -3;
    return 1;
}

// Closing the dialog removes its window, so a missing window is the sign of an abort. It is
// missing before EnsureWindow has run as well, so ask only after that.
bool SimpleProgressDialog::IsAborted() { return !IsCreated(); }

void SimpleProgressDialog::SetRange(int low, int high)
{
    // The bar works in units of the divisor so it never sees more than 16
    // bits: divisor = (high + 65535) / 65536, at least 1.
    int64_t d = (static_cast<int64_t>(high) + 65535) / 65536;
    divisor_ = d < 1 ? 1 : static_cast<int>(d);
    // Example: high = 100000 gives (100000 + 65535) / 65536 = 2, so 0 to 100000 becomes a bar of 0
    // to 50000. With high = 100 the divisor stays 1.
    int lo = low / divisor_;
    int hi = high / divisor_;
    if (hi <= lo) {
        // An empty or reversed range still gets a bar of one unit.
        if (lo == INT32_MAX)
            --lo;
        hi = lo + 1;
    }
    bar_->setRange(lo, hi);
    bar_->setValue(lo);
}

// Creates the window when there is none. A caller's loop should therefore ask IsAborted before it
// reports the next position, or a closed dialog comes up again.
void SimpleProgressDialog::SetPos(int position)
{
    EnsureWindow();
    // With divisor 2 the positions 1000 and 1001 both give 500, and the bar is touched only when
    // its value changes. The text below gets the undivided position.
    int v = std::clamp(position / divisor_, bar_->minimum(), bar_->maximum());
    if (v != bar_->value())
        bar_->setValue(v);
    if (!FormatText().empty())
        SetCtrlText(Item(IDC_PROGRESS_TEXT), FormattedText(position));
}

// The old position is rebuilt from the bar: value 500 with divisor 2 and a delta of 10 gives 1010,
// so the bar goes to 505. The sum is made in 64 bits and clamped, so it cannot overflow. The
// result tells whether events were processed, not whether the user cancelled; IsAborted tells
// that.
bool SimpleProgressDialog::SetPosRel(int delta)
{
    int64_t pos = static_cast<int64_t>(bar_->value()) * divisor_ + delta;
    SetPos(static_cast<int>(std::clamp<int64_t>(pos, INT32_MIN, INT32_MAX)));
    OtherInputBlocker blocker(this);
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
}

void SimpleProgressDialog::Destroy(int code)
{
    // The code is stored after the base class has finished, so it stands whatever the base left
    // there.
    HDialog::Destroy(code);
    resultCode_ = code;
}

namespace {

// A caller's own loop under way: the pixel interpolation of a master dark.
[[maybe_unused]] const bool kListedSimpleProgress = ListDialog("progress_simple", [](QWidget* parent) {
    SimpleProgressDialog dialog(parent, 0, "Dark Pixel-Interpolation:");
    dialog.SetRange(0, 100);
    // Set on the bar directly, since SetPos would create and show the window before Execute.
    dialog.Bar()->setValue(40);
    dialog.Execute();
});

} // namespace
