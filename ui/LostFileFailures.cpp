// The file error box for failures of files closed without a caller to tell
// (see LostFileFailures.h).
#include "ui/LostFileFailures.h"

#include <QApplication>
#include <QTimer>

#include "data/DataFile.h"
#include "platform/PWindow.h"
#include "ui/MessageBoxes.h"

void InstallLostFileFailureReport()
{
    DataFile::SetCloseFailureReporter(&ShowLostFileFailure);
}

void ShowLostFileFailure(const std::string& path, const char* text)
{
    if (!text || !*text)
        return;
    // The failure may arrive while a file is torn down in the middle of an
    // operation (an exception on its way out): the box waits for the loop.
    QTimer::singleShot(0, qApp, [path, message = std::string(text)] {
        if (path.empty())
            ErrorBox(AppMainWindow(), message.c_str());
        else
            FileErrorBox(AppMainWindow(), path.c_str(), message.c_str(), nullptr, 0);
    });
}
