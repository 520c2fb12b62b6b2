// The users' guide to the command language as the built-in rows give it:
// each family's built-ins with their arguments, answers and examples
// (CmdRowDoc), and the guide's page (docs/commands.md) with that reference in
// place of its marker. The build writes the page (build/docs/commands.md), so
// a built-in added with its row is in the guide with no other file changed.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "script/CmdSymbolTable.h"

// The line of docs/commands.md that the reference replaces.
inline constexpr char kCmdGuideMarker[] = "<!-- the reference of the built-ins is made here from their rows -->";

// The heading of family f of CmdBuiltinFamilies(); empty past the known ones.
std::string CmdGuideFamilyTitle(size_t family);

// A built-in's call as the guide writes it: "EXP(x)", "w.GETCMNT()" for a
// built-in called only with a point, "VAR a, b" for a declaration.
std::string CmdGuideCall(const CmdRowSpec& row);

// The reference of every built-in family, in table order (Markdown).
std::string CmdGuideReference();

// The rows the guide cannot show as they stand, one line each ("EXP: no
// example"): a field left empty, an example that does not use its built-in,
// arguments that do not match the row's parameter count, a family without a
// heading. Empty when the guide is whole.
std::vector<std::string> CmdGuideGaps(std::span<const CmdRowList> families = CmdBuiltinFamilies());

// The page with the reference in place of the marker line; empty when the
// page has no marker.
std::string CmdGuideMakePage(const std::string& page);
