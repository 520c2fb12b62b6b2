// The choice of a data field (X, Y or Z) of a data set, and whether to
// reference it instead of copying it.
#pragma once

#include <cstdint>

class QWidget;

// Ids of dialog 1322.
enum : int {
    IDC_FIELD_REFERENCE = 1323,
    IDC_FIELD_GROUP = 1324,
    IDC_FIELD_X = 1325,  // 1326 Y, 1327 Z
    IDC_FIELD_OK = 1328,
};

// mask bits 0-2: the allowed fields; bit 8: offer the reference box. Returns
// the field (0 X, 1 Y, 2 Z) plus 256 when it is to be referenced, or -1. One
// allowed field and no other bit: that field without asking.
int ChooseDataField(QWidget* window, uint32_t mask, int preferred);
// The field preselected for the mask: the preferred one, or the next allowed
// one after it (wrapping to X); -1 when none is allowed.
int PreselectedField(uint32_t mask, int preferred);
