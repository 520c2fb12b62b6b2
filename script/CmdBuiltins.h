// Binding of the core built-in families to the rows of the symbol table, and
// the handlers one family hands to another. Each family lives in a file of
// its own and binds its rows by name.
#pragma once

#include <cstdint>

#include "script/CmdSymbolTable.h"

// Binds handler to the operator, keyword or built-in row of that name;
// false when there is no such row.
bool CmdBindHandler(const char* name, CmdHandler handler);

void CmdInstallOperators();
void CmdInstallControl();
void CmdInstallPixelLoops();
void CmdInstallMath();
void CmdInstallIndexing();
void CmdInstallShapes();
void CmdInstallSlices();
void CmdInstallStrings();
void CmdInstallColors();
void CmdInstallReductions();
void CmdInstallArrayBuilding();
void CmdInstallValueClasses();
void CmdInstallSorting();
void CmdInstallInterpolation();
void CmdInstallFourier();
void CmdInstallPolynomials();
void CmdInstallFilters();
void CmdInstallMapping();
void CmdInstallDataSets();

// EVAL (running a text nested in the running session).
void CmdEvalBuiltin(CmdValue& result, int32_t row, CmdValue* args, int32_t count);
// MAG(a, b): sqrt(a² + b²) element by element.
void CmdMagnitude(CmdValue& result, int32_t row, CmdValue* args, int32_t count);
// The ** operator and POW.
void CmdPowerOp(CmdValue& result, int32_t row, CmdValue* args, int32_t count);
