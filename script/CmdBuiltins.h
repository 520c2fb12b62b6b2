// Binding of the core built-in families to the rows of the symbol table, and
// the handlers one family hands to another. Each family lives in a file of
// its own and binds its rows by name.
#pragma once

#include <cstdint>
#include <string>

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
void CmdInstallAssignment();
void CmdInstallProgram();
void CmdInstallOutput();
void CmdInstallScan();
// Files, dialogs, file names, date and time; CmdInstallFileFamilies binds all four.
void CmdInstallFileOps();
void CmdInstallUserDialogs();
void CmdInstallFileNames();
void CmdInstallDateTime();
void CmdInstallFileFamilies();
// Image windows and stars; the clipboard.
void CmdInstallImages();
void CmdInstallClipboard();
// Plot windows: making, selecting, adding to and styling plots.
void CmdInstallPlots();
// Fit windows: data, weights, model, parameters and fits.
void CmdInstallFits();
// Windows and objects: finding, testing, titles, texts, places, colours.
void CmdInstallWindows();

// EVAL (running a text nested in the running session).
void CmdEvalBuiltin(CmdValue& result, int32_t row, CmdValue* args, int32_t count);
// MAG(a, b): sqrt(a² + b²) element by element.
void CmdMagnitude(CmdValue& result, int32_t row, CmdValue* args, int32_t count);
// The ** operator and POW.
void CmdPowerOp(CmdValue& result, int32_t row, CmdValue* args, int32_t count);
// The '=' operator (also SET on a target that is no handle variable).
void CmdAssignOp(CmdValue& result, int32_t row, CmdValue* args, int32_t count);
// A handle target takes the source handle (keeping its own variable-row
// field), or the window whose id the source's number is; a target loaded from
// a handle variable writes the handle into that variable too. Returns the
// variable's value cell, or the target when it has no variable.
CmdValue& CmdSetHandle(CmdValue& target, const CmdValue& source);
// The display precision (PREC): 0 "%lg", p > 0 p significant digits, p < 0
// -p decimals; the printf format it makes, and a number in that format.
int32_t CmdDisplayPrecision();
std::string CmdDisplayFormat();
std::string CmdDisplayNumber(double x);
