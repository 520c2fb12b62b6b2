// The built-in families of the command language and the handlers one family
// hands to another. Each family lives in a file of its own and defines its
// rows (name, parameter count, call flags, handler) beside its handlers; the
// symbol table takes the families in the order of CmdBuiltinFamilies().
#pragma once

#include <cstdint>
#include <string>

#include "script/CmdSymbolTable.h"

// The rows of each family (script/Cmd<Family>.cpp), in table order.
CmdRowList CmdControlRows();        // IF, ELSIF, WHILE, FOREACH
CmdRowList CmdPixelLoopRows();      // FORRGB16, FORRGBA16, FORRGB, FORRGBA
CmdRowList CmdProgramRows();        // GETVERSION, EXEC, TOOLBUTTON, event links
CmdRowList CmdMathRows();
CmdRowList CmdReductionRows();
CmdRowList CmdColorRows();
CmdRowList CmdInterpolationRows();
CmdRowList CmdFourierRows();
CmdRowList CmdPolynomialRows();
CmdRowList CmdOutputRows();         // PRINT, PREC, ECHO, FORMAT
CmdRowList CmdAssignmentRows();     // ASSIGN, the declarations, GETTYPE, SET
CmdRowList CmdSliceRows();
CmdRowList CmdArrayBuildingRows();
CmdRowList CmdIndexingRows();
CmdRowList CmdShapeRows();
CmdRowList CmdValueClassRows();
CmdRowList CmdSortingRows();
CmdRowList CmdFilterRows();
CmdRowList CmdMappingRows();
CmdRowList CmdWindowRows();         // finding, testing, titles, texts, places, colours
CmdRowList CmdDataSetRows();
CmdRowList CmdFileOpRows();         // opening and saving documents
CmdRowList CmdPlotRows();           // making, selecting, adding to and styling plots
CmdRowList CmdFitRows();            // data, weights, model, parameters and fits
CmdRowList CmdImageRows();          // image windows and stars
CmdRowList CmdUserDialogRows();
CmdRowList CmdRunRows();            // EVAL
CmdRowList CmdStringRows();
CmdRowList CmdScanRows();
CmdRowList CmdFileNameRows();
CmdRowList CmdClipboardRows();
CmdRowList CmdDateTimeRows();

// Handlers of the fixed rows and of operators and keywords whose family is
// another's: column references X<n> (row 2), the unary minus (row 3), the
// comma, '[', '?' and CLS.
void CmdColumnReference(CmdValue& result, int32_t row, CmdValue* args, int32_t count);
void CmdNegateOp(CmdValue& result, int32_t row, CmdValue* args, int32_t count);
void CmdCommaOp(CmdValue& result, int32_t row, CmdValue* args, int32_t count);
void CmdIndexOp(CmdValue& result, int32_t row, CmdValue* args, int32_t count);
void CmdQueryOp(CmdValue& result, int32_t row, CmdValue* args, int32_t count);
void CmdClsKeyword(CmdValue& result, int32_t row, CmdValue* args, int32_t count);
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
