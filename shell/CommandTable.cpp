// The box a failed command shows when its window has no report of its own.
#include "shell/CommandTable.h"

#include <QWidget>

#include "ui/MessageBoxes.h"
#include "ui/ProgressDialog.h"

void ShowCommandFailure(QObject* window, std::exception_ptr error)
{
    ErrorBox(qobject_cast<QWidget*>(window), StepFailureText(error).c_str());
}
