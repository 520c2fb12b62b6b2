// Edition constants and the parent-name rewriting (see Edition.h).
#include "settings/Edition.h"

#include <cstring>

const char* GetProductName()
{
    return "Orvanex";
}

const char* GetAppClassName()
{
    return "OrvanexApp";
}

const char* GetVersionText()
{
    return "Version 0.9.6 (64-Bit)";
}

const char* GetProductKey()
{
    return "Software\\Morwent\\Orvanex";
}

const char* GetIniName()
{
    return "Orvanex.ini";
}

const char* GetParentName()
{
    return "Quelmo";
}

const char* GetOpticsUnavailableText()
{
    return "In Orvanex sind keine Optik-Funktionen verfügbar!";
}

bool ReplaceParentName(const char* text, ParentNameResult& result)
{
    result.text = text;
    if (!text)
        return false;
    const char* parent = GetParentName();
    const size_t parentLen = std::strlen(parent);
    const char* hit = std::strstr(text, parent);
    if (!hit)
        return false;
    // The copy grows with every occurrence, so it is built in a string of its
    // own (text may also be the holder's earlier result).
    std::string out;
    const char* rest = text;
    while (hit) {
        out.append(rest, static_cast<size_t>(hit - rest));
        out += GetProductName();
        rest = hit + parentLen;
        hit = std::strstr(rest, parent);
    }
    out += rest;
    result.buffer = std::move(out);
    result.text = result.buffer.c_str();
    return true;
}

void ReplaceParentNameInPlace(std::string& text)
{
    ParentNameResult result;
    if (ReplaceParentName(text.c_str(), result))
        text = std::move(result.buffer);
}
