// The smooth surface of the background or illumination correction over a
// whole image: the fit coordinates (square pixels, x from -1 to +1), the
// least-squares polynomial of the fit samples of each plane with rejected
// samples skipped, and the surface values of a coefficient array.
#pragma once

#include <cstdint>
#include <vector>

class Arry;
struct ChannelSelection;

// x becomes w points from -1 to +1, y h points from -h/w to +h/w.
void SetFitAxes(Arry& x, Arry& y, uint32_t w, uint32_t h);

// The axis of a section (start s, count c) extended linearly to the whole
// extent n: the ends move to a0 - s/k and a0 + (n - s - 1)/k with
// k = (c - 1)/(a1 - a0), and the axis gets n points.
void ExtendFitAxis(Arry& axis, uint32_t start, uint32_t count, uint32_t n);

// Fits an order-k polynomial (terms of Poly2DBasis) to every analysed plane
// of z (packed pixels over the axes x and y), or once to their combination:
// coefficient array 0 in the combined modes, else the plane's array; arrays
// of planes without a fit are left empty. Samples above limit L (or below
// the weight limit W) are skipped. Null, or the failure text (every sample
// rejected, too few to carry the order).
const char* FitGlobalPolynomial(const Arry& x, const Arry& y, const Arry& z, int order, Arry coeffs[3],
                                const ChannelSelection& sel, uint16_t limit, uint16_t weightLimit);

// out becomes (length of x) x (length of y) doubles when it has other
// extents: the fill value for an empty coefficient array, else the radial
// polynomial or the two-dimensional one on the axes.
void EvalPolySurface(const Arry& x, const Arry& y, Arry& out, const Arry& coeffs, double fill, bool radial);

// The same values as one column after the other (v[i x ny + j] at x[i],
// y[j]), the columns spread over the cores.
void EvalSurfaceColumns(const Arry& x, const Arry& y, const Arry& coeffs, double fill, bool radial,
                        std::vector<double>& v);
