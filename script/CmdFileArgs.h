// Argument helpers shared by the file, dialog and pipe built-ins: optional
// arguments beyond the given count, file names with their default
// extension, pipe names, and texts the host reads into a variable.
#pragma once

#include <cstdint>
#include <string>

class CmdValue;

// args[i], or an omitted cell when i is beyond count.
CmdValue& CmdArgAt(CmdValue* args, int32_t count, int32_t i);
// The argument exists and is not omitted.
bool CmdArgGiven(CmdValue* args, int32_t count, int32_t i);
// The text of argument i (empty when omitted) with the extension (without
// the dot, null for none) appended as AddDefaultExtension does.
std::string CmdFileNameArg(CmdValue* args, int32_t count, int32_t i, const char* extension);
// Two backslashes, a server name, a backslash and "pipe\" in any case.
bool IsPipeName(const std::string& name);
// A text the host reads (CmdHost::ReadText) by the sub-code, the name and
// the address of the two integers; it goes into the variable unless the
// host failed (negative status). Returns the host's status.
int32_t CmdReadTextInto(CmdValue& variable, int32_t subCode, const std::string& name, int32_t* pair);
// FILENAME: the parts of a path by the bits 1 extension (without the dot),
// 2 base name, 4 directory (with its trailing separator).
std::string CmdPathParts(const std::string& path, int32_t parts);
