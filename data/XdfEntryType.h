// Entry types of the xdf container's directory. The numbers are stored in
// files; 0 marks a free entry, 26 a continuation block of the directory.
#pragma once

#include <cstdint>

enum XdfEntryType : uint16_t {
    XdfFree = 0,
    XdfString = 1,            // string with u16 length
    XdfInt16 = 2,
    XdfUInt16 = 3,
    XdfInt32 = 4,
    XdfUInt32 = 5,
    XdfInt64 = 6,
    XdfUInt64 = 7,
    XdfFloat = 8,
    XdfDouble = 9,
    XdfExtended = 10,
    XdfComplex = 11,
    XdfXtdComplex = 12,
    XdfArray = 13,
    XdfDataSet = 14,
    XdfDiagram = 15,
    XdfAxis = 16,
    XdfGaussPeak = 17,
    XdfGaussSet = 18,
    XdfOpticsEval = 19,
    XdfCurve = 20,
    XdfPlot = 21,
    XdfCurveFit = 22,
    XdfOpticsRef = 23,
    XdfContour = 24,
    XdfDataLabel = 25,
    XdfContinuation = 26,
    XdfCurveTemplate = 27,
    XdfOlePlotInfo = 28,
    XdfStoreSet = 29,
    XdfProject = 30,
    XdfStrings = 31,          // string or chain of strings with u32 length
    XdfRtf = 32,
    XdfView = 33,
    XdfOpticsEvalExt = 34,
    XdfCmdVariable = 35,
    XdfMathFunction = 36,
    XdfFileNameList = 37,
    XdfImageFileList = 38,
    XdfColorSettings = 39,
    XdfImageSession = 40,
    XdfUserButton = 41,
    XdfLayerNames = 42,
    XdfTypeCount = 43,
};
