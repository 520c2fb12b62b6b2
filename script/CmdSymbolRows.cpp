// Static content of the command language's symbol table that belongs to no
// family: the physical constants, and the order in which the built-in
// families stand in the table. Operators, keywords and built-ins are defined
// by their families, each row beside its handler.
#include "script/CmdSymbolTable.h"

#include "script/CmdBuiltins.h"

namespace {

// "fCs" and "Kcd" keep their mixed-case names: program text is upper-cased
// before lookup, so they are never found.
const CmdConstantSpec kConstants[] = {
    {"PI", 3.141592653589793},
    {"E", 2.718281828459045},
    {"G", 6.6743e-11},
    {"EPS0", 8.85418781762e-12},
    {"MUE0", 1.2566370614359173e-06},
    {"C", 299792458},
    {"H", 6.62607015e-34},
    {"K", 1.380649e-23},
    {"fCs", 9192631770},
    {"Kcd", 683},
    {"RK", 25812.80745},
    {"NA", 6.02214076e23},
    {"R", 8.314462618},
    {"VM", 0.02241396954},
    {"NL", 2.686780111e+25},
    {"Q", 1.602176634e-19},
    {"ME", 9.1093837015e-31},
    {"MP", 1.67262192369e-27},
    {"MN", 1.67492749804e-27},
    {"AMU", 1.6605390666e-27},
};

}  // namespace

std::span<const CmdConstantSpec> CmdConstantRows()
{
    return kConstants;
}

std::span<const CmdRowList> CmdBuiltinFamilies()
{
    static const CmdRowList families[] = {
        CmdControlRows(),       CmdPixelLoopRows(),     CmdProgramRows(),     CmdMathRows(),
        CmdReductionRows(),     CmdColorRows(),         CmdInterpolationRows(), CmdFourierRows(),
        CmdPolynomialRows(),    CmdOutputRows(),        CmdAssignmentRows(),  CmdSliceRows(),
        CmdArrayBuildingRows(), CmdIndexingRows(),      CmdShapeRows(),       CmdValueClassRows(),
        CmdSortingRows(),       CmdFilterRows(),        CmdMappingRows(),     CmdWindowRows(),
        CmdDataSetRows(),       CmdFileOpRows(),        CmdPlotRows(),        CmdFitRows(),
        CmdImageRows(),         CmdUserDialogRows(),    CmdRunRows(),         CmdStringRows(),
        CmdScanRows(),          CmdFileNameRows(),      CmdClipboardRows(),   CmdDateTimeRows(),
    };
    return families;
}
