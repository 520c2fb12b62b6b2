// Test driver for modal dialogs, boxes and popup menus: acts on each one once
// it is shown (usually by clicking a control id), and a watchdog closes any
// that is still open after 10 s and records the time-out, so no test hangs.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>

class QWidget;

class ModalDriver : public QObject {
public:
    using Action = std::function<void(QWidget* modal)>;

    explicit ModalDriver(int watchdogMs = 10000);

    // Queues the action for the next modal dialog or popup that shows.
    void Then(Action action) { actions_.push_back(std::move(action)); }
    // True when the watchdog had to close a modal dialog.
    bool TimedOut() const { return timedOut_; }
    int Acted() const { return acted_; }

    // Clicks the button with that control id in the dialog; false when absent.
    static bool ClickCtrl(QWidget* dialog, int id);

private:
    void Poll();
    void Watchdog();

    std::deque<Action> actions_;
    QPointer<QWidget> last_;
    QTimer poll_;
    QTimer watchdog_;
    bool timedOut_ = false;
    int acted_ = 0;
};
