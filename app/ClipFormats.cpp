// Clipboard format registration (see ClipFormats.h). The names and their
// MIME form come from the format table and the clipboard port, so both
// layers agree on every format.
#include "app/ClipFormats.h"

#include <array>

#include "platform/QtClipboardPort.h"

namespace {

std::array<std::string, kClipFormatCount>& Table()
{
    static std::array<std::string, kClipFormatCount> table;
    return table;
}

} // namespace

const char* ClipFormatName(int index)
{
    return ClipFormatRegName(index);
}

std::string ClipFormatMime(int index)
{
    if (index < 0 || index >= kClipFormatCount)
        return std::string();
    return Table()[static_cast<size_t>(index)];
}

void RegisterClipFormats()
{
    auto& table = Table();
    for (int i = 0; i < kClipFormatCount; ++i)
        table[static_cast<size_t>(i)] = QtClipboardPort::MimeType(ClipFormatRegName(i)).toStdString();
}

bool ClipFormatsRegistered()
{
    return !Table()[0].empty();
}
