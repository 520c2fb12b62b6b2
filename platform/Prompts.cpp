// The application-wide prompts (see Prompts.h).
#include "platform/Prompts.h"

#include "platform/QtPrompts.h"

namespace {
Prompts* g_prompts = nullptr;
} // namespace

Prompts& AppPrompts()
{
    // Built on the first call, even when other prompts are installed by then, so that a null
    // g_prompts has something to fall back on.
    static QtPrompts qtPrompts;
    return g_prompts ? *g_prompts : qtPrompts;
}

Prompts* SetAppPrompts(Prompts* prompts)
{
    Prompts* previous = g_prompts;
    g_prompts = prompts;
    return previous;
}

bool Prompts::ChooseColor(QWidget* owner, uint32_t& color)
{
    ColorQuestion q;
    q.color = color;
    // ColorQuestion starts its custom colours at 0, which is black. What the dialog leaves in them
    // is dropped together with q.
    for (uint32_t& c : q.custom)
        c = 0xFFFFFF;
    if (!ChooseColor(owner, q))
        return false;
    color = q.color;
    return true;
}

std::vector<std::pair<std::string, std::string>> SplitFileFilter(const std::string& filter)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::string> parts;
    size_t pos = 0;
    // "A|*.a|B|" gives the parts A, *.a and B; the bar at the end adds no empty part. B has no
    // partner, so the loop over pairs leaves it out.
    while (pos < filter.size()) {
        const size_t bar = filter.find('|', pos);
        parts.push_back(filter.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos));
        pos = bar == std::string::npos ? filter.size() : bar + 1;
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i + 1].empty())
            pairs.emplace_back(parts[i], parts[i + 1]);
    return pairs;
}
