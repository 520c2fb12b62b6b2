#include "app/OfficeStartProgress.h"

#include <QApplication>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/Controls.h"
#include "spreadsheet/OfficeProcess.h"
#include "spreadsheet/OfficeStartJob.h"
#include "ui/SimpleProgressDialog.h"

bool RunOfficeStartInProgress(OfficeConnection& connection, QWidget* parent)
{
    // The start has nothing to pause or end early: the plain progress
    // dialog ("&Abbrechen" only), which keeps other input away while its
    // own is taken between two connection attempts.
    SimpleProgressDialog dialog(parent ? parent : QApplication::activeWindow(), 0, kOfficeStartCaption);
    OfficeStartJob job(connection);
    job.Attach(&dialog, nullptr);
    dialog.EnsureWindow();
    SetCtrlText(dialog.Item(IDC_PROGRESS_TEXT), kOfficeStartCaption);
    // Each connection attempt runs beside the dialog: an office restarting
    // after its first start keeps an attempt waiting for seconds, and
    // "Abbrechen" ends the office at once, whatever the attempt waits for.
    connection.runAttempt = [&](const std::function<bool()>& attempt) {
        std::atomic<bool> done{false};
        bool answered = false;
        std::thread worker([&] {
            answered = attempt();
            done = true;
        });
        // Once cancelled the dialog is gone: no more input is taken (a
        // position set would show it again).
        bool cancelled = dialog.IsAborted();
        while (!done) {
            if (!cancelled) {
                dialog.SetPosRel(0);
                cancelled = dialog.IsAborted();
                if (cancelled)
                    connection.CancelStart();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        worker.join();
        return answered;
    };
    job.Prepare();
    for (;;) {
        const StepResult r = job.Step();
        if (r < 0 || dialog.IsAborted())
            break;
        dialog.SetPos(r);
        dialog.SetPosRel(0);
        if (dialog.IsAborted())
            break;
    }
    connection.runAttempt = nullptr;
    const bool aborted = dialog.IsAborted() || connection.StartCancelled();
    job.Finish(job.Connected() && !aborted ? StepFinished : StepFailed);
    if (aborted) {
        // "Abbrechen": the transfer ends as cancelled, without a message,
        // the office ended even where it answered as the user cancelled.
        if (job.Connected())
            connection.AbandonStart();
        connection.NoteStartCancelled();
        if (!dialog.IsAborted())
            dialog.Destroy(2);
        return false;
    }
    dialog.Destroy(job.Connected() ? 1 : 2);
    return job.Connected();
}
