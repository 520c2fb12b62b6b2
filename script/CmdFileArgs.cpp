// Argument helpers of the file, dialog and pipe built-ins (see CmdFileArgs.h).
#include "script/CmdFileArgs.h"

#include "base/NewStr.h"
#include "data/FileNames.h"
#include "script/CmdArgs.h"
#include "script/CmdHost.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdValue.h"

// Missing arguments share one cell per thread. It is set back to Omitted on each such call, so
// nothing written to it earlier shows up again, but two missing arguments refer to the same cell.
// i must not be negative.
CmdValue& CmdArgAt(CmdValue* args, int32_t count, int32_t i)
{
    static thread_local CmdValue omitted;
    if (i < count)
        return args[i];
    omitted.SetEmpty(CmdValueKind::Omitted);
    return omitted;
}

bool CmdArgGiven(CmdValue* args, int32_t count, int32_t i)
{
    return i < count && args[i].Kind() != CmdValueKind::Omitted;
}

std::string CmdFileNameArg(CmdValue* args, int32_t count, int32_t i, const char* extension)
{
    // An omitted argument gives an empty name, without the default extension.
    if (!CmdArgGiven(args, count, i))
        return std::string();
    NewStr name = NewStr::InitCopy(CmdArgString(args[i]).c_str());
    const char* text = AddDefaultExtension(name, extension);
    return text ? text : "";
}

bool IsPipeName(const std::string& name)
{
    return IsNamedPipe(name.c_str());
}

int32_t CmdReadTextInto(CmdValue& variable, int32_t subCode, const std::string& name, int32_t* pair)
{
    std::string text;
    const int32_t status = CmdOnHost([&](CmdHost& host) { return host.ReadText(subCode, name, pair, text); });
    // A negative status leaves the variable unchanged; 0 still assigns the text, even an empty
    // one.
    if (status >= 0)
        CmdMakeStringVar(variable, text.c_str());
    return status;
}
