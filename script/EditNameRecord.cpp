// The editor's name record (see EditNameRecord.h).
#include "script/EditNameRecord.h"

// Packs a title and a file name into one string and splits it again, telling a colon inside the
// title from the one that ends it by doubling.
std::string EncodeEditName(const std::string& title, const std::string& name)
{
    if (title.empty())
        return name;
    std::string out = ":";
    for (char c : title) {
        out += c;
        if (c == ':')
            out += ':';
    }
    return out + ":" + name;
}

void DecodeEditName(const std::string& text, std::string& title, std::string& name)
{
    title.clear();
    name.clear();
    if (text.empty() || text[0] != ':') {
        name = text;
        return;
    }
    size_t i = 1;
    while (i < text.size()) {
        if (text[i] == ':') {
            // In ":a::b:c" the pair at index 2 adds one ':' to the title, and the single ':' at
            // index 5 ends it, leaving "c" as the name.
            if (i + 1 < text.size() && text[i + 1] == ':') {
                title += ':';
                i += 2;
                continue;
            }
            name = text.substr(i + 1);
            return;
        }
        title += text[i++];
    }
}
