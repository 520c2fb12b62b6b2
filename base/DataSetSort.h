// Sorting the arrays of a data set together (X, Y and Z of a coordinate
// list by one of them), the axes of a grid together with its matrix, and
// resampling a data set onto equally spaced values of one of its arrays.
#pragma once

class Arry;

// The sort order of the key (0 X, 1 Y, 2 Z; ascending when set, NaN last)
// applied to every present 1-D array of the key's length; nothing for a key
// above 2 or an empty key.
void SortDataSetBy(Arry& x, Arry& y, Arry& z, int key, bool ascending);
// Sorts one 1-D array.
void SortArray(Arry& array, bool ascending);
// Sorts the key and permutes every line of the matrix along dim (0 or 1) alike.
void SortWithMatrix(Arry& key, Arry& matrix, int dim, bool ascending);
// X with Z along dimension 0, then Y with Z along dimension 1.
void SortGridAxes(Arry& x, Arry& y, Arry& z, bool ascending);
// Permutes every line of the matrix along dim by the index array.
void ReorderMatrix(Arry& matrix, const Arry& index, int dim);

// Replaces the key (0 X, 1 Y, 2 Z) by count equally spaced values from its
// minimum to its maximum and the other present arrays by their linear
// interpolation there (clamped at the ends). Sorts by the key first unless
// sorted is set. Nothing for a key above 2 or an empty key.
void MakeEquidistant(Arry& x, Arry& y, Arry& z, int key, int count, bool sorted);
