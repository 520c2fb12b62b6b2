#include "platform/QtOfficeProcess.h"

#include <signal.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>

QtOfficeProcess::QtOfficeProcess() : process_(std::make_unique<QProcess>()) {}

QtOfficeProcess::~QtOfficeProcess()
{
    if (IsRunning())
        Kill();
}

bool QtOfficeProcess::Start(const std::string& program, const std::vector<std::string>& arguments)
{
    if (IsRunning())
        return true;
    QStringList args;
    for (const auto& a : arguments)
        args << QString::fromStdString(a);
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setChildProcessModifier([] { ::setpgid(0, 0); });
    process_->start(QString::fromStdString(program), args);
    return process_->waitForStarted(10000);
}

bool QtOfficeProcess::IsRunning()
{
    if (process_->state() == QProcess::NotRunning)
        return false;
    return !process_->waitForFinished(0);
}

bool QtOfficeProcess::WaitForExit(int milliseconds)
{
    if (process_->state() == QProcess::NotRunning)
        return true;
    return process_->waitForFinished(milliseconds);
}

long long QtOfficeProcess::Pid() const
{
    return process_->state() == QProcess::NotRunning ? 0 : process_->processId();
}

void QtOfficeProcess::Kill()
{
    const long long pid = Pid();
    if (pid > 0)
        ::kill(static_cast<pid_t>(-pid), SIGKILL);  // the group the process leads
    process_->kill();
    process_->waitForFinished(5000);
}
