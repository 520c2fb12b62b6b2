// Copies of an array's elements as plain doubles, for numerics that work on
// std::vector: converted through the array engine's own copy, so every
// element type gives the values the engine gives.
#pragma once

#include <vector>

class Arry;

// The elements of the first dimension (GetSize1D of them).
std::vector<double> ArryDoubles1D(const Arry& a);

// All elements, in storage order of the converted copy.
std::vector<double> ArryDoubles(const Arry& a);

// The array becomes a one-dimensional array of doubles holding v.
void AssignDoubles(Arry& a, const std::vector<double>& v);
