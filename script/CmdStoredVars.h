// The command language's variables in a project: V0 to V9 and every user
// variable as one xdf record of type 35 ("Befehlszeilenvariable"), followed
// by an array or string record for each array and string variable.
#pragma once

#include <cstdint>
#include <string>

class CmdContext;
class xdfile;

// Writes the record under the directory key entry, then the records of its
// arrays and strings; the container's error text, or null. Variables that
// cannot be stored (references, temporaries) are left out and counted, and
// *message tells about them; the record is still written.
const char* CmdSaveVariables(xdfile& file, uint16_t entry, std::string* message);

// Reads record number entry among the type-35 records (-1: the one at the
// container's cursor). All user variables are replaced, V0 to V9 and THIS
// reset first. References to the data sets of context (may be null) and to
// other entries' arrays share those arrays' storage. Returns the container's
// error text (what was read until then stays), or null; *message tells about
// variables or references that could not be restored.
const char* CmdLoadVariables(int32_t entry, xdfile& file, std::string* message, CmdContext* context);
