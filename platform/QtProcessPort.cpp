// Starting programs through QProcess (see QtProcessPort.h).
#include "platform/QtProcessPort.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace {

QString DirectoryOf(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return cut < 0 ? QString() : path.left(cut + 1);
}

}  // namespace

int32_t QtProcessPort::Start(const CmdProgramStart& start, const std::function<bool()>& keepWaiting)
{
    QString program = QString::fromStdString(start.program);
    const bool search = start.mode == 4;
    if (search && !program.contains('/') && !program.contains('\\')) {
        const QString found = QStandardPaths::findExecutable(program);
        if (!found.isEmpty())
            program = found;
    }
    const QFileInfo info(program);
    if (!info.exists())
        return CMD_PROGRAM_MISSING;
    if (info.isDir() || !info.isExecutable()) {
        // Mode 4 opens a document with the desktop's application.
        if (search && !info.isDir())
            return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? CMD_PROGRAM_OK
                                                                                          : CMD_PROGRAM_NOT_ALLOWED;
        return CMD_PROGRAM_NOT_ALLOWED;
    }
    const QStringList arguments = QProcess::splitCommand(QString::fromStdString(start.parameters));
    const QString directory = (start.flags & 0x02) ? DirectoryOf(QString::fromStdString(start.program)) : QString();
    if (!(start.flags & 0x08)) {
        return QProcess::startDetached(program, arguments, directory) ? CMD_PROGRAM_OK : CMD_PROGRAM_NOT_ALLOWED;
    }
    // Waited for with the event loop running; a stopped wait leaves the
    // program running and the object deletes itself when it ends.
    auto* process = new QProcess;
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    if (!directory.isEmpty())
        process->setWorkingDirectory(directory);
    process->start(program, arguments);
    if (!process->waitForStarted()) {
        delete process;
        return CMD_PROGRAM_NOT_ALLOWED;
    }
    while (!process->waitForFinished(20)) {
        if (process->state() == QProcess::NotRunning || !keepWaiting())
            break;
    }
    if (process->state() == QProcess::NotRunning)
        delete process;
    return CMD_PROGRAM_OK;
}
