#include "platform/office/UnoContext.h"

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <cstdlib>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/exc_hlp.hxx>

#include "platform/office/OfficeWatchdog.h"

using namespace css;
using rtl::OString;
using rtl::OUString;

rtl::OUString ToOUString(const std::string& text)
{
    return OUString(text.data(), static_cast<sal_Int32>(text.size()), RTL_TEXTENCODING_UTF8);
}

std::string ToUtf8(const rtl::OUString& text)
{
    const OString s = OUStringToOString(text, RTL_TEXTENCODING_UTF8);
    return std::string(s.getStr(), static_cast<size_t>(s.getLength()));
}

std::string CaughtMessage()
{
    const uno::Any caught = cppu::getCaughtException();
    uno::Exception e;
    if ((caught >>= e) && !e.Message.isEmpty())
        return ToUtf8(e.Message);
    return ToUtf8(caught.getValueTypeName());
}

bool UnoLink::Bootstrap()
{
    if (remote_.local.is())
        return true;
    // The office's own fundamentalrc, beside the real start program.
    char real[PATH_MAX];
    if (remote_.program.empty() || !::realpath(remote_.program.c_str(), real)) {
        remote_.error = "Das Office-Programm fehlt.";
        return false;
    }
    std::string rc(real);
    rc = rc.substr(0, rc.rfind('/') + 1) + "fundamentalrc";
    if (::access(rc.c_str(), R_OK) != 0) {
        remote_.error = "Die Datei " + rc + " fehlt.";
        return false;
    }
    // A write into the pipe of an office that died must fail, not end the
    // program.
    ::signal(SIGPIPE, SIG_IGN);
    // The runtime reads its types and services through the office's
    // fundamentalrc, named by URE_BOOTSTRAP.
    ::setenv("URE_BOOTSTRAP", ("vnd.sun.star.pathname:" + rc).c_str(), 1);
    try {
        remote_.local = cppu::defaultBootstrap_InitialComponentContext();
    } catch (const uno::Exception&) {
        remote_.error = CaughtMessage();
        return false;
    }
    return remote_.local.is();
}

bool UnoLink::Connect(const std::string& pipeName)
{
    if (!Bootstrap())
        return false;

    const OfficeCallLimit limit(remote_.watchdog, remote_.callTimeoutMs);
    try {
        uno::Reference<bridge::XUnoUrlResolver> resolver = bridge::UnoUrlResolver::create(remote_.local);
        uno::Reference<uno::XInterface> context =
            resolver->resolve(ToOUString("uno:pipe,name=" + pipeName + ";urp;StarOffice.ComponentContext"));
        uno::Reference<uno::XComponentContext> remote(context, uno::UNO_QUERY_THROW);
        // The office answers on its pipe before it has taken up its
        // profile: a hidden new sheet, loaded and closed, waits until it
        // has, so that the start (and the user's chance to cancel it) lasts
        // until the office can load a workbook.
        beans::PropertyValue hidden;
        hidden.Name = "Hidden";
        hidden.Value <<= true;
        const uno::Reference<lang::XComponent> probe = frame::Desktop::create(remote)->loadComponentFromURL(
            "private:factory/scalc", "_blank", 0, uno::Sequence<beans::PropertyValue>(&hidden, 1));
        const uno::Reference<util::XCloseable> closeable(probe, uno::UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
        else if (probe.is())
            probe->dispose();
        remote_.remote = remote;
    } catch (const uno::Exception&) {
        remote_.error = CaughtMessage();
        remote_.remote.clear();
        return false;
    }
    ++remote_.generation;
    // A new office: an earlier one's ending is nothing the next call tells.
    if (remote_.watchdog)
        remote_.watchdog->Told();
    return true;
}

bool UnoLink::IsConnected()
{
    if (!remote_.remote.is())
        return false;
    const OfficeCallLimit limit(remote_.watchdog, remote_.callTimeoutMs);
    try {
        return remote_.remote->getServiceManager().is();
    } catch (const uno::Exception&) {
        remote_.remote.clear();
        return false;
    }
}

void UnoLink::Terminate()
{
    const OfficeCallLimit limit(remote_.watchdog, remote_.callTimeoutMs);
    try {
        if (remote_.remote.is())
            frame::Desktop::create(remote_.remote)->terminate();
    } catch (const uno::Exception&) {
        // The bridge goes down with the office; a failure here changes nothing.
    }
    remote_.remote.clear();
}

void UnoLink::Drop()
{
    remote_.remote.clear();
}
