// The dialog catalogue (see DialogCatalog.h).
#include "ui/DialogCatalog.h"

#include <algorithm>
#include <cstring>

namespace {

// Collects the dialogs listed by static initialisers; the function-local static is built on first
// use, so the order in which source files initialise does not matter.
std::vector<CatalogEntry>& Entries()
{
    static std::vector<CatalogEntry> entries;
    return entries;
}

} // namespace

bool ListDialog(const char* name, void (*run)(QWidget* parent))
{
    // Only the name's pointer is kept, so it must stay valid, as a literal does.
    Entries().push_back({name, run});
    return true;
}

std::vector<CatalogEntry> DialogCatalog()
{
    std::vector<CatalogEntry> out = Entries();
    std::sort(out.begin(), out.end(),
              [](const CatalogEntry& a, const CatalogEntry& b) { return std::strcmp(a.name, b.name) < 0; });
    return out;
}
