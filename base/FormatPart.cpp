// Selection of one part of a format with alternatives.
#include "base/FormatPart.h"

#include <vector>

std::string_view SelectFormatPart(std::string_view text, int i)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t k = 0; k + 1 < text.size(); ++k) {
        if (text[k] == '%' && text[k + 1] == '|') {
            parts.push_back(text.substr(start, k - start));
            start = k + 2;
            ++k;
        } else if (text[k] == '%' && text[k + 1] == '%') {
            ++k;   // "%%" is a literal percent sign, never a separator
        }
    }
    parts.push_back(text.substr(start));
    const int n = static_cast<int>(parts.size());
    const int k = ((i % n) + n) % n;
    return parts[static_cast<size_t>(k)];
}
