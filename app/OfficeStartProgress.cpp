#include "app/OfficeStartProgress.h"

#include <QApplication>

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
    job.Prepare();
    for (;;) {
        const StepResult r = job.Step();
        if (r < 0)
            break;
        dialog.SetPos(r);
        dialog.SetPosRel(0);
        if (dialog.IsAborted())
            break;
    }
    job.Finish(job.Connected() ? StepFinished : StepFailed);
    if (dialog.IsAborted()) {
        // "Abbrechen": the transfer ends as cancelled, without a message.
        if (!job.Connected())
            connection.NoteStartCancelled();
    } else {
        dialog.Destroy(job.Connected() ? 1 : 2);
    }
    return job.Connected();
}
