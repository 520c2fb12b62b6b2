// The application-wide prompts (see Prompts.h).
#include "platform/Prompts.h"

#include "platform/QtPrompts.h"

namespace {
Prompts* g_prompts = nullptr;
} // namespace

Prompts& AppPrompts()
{
    static QtPrompts qtPrompts;
    return g_prompts ? *g_prompts : qtPrompts;
}

Prompts* SetAppPrompts(Prompts* prompts)
{
    Prompts* previous = g_prompts;
    g_prompts = prompts;
    return previous;
}
