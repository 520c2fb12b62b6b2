// The record a built-in of the command language hands to the host of its run
// (dialogs, output, pauses, statement blocks and files), the
// numbering of the request types, and the interface a host implements.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

#include "script/CmdPorts.h"

// The request types, numbered as the host and the built-ins share them. The
// numbers 4, 9 to 16, 19, 33 and 34 (tool buttons, data sets, the windows,
// event values, the clipboard's values) are no requests: those built-ins call
// the client's ports (CmdPorts.h).
enum CmdRequestType : int32_t {
    CRQ_EXIT = 1,
    CRQ_REPORTERROR = 2,
    CRQ_EXEC = 3,
    CRQ_QUIT = 5,
    CRQ_ECHO = 6,
    CRQ_CLEAR = 7,
    CRQ_MSGBOX = 8,
    CRQ_WINDOWKIND = 17,
    CRQ_TEXTIO = 18,
    CRQ_PAUSE = 20,
    CRQ_INPUTNUMBERS = 21,
    CRQ_INPUTARRAY = 22,
    CRQ_INPUTSET = 23,
    CRQ_INPUTTEXT = 24,
    CRQ_SELECTEDFILE = 25,
    CRQ_SELECTEDCOUNT = 26,
    CRQ_SELECTFILES = 27,
    CRQ_PRINT = 28,
    CRQ_PRINTARRAY = 29,
    CRQ_OPENDLG = 30,
    CRQ_SAVEDLG = 31,
    CRQ_PIPEDLG = 32,
    CRQ_IF = 35,
    CRQ_ELSIF = 36,
    CRQ_ELSE = 37,
    CRQ_WHILE = 38,
    CRQ_DO = 39,
    CRQ_BREAK = 40,
    CRQ_CONTINUE = 41,
    CRQ_FOREACH = 42,
    CRQ_FORRGB = 43,
    CRQ_FILEINFO = 44,
};

constexpr int32_t kCmdRequestTypeCount = 44;

class Arry;
class NewStr;
class QuelmoData;
class CmdForEachState;
class CmdPixelLoopState;
struct AxisRequest;
struct AxisValues;
struct CmdMapImageBlock;
struct CmdMatchStarsBlock;
struct CmdSetRangeRecord;
struct CmdSetRangeValues;
struct PlotCurveSource;
struct SetDataRecord;

// What an argument word may refer to: exactly the kinds the requests pass.
// A reader asks for the kind its code expects (CmdRequestArg::Ref) and gets
// null for any other, so a payload of the wrong kind is refused like a
// missing one and never reinterpreted.
using CmdRef = std::variant<std::monostate, const char*, std::string*, NewStr*, const NewStr*, double*,
                            const double*, double**, int32_t*, const int32_t*, Arry*, const Arry*,
                            Arry**, QuelmoData*, const QuelmoData*, CmdForEachState*, CmdPixelLoopState*,
                            const CmdMatchStarsBlock*, const CmdMapImageBlock*,
                            const CmdSetRangeRecord*, const CmdSetRangeValues*, const SetDataRecord*,
                            const AxisRequest*, AxisValues*, const PlotCurveSource*>;

template <class P, class V>
struct CmdRefHolds;
template <class P, class... Kinds>
struct CmdRefHolds<P, std::variant<Kinds...>> : std::bool_constant<(std::is_same_v<P, Kinds> || ...)> {};

// One argument word of a request: a typed reference and an integer, as the
// request type defines. Both are kept apart so reading one never
// reinterprets the other.
struct CmdRequestArg {
    CmdRef ref;
    int64_t value = 0;

    // The reference as T*, or null when the word refers to nothing or to
    // another kind. A const T also takes a word that refers to a T.
    template <class T>
    T* Ref() const
    {
        using Mutable = std::remove_const_t<T>;
        constexpr bool exact = CmdRefHolds<T*, CmdRef>::value;
        constexpr bool fromMutable = std::is_const_v<T> && CmdRefHolds<Mutable*, CmdRef>::value;
        static_assert(exact || fromMutable, "no request argument refers to this kind");
        if constexpr (exact)
            if (auto* p = std::get_if<T*>(&ref))
                return *p;
        if constexpr (fromMutable)
            if (auto* p = std::get_if<Mutable*>(&ref))
                return *p;
        return nullptr;
    }
    // True when the word refers to something (of any kind).
    bool HasRef() const
    {
        return std::visit(
            [](auto p) {
                if constexpr (std::is_same_v<decltype(p), std::monostate>)
                    return false;
                else
                    return p != nullptr;
            },
            ref);
    }
};

// A word that refers to p.
template <class T>
CmdRequestArg CmdRefArg(T* p)
{
    CmdRequestArg arg;
    arg.ref = p;
    return arg;
}
inline CmdRequestArg CmdRefArg(std::nullptr_t)
{
    return {};
}

struct CmdRequest {
    int32_t type = 0;       // a CmdRequestType; -1 after the host met an unknown type
    CmdRequestArg argA;
    CmdRequestArg argB;
    CmdRequestArg argC;
    int32_t status = 0;     // in: flags, sub-code or operation; out: the host's answer
    std::string text;       // out: a text the host hands back (a window's caption)
};

// True for the codes 1 to 44.
bool CmdIsRequestType(int32_t type);

// The host of a run: the command-line window, or a test. Serve() answers an
// unknown type with type and status -1 and hands every other request to
// HandleRequest(), which may run nested programs. A host that does not serve
// a known type leaves type and status at -1 (see CmdHostCall).
class CmdHost {
public:
    virtual ~CmdHost() = default;

    void Serve(CmdRequest& request);
    // The ports the run reaches directly (the client's windows and
    // services); none by default.
    virtual CmdPorts Ports() { return {}; }

protected:
    virtual void HandleRequest(CmdRequest& request) = 0;
};
