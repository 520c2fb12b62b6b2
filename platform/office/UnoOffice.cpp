#include "platform/office/UnoOffice.h"

#include "platform/QtOfficeProcess.h"
#include "platform/office/UnoContext.h"
#include "settings/RegistryStore.h"

UnoOffice::UnoOffice(OfficeStartOptions options)
    : process_(std::make_unique<QtOfficeProcess>()), remote_(std::make_unique<UnoRemote>())
{
    remote_->program = options.program;
    link_ = std::make_unique<UnoLink>(*remote_);
    connection_ = std::make_unique<OfficeConnection>(*process_, *link_, std::move(options));
}

UnoOffice::~UnoOffice()
{
    connection_.reset();  // ends the office while the link still exists
}

OfficeStartOptions UnoOffice::DefaultOptions()
{
    OfficeStartOptions o;
    o.program = FindOfficeProgram();
    o.profileDir = RegistryStore::ConfigFolder() + "/office-profile";
    o.pipeName = OfficePipeName();
    o.headless = OfficeHeadlessWanted();
    return o;
}

UnoOffice& UnoOffice::Shared()
{
    static UnoOffice office(DefaultOptions());
    return office;
}

std::string UnoOffice::LastError() const
{
    return remote_->error;
}
