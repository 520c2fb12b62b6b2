// The UNO side of the connection, for this folder's sources only (it brings
// in the office's headers): the local component context bootstrapped from
// the office's fundamentalrc, and the office's component context reached
// over the pipe.
#pragma once

#include <string>

#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ustring.hxx>

#include "spreadsheet/OfficeProcess.h"

class OfficeWatchdog;

struct UnoRemote {
    std::string program;  // the office's start program, beside its fundamentalrc
    css::uno::Reference<css::uno::XComponentContext> local;
    css::uno::Reference<css::uno::XComponentContext> remote;
    int generation = 0;   // counts the connections made
    std::string error;    // why the last bootstrap or connection failed
    // The time limit of each call into the office (OfficeCallLimit).
    OfficeWatchdog* watchdog = nullptr;
    int callTimeoutMs = 0;
};

// The OfficeLink over UNO.
class UnoLink : public OfficeLink {
public:
    explicit UnoLink(UnoRemote& remote) : remote_(remote) {}
    bool Connect(const std::string& pipeName) override;
    bool IsConnected() override;
    void Terminate() override;
    void Drop() override;
    void Prepare() override { Bootstrap(); }

private:
    bool Bootstrap();
    UnoRemote& remote_;
};

rtl::OUString ToOUString(const std::string& text);
std::string ToUtf8(const rtl::OUString& text);
// The message of the UNO exception being handled, or its type name when it
// carries none.
std::string CaughtMessage();
