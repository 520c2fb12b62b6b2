// The program of the planted request (request_recipe_test.cmake): PLANTED is
// a request on a plot handle added in four files. The plot window's own
// answer comes back through the command language, a fake plot port that
// knows nothing of the request answers "nothing done", the built-in is found
// among the others, and the users' guide shows it from its row alone.
#include <cstdio>
#include <string>

#include "diagram/PlotPort.h"
#include "plot/PlotRequests.h"
#include "plot/PlotWindow.h"
#include "script/CmdGuide.h"
#include "script/CmdContext.h"
#include "script/CmdHost.h"
#include "script/CmdRun.h"
#include "script/CmdSymbolTable.h"
#include "script/WindowRegistry.h"

namespace {

class PlotHost : public CmdHost {
public:
    WindowRegistry windows;
    CmdPorts Ports() override
    {
        CmdPorts ports;
        ports.windows = &windows;
        return ports;
    }
};

// A fake of a test written before the request: it overrides nothing.
class OlderFake : public PlotPort {};

void Handle(const char* name, int32_t id)
{
    const int32_t row = CmdDeclareVariable(name, CmdValueKind::Plot);
    CmdSymbolTable::Global().Row(row).value.SetHandle(CmdValueKind::Plot, id);
}

int failed = 0;
int passed = 0;

void Expect(bool ok, const std::string& what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    (ok ? passed : failed)++;
}

double Run(PlotHost& host, const char* program)
{
    std::string message;
    CmdContext context;
    const std::string text = std::string("QR = ") + program;
    if (CmdRunText(text.c_str(), &context, &host, false, &message) != CMD_RUN_OK) {
        std::printf("%s: %s\n", program, message.c_str());
        return -1;
    }
    double value = -1;
    EvalExpression("QR", &context, &value, 0);
    return value;
}

}  // namespace

int main()
{
    PlotWindow window{"Plot 1"};
    PlotRequests requests{window};
    OlderFake fake;
    PlotHost host;
    host.windows.AddPlotWindow(15303, requests);
    host.windows.AddPlotWindow(15304, fake);
    CmdRunText("VAR QR", nullptr, nullptr, false);
    Handle("P", 15303);
    Handle("F", 15304);
    Expect(CmdSymbolTable::Global().FindBuiltin("PLANTED") > 0, "PLANTED stands among the built-ins");
    Expect(Run(host, "P.PLANTED(41)") == 42, "the plot window answers PLANTED");
    Expect(Run(host, "F.PLANTED(41)") == 0, "a fake without it answers nothing done");
    std::string gaps;
    for (const std::string& gap : CmdGuideGaps())
        gaps += " " + gap;
    Expect(gaps.empty(), "every row has its whole guide entry" + gaps);
    const std::string reference = CmdGuideReference();
    Expect(reference.find("- `plot.PLANTED(value)`, 2 arguments: the value plus one") != std::string::npos,
           "the guide's reference shows PLANTED from its row");
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
