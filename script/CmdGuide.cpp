/*
 * Turns the rows of the built-ins into Markdown and reports rows that lack something the guide
 * needs. CmdGuideMakePage puts the text of CmdGuideReference where the marker stands; that text
 * comes from a walk over the families in table order, with a call, an answer and an example for
 * each row. CmdGuideGaps makes a walk of its own and returns complaints instead, so a row with
 * gaps is still written into the reference. Headings are matched to families by position alone: a
 * family put in the middle of the table needs its title at the same place.
 */
#include "script/CmdGuide.h"

#include <cctype>
#include <cstring>
#include <iterator>
#include <sstream>

namespace {

// The families' headings, in the order of CmdBuiltinFamilies().
const char* const kFamilyTitles[] = {
    "Control",         "Pixel loops",          "Program and events", "Mathematics",
    "Reductions",      "Colours",              "Interpolation",      "Fourier transforms",
    "Polynomials",     "Output",               "Assignment",         "Slices",
    "Building arrays", "Indexing",             "Shape",              "Value classes",
    "Sorting",         "Filters",              "Mapping",            "Windows",
    "Data sets",       "Opening and saving",   "Plots",              "Fits",
    "Images",          "Dialogs for the user", "Running text",       "Strings",
    "Reading text",    "File names",           "Clipboard",          "Date and time",
};

// Null and "" are alike here; where they differ in meaning, as for args and shows in CmdGuideGaps,
// the pointer itself is tested.
bool Empty(const char* text)
{
    return !text || !*text;
}

// The arguments a call lists: commas outside brackets, quotes and
// parentheses split them; "" has none.
int32_t ArgumentCount(const std::string& args)
{
    if (args.empty())
        return 0;
    // One more than the separating commas: "re, im, outre, [outim]" has three at depth 0 and gives
    // 4, while "a, [b, c]" gives 2.
    int32_t count = 1;
    int depth = 0;
    bool quoted = false;
    for (char c : args) {
        // The quote is looked at first, so brackets and commas inside a quoted text change neither
        // depth nor count.
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '[' || c == '(')
            ++depth;
        else if (c == ']' || c == ')')
            --depth;
        else if (c == ',' && depth == 0)
            ++count;
    }
    return count;
}

// Whether the program text uses the name as a word of its own.
bool Uses(const std::string& program, const std::string& name)
{
    const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = program.find(name); at != std::string::npos; at = program.find(name, at + 1)) {
        const size_t end = at + name.size();
        if ((at == 0 || !word(program[at - 1])) && (end == program.size() || !word(program[end])))
            return true;
    }
    return false;
}

std::string Count(int32_t number)
{
    if (number < 0)
        return "any number of arguments";
    return std::to_string(number) + (number == 1 ? " argument" : " arguments");
}

// A text as one Markdown code span, whatever backquotes it holds.
std::string Code(const std::string& text)
{
    // The longer fence brings its own inner space, which keeps a backquote at either end of the
    // text from running into it.
    const std::string fence = text.find('`') == std::string::npos ? "`" : "`` ";
    const std::string close = fence == "`" ? "`" : " ``";
    return fence + text + close;
}

}  // namespace

std::string CmdGuideFamilyTitle(size_t family)
{
    return family < std::size(kFamilyTitles) ? kFamilyTitles[family] : "";
}

std::string CmdGuideCall(const CmdRowSpec& row)
{
    const std::string name = row.name;
    const std::string args = Empty(row.doc.args) ? "" : row.doc.args;
    // Tested first, so a declaration gets no parentheses whatever its other flags are.
    if (row.flags & CMD_CALL_DECL)
        return name + (args.empty() ? "" : " " + args);
    // A row with both flags takes the plain form at the end; CmdGuideReference adds the remark
    // about the point.
    if (!(row.flags & CMD_CALL_PLAIN) && (row.flags & CMD_CALL_OBJECT)) {
        // Only with a point: the first argument is the object.
        int depth = 0;
        size_t comma = std::string::npos;
        for (size_t i = 0; i < args.size() && comma == std::string::npos; ++i) {
            if (args[i] == '[' || args[i] == '(')
                ++depth;
            else if (args[i] == ']' || args[i] == ')')
                --depth;
            else if (args[i] == ',' && depth == 0)
                comma = i;
        }
        // Without a comma at depth 0, comma is still npos and the whole list is the object: "w"
        // gives "w.NAME()", and "w, x" gives "w.NAME(x)".
        const std::string object = args.substr(0, comma);
        std::string rest = comma == std::string::npos ? "" : args.substr(comma + 1);
        if (!rest.empty() && rest[0] == ' ')
            rest.erase(0, 1);
        return object + "." + name + "(" + rest + ")";
    }
    return name + "(" + args + ")";
}

std::string CmdGuideReference()
{
    std::ostringstream out;
    const auto families = CmdBuiltinFamilies();
    for (size_t f = 0; f < families.size(); ++f) {
        out << "\n### " << CmdGuideFamilyTitle(f) << "\n\n";
        for (const CmdRowSpec& row : families[f]) {
            const CmdRowDoc& doc = row.doc;
            out << "- " << Code(CmdGuideCall(row));
            if ((row.flags & CMD_CALL_PLAIN) && (row.flags & CMD_CALL_OBJECT))
                out << " (also with a point)";
            if (!(row.flags & CMD_CALL_DECL))
                out << ", " << Count(row.number);
            // Null fields become "" because a null char pointer must not be streamed.
            out << ": " << (Empty(doc.answer) ? "" : doc.answer) << "\n";
            out << "  Example: " << Code(Empty(doc.example) ? "" : doc.example);
            if (Empty(doc.shows))
                out << " (shows nothing)\n";
            else
                out << " shows " << Code(doc.shows) << "\n";
        }
    }
    out << "\n";
    return out.str();
}

std::vector<std::string> CmdGuideGaps(std::span<const CmdRowList> families)
{
    std::vector<std::string> gaps;
    for (size_t f = 0; f < families.size(); ++f) {
        if (CmdGuideFamilyTitle(f).empty())
            gaps.push_back("family " + std::to_string(f + 1) + ": no heading (script/CmdGuide.cpp)");
        for (const CmdRowSpec& row : families[f]) {
            const std::string name = row.name;
            const CmdRowDoc& doc = row.doc;
            // Only null is a gap: "" states that the call takes no arguments, just as an empty
            // shows states that the example prints nothing.
            if (!doc.args)
                gaps.push_back(name + ": no arguments written");
            if (Empty(doc.answer))
                gaps.push_back(name + ": no answer written");
            if (Empty(doc.example))
                gaps.push_back(name + ": no example");
            else if (!Uses(doc.example, name))
                gaps.push_back(name + ": the example does not use it");
            if (!doc.shows)
                gaps.push_back(name + ": what the example shows is not written");
            const bool declaration = (row.flags & CMD_CALL_DECL) != 0;
            // A negative number fixes no count, so such rows are not compared; "re, im, out"
            // counts 3 and fits a row with 3.
            if (doc.args && !declaration && row.number >= 0 && ArgumentCount(doc.args) != row.number)
                gaps.push_back(name + ": " + std::to_string(ArgumentCount(doc.args)) +
                               " arguments written, the row takes " + std::to_string(row.number));
        }
    }
    return gaps;
}

std::string CmdGuideMakePage(const std::string& page)
{
    const size_t at = page.find(kCmdGuideMarker);
    if (at == std::string::npos)
        return "";
    std::string made = page;
    size_t end = at + std::strlen(kCmdGuideMarker);
    // The marker's line end goes too, as the reference ends with a newline of its own.
    if (end < made.size() && made[end] == '\n')
        ++end;
    made.replace(at, end - at, CmdGuideReference());
    return made;
}
