#include "platform/office/UnoOffice.h"

#include <signal.h>

#include "platform/QtOfficeProcess.h"
#include "platform/office/OfficeWatchdog.h"
#include "platform/office/UnoContext.h"
#include "settings/RegistryStore.h"

UnoOffice::UnoOffice(OfficeStartOptions options)
    : process_(std::make_unique<QtOfficeProcess>()), remote_(std::make_unique<UnoRemote>())
{
    remote_->program = options.program;
    // A call that outlasts its limit has the office's group killed from the
    // watch thread; the process object itself is left to the UI thread.
    // A call still worked on when the limit passes (the office loading a
    // large workbook, the program taking in its answer) is given more time;
    // one whose office stands still is ended, as is one that works too long
    // or grows too large. Only the office's own process group and the
    // program's own threads are looked at.
    watchdog_ = std::make_unique<OfficeWatchdog>(
        [process = process_.get()] {
            if (const long long group = process->Group(); group > 0)
                ::kill(static_cast<pid_t>(-group), SIGKILL);
        },
        [process = process_.get()] {
            OfficeLoad load = ProcessGroupLoad(process->Group());
            load.ownMicros = OwnWorkMicros();
            return load;
        });
    remote_->watchdog = watchdog_.get();
    remote_->callTimeoutMs = options.callTimeoutMs;
    link_ = std::make_unique<UnoLink>(*remote_);
    connection_ = std::make_unique<OfficeConnection>(*process_, *link_, std::move(options));
}

UnoOffice::~UnoOffice()
{
    connection_.reset();  // ends the office while the link still exists
    watchdog_.reset();
}

OfficeStartOptions UnoOffice::DefaultOptions()
{
    OfficeStartOptions o;
    o.program = FindOfficeProgram();
    const std::string config = RegistryStore::ConfigFolder();
    o.profileDir = ClaimOfficeProfile(config.empty() ? std::string() : config + "/office-profile");
    o.pipeName = OfficePipeName();
    o.headless = OfficeHeadlessWanted();
    return o;
}

UnoOffice& UnoOffice::Shared()
{
    static UnoOffice office(DefaultOptions());
    return office;
}

void UnoOffice::SetCallTimeout(int milliseconds)
{
    remote_->callTimeoutMs = milliseconds;
}

std::string UnoOffice::LastError() const
{
    return remote_->error;
}
