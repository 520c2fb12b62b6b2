// The client's own services of the command language (see ClientPort.h).
#include "script/ClientPort.h"

#include "base/Errors.h"
#include "script/CmdSession.h"

// Hands out the running session's client, throwing when its ports hold none, and turns one button
// or handler change into calls on a UserButtonSet.
ClientPort& CmdSessionClient()
{
    ClientPort* client = CmdSessionPorts().client;
    if (!client)
        throw AnyError(kCmdNotAvailable);
    return *client;
}

int32_t ApplyUserButtonChange(UserButtonSet& set, const UserButtonChange& c)
{
    const int32_t a4 = c.selector;
    if (a4 > UserButtonSet::kButtonCount - 1)
        return 0;
    if (a4 >= 0) {
        if (c.withSource)
            set.Define(a4, c.caption, c.command, c.buttonFlags);
        else
            set.Remove(a4);
        return 1;
    }
    const UserButtonSource source =
        c.hasTriggers ? UserButtonSource(c.triggers) : UserButtonSource(std::monostate{});
    if (c.withSource) {
        if (a4 == -2)
            return 0;
        // Selector -5 becomes handler -3, and a successful Define answers 3. A 0 from
        // NextFreeHandlerNumber and numbers below kLowestHandler are refused.
        const int32_t number = a4 == -1 ? set.NextFreeHandlerNumber() : a4 + 2;
        if (number == 0 || number < UserButtonSet::kLowestHandler)
            return 0;
        return set.Define(number, source, c.command, c.handlerFlags) ? -number : 0;
    }
    if (a4 == -2)
        set.Clear(2);
    else
        set.Remove(a4 + 2);
    return 1;
}
