// The stepped-job dialog with a log (see ProgressLogDialog.h).
#include "ui/ProgressLogDialog.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include "platform/Controls.h"

namespace {

void CaretToEnd(QPlainTextEdit* edit)
{
    edit->moveCursor(QTextCursor::End);
    edit->ensureCursorVisible();
}

// The first character boundary at or after byte offset pos.
size_t BoundaryAtOrAfter(const std::string& text, size_t pos)
{
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
        ++pos;
    return pos;
}

} // namespace

ProgressLogDialog::ProgressLogDialog(QWidget* parent, int resourceId, const char* caption,
                                     SteppedJob* job)
    : ProgressDialog(parent, resourceId == 0 ? DLG_PROGRESS_LOG : resourceId, caption, job)
{
    if (job_)
        job_->Attach(this, &log_);
}

void ProgressLogDialog::UpdateLogItem()
{
    auto* edit = FindCtrlAs<QPlainTextEdit>(this, IDC_PROGRESS_LOG);
    if (!edit)
        return;
    if (log_.mode == -2) {
        edit->setPlainText(ToQ(log_.text));
        CaretToEnd(edit);
        log_.text.clear();
    } else if (log_.mode == -1) {
        if (log_.text.empty())
            return;
        CaretToEnd(edit);
        edit->insertPlainText(ToQ(log_.text));
        log_.text.clear();
    } else if (log_.mode >= 0) {
        // Whole log: show it from the offset, at most its last 5000 bytes,
        // and move the offset so it keeps pointing at the shown part.
        size_t start = std::min(static_cast<size_t>(log_.mode), log_.text.size());
        size_t len = log_.text.size() - start;
        if (len > kShownLog) {
            start = BoundaryAtOrAfter(log_.text, log_.text.size() - kShownLog);
            log_.mode = static_cast<int>(start);
        }
        edit->setPlainText(ToQ(log_.text.substr(start)));
        CaretToEnd(edit);
    }
}

int ProgressLogDialog::Run()
{
    UpdateLogItem();
    int going = ProgressDialog::Run();
    // A step that paused or ended the job gets no further tick: what it wrote
    // is shown now, or it would be lost to the window and to GetLogText.
    if (!going && IsCreated() && (log_.mode >= 0 || !log_.text.empty()))
        UpdateLogItem();
    return going;
}

bool ProgressLogDialog::GetLogText(std::string& out)
{
    if (log_.mode >= 0) {
        out = std::move(log_.text);
        log_.text.clear();
        log_.mode = 0;
        return true;
    }
    auto* edit = FindCtrlAs<QPlainTextEdit>(this, IDC_PROGRESS_LOG);
    if (!edit || edit->document()->isEmpty())
        return false;
    out = FromQ(edit->toPlainText());
    return true;
}
