// Modal-dialog test driver (see ModalDriver.h).
#include "support/ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QWidget>

#include "platform/Controls.h"
#include "platform/WinDefs.h"

ModalDriver::ModalDriver(int watchdogMs) : watchdogMs_(watchdogMs)
{
    connect(&poll_, &QTimer::timeout, this, &ModalDriver::Poll);
    poll_.start(5);
}

void ModalDriver::Poll()
{
    QWidget* w = QApplication::activePopupWidget();
    if (!w)
        w = QApplication::activeModalWidget();
    if (w != front_) {
        front_ = w;
        frontSince_.start();
    } else if (w && frontSince_.elapsed() > watchdogMs_) {
        Watchdog();
        return;
    }
    if (!w || !w->isVisible() || w == last_)
        return;
    if (timedOut_) {
        w->close();
        return;
    }
    if (actions_.empty())
        return;
    last_ = w;
    // A dialog that is run again counts as a new one once it has finished.
    if (auto* d = qobject_cast<QDialog*>(w))
        connect(d, &QDialog::finished, this, [this, d] {
            if (last_ == d)
                last_ = nullptr;
        }, Qt::SingleShotConnection);
    Action a = std::move(actions_.front());
    actions_.pop_front();
    ++acted_;
    frontSince_.start();  // a dialog run once more waits anew
    a(w);
}

void ModalDriver::Watchdog()
{
    // Close everything modal that is still open, innermost first.
    for (int guard = 0; guard < 100; ++guard) {
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (!w)
            break;
        timedOut_ = true;
        if (auto* d = qobject_cast<QDialog*>(w))
            d->done(IDCANCEL);
        else
            w->close();
        if (w->isVisible())
            w->hide();
    }
}

bool ModalDriver::ClickCtrl(QWidget* dialog, int id)
{
    auto* b = FindCtrlAs<QAbstractButton>(dialog, id);
    if (!b)
        return false;
    b->click();
    return true;
}
