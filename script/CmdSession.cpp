// The running session of the command language and the dispatch of host
// requests from built-ins to the host of that session.
#include "script/CmdSession.h"

#include <algorithm>

#include "base/Arry.h"
#include "base/Errors.h"
#include "script/CmdRequest.h"

namespace {

CmdSession* g_current = nullptr;

}  // namespace

CmdSession::CmdSession(CmdContext* context, const char* text) : context_(context), text_(text)
{
    temps_.reserve(20);
}

CmdSession::~CmdSession()
{
    for (Arry* array : temps_)
        delete array;
    if (g_current == this)
        g_current = nullptr;
}

void CmdSession::AddTemp(Arry* array)
{
    if (array && std::find(temps_.begin(), temps_.end(), array) == temps_.end())
        temps_.push_back(array);
}

void CmdSession::FreeTemp(Arry* array)
{
    auto it = std::find(temps_.begin(), temps_.end(), array);
    if (it == temps_.end())
        return;
    delete array;
    *it = temps_.back();
    temps_.pop_back();
}

CmdSession* CmdSession::Current()
{
    return g_current;
}

CmdSession* CmdSession::SetCurrent(CmdSession* session)
{
    CmdSession* previous = g_current;
    g_current = session;
    return previous;
}

const char* CmdSession::CurrentText()
{
    return g_current ? g_current->text_ : nullptr;
}

const char* CmdSession::SetText(const char* text)
{
    const char* previous = text_;
    text_ = text;
    return previous;
}

void CmdRequireHost()
{
    if (!g_current || !g_current->Host())
        throw AnyError("Diese Funktion ist hier nicht erlaubt!");
}

void CmdHostCall(CmdRequest& request)
{
    CmdRequireHost();
    const int32_t type = request.type;
    {
        // The host may run nested programs, and may end with an exception.
        CmdSessionScope restore(g_current);
        g_current->Host()->Serve(request);
    }
    if (type != CRQ_REPORTERROR && request.type == -1 && request.status == -1)
        throw AnyError("Dieser Befehl ist im aktuellen Kontext nicht verfügbar!");
}

int32_t CmdHostRequest(int32_t type)
{
    CmdRequest request;
    request.type = type;
    CmdHostCall(request);
    return request.status;
}
