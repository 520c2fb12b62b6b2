// Test driver for modal dialogs, boxes and popup menus: acts on each one once
// it is shown (usually by clicking a control id), and a watchdog closes one
// that has stayed in front for 30 s (answered or not) and records the
// time-out, so no test hangs. The time is each dialog's own, not the
// driver's: a road of many dialogs may take longer in all on a busy machine.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>

class QWidget;

class ModalDriver : public QObject {
public:
    using Action = std::function<void(QWidget* modal)>;

    explicit ModalDriver(int watchdogMs = 30000);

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
    // The dialog or popup in front, and since when it has been.
    QPointer<QWidget> front_;
    QElapsedTimer frontSince_;
    int watchdogMs_;
    bool timedOut_ = false;
    int acted_ = 0;
};
