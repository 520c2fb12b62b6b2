// Kind names of the masters in texts, the block-size text and the grey test
// on a master's main diagonal.
#include "calib/MasterFrame.h"

#include "base/Arr2DIter.h"
#include "image/dRGB16Pixel.h"

#include <algorithm>

// Releases a master's image together with its flags, and provides the text and grey-test helpers
// used when masters are fitted and installed. MasterKindText puts a kind's name into a message
// format, and DiagonalGreyCount samples one pixel per diagonal position instead of reading the
// whole image.
void MasterFrame::Release()
{
    image.Free();
    flags = 0;
}

namespace {

const char* KindName(int kind, bool german)
{
    // Codes without a case of their own, BadPixel among them, end in the default.
    switch (kind) {
    case MasterKind::Dark: return german ? "Dunkel" : "Dark";
    case MasterKind::Flat: return german ? "Hell" : "Flat";
    case MasterKind::Bias: return "Bias";
    case MasterKind::HotPixel: return "Hotpixel";
    default: return "Badpixel";
    }
}

} // namespace

std::string MasterKindText(int kind, const char* format)
{
    const std::string f = format ? format : "%s";
    for (size_t i = 0; i + 1 < f.size(); ++i) {
        if (f[i] != '%')
            continue;
        if (f[i + 1] == '%') { // an escaped percent sign is no placeholder
            ++i;
            continue;
        }
        if (f[i + 1] != 's')
            continue;
        // The "b" stays in the text and only selects the German name: "%sbild" becomes
        // "Dunkelbild" for a dark, while "%s" alone gives "Dark".
        const bool german = i + 2 < f.size() && f[i + 2] == 'b';
        std::string out = f.substr(0, i);
        out += KindName(kind, german);
        out += f.substr(i + 2);
        return out;
    }
    return f;
}

void AppendBlockSize(std::string& text, int n)
{
    text += std::to_string(n) + "x" + std::to_string(n);
}

int DiagonalGreyCount(const Arry& image)
{
    if (image.IsEmpty() || image.Rank() < 2)
        return 0;
    // The shorter side limits the walk, so (i, i) stays inside images that are not square.
    const uint32_t n = std::min(image.GetDimSize(0), image.GetDimSize(1));
    Arr2DIter it;
    it.Init(&image);
    int count = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const dRGB16Pixel p = dRGB16Pixel::FromElement(reinterpret_cast<const double*>(it.SetPos(i, i)));
        if (p.word[0] != p.word[1] || p.word[0] != p.word[2])
            return -1;
        if (p.word[0] != 0)
            ++count;
    }
    return count;
}
