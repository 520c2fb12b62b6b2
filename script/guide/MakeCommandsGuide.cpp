// Writes the users' guide to the command language: the page given
// (docs/commands.md) with the reference of every built-in, made from their
// rows, in place of its marker. The build runs it; a row the guide cannot
// show is named here and fails the guide's test (CmdGuideGaps).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "script/CmdGuide.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s page.md made.md\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream page;
    page << in.rdbuf();
    const std::string made = CmdGuideMakePage(page.str());
    if (!in || made.empty()) {
        std::fprintf(stderr, "%s: no line \"%s\" to put the reference in\n", argv[1], kCmdGuideMarker);
        return 1;
    }
    for (const std::string& gap : CmdGuideGaps())
        std::fprintf(stderr, "warning: the guide's reference is not whole: %s\n", gap.c_str());
    const std::string temporary = std::string(argv[2]) + ".new";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << made;
        if (!out.flush()) {
            std::fprintf(stderr, "%s: cannot be written\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
