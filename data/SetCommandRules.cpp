// The enabling rules of the Filter menu's items, one shape test per command.
#include "data/SetCommandRules.h"

#include "data/d2DSet.h"

bool SmoothingEnabled(int mode, uint32_t shape)
{
    if (shape & DSS_Grid)
        return mode != SM_SavitzkyGolay;
    return (shape & DSS_Points) ? (shape & DSS_Z1D) != 0 : (shape & DSS_Y1D) != 0;
}

bool SetCommandEnabled(int command, uint32_t shape)
{
    switch (command) {
    case 7131:
        return SmoothingEnabled(SM_Mean, shape);
    case 7132:
        return SmoothingEnabled(SM_Median, shape);
    case 7133:
        return SmoothingEnabled(SM_SavitzkyGolay, shape);
    case 7134:  // derivative, its inverse, integral
    case 7135:
    case 7136:
    case 7139:  // resampling in X and Y
    case 7140:
    case 7149:  // reverse order
        return (shape & DSS_XYPairs) != 0;
    case 7141:
        return (shape & DSS_XYPairs) && (shape & DSS_Points);
    case 7145:  // sorting by Z
    case 7148:
        return (shape & DSS_Z1D) != 0;
    case 7152:  // grid to list, gaps interpolated
    case 7153:
    case 7155:
        return (shape & DSS_Grid) != 0;
    case 7154:  // list to grid
    case 7156:
        return (shape & DSS_Points) != 0;
    case 7157:
        return (shape & (DSS_XYPairs | DSS_Grid | DSS_Points)) != 0;
    default:
        return true;
    }
}
