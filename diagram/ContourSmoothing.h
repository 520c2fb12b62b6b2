// Smoothing of traced contour lines: an interpolating parametric cubic
// spline over the chord length (periodic when the line closes on itself),
// or a B-spline of a given degree (closed lines extended cyclically so the
// spline closes), sampled by a density in points per unit length.
#pragma once

#include <vector>

struct ContourLine;

// Interpolation 0 keeps the points, 1 is the cubic spline, n >= 2 the
// B-spline of degree n (at most the point count - 1). A line closes when
// its first and last points coincide. Lines of two points stay straight.
void SmoothContourLine(ContourLine& line, int interpolation, double density);

// The interpolating cubic spline through the nodes (x, y), parameterised
// by the chord length; natural ends, or periodic when closed (the last node
// repeating the first). Each chord of length L gets about L x density
// steps, at most kMaxStepsPerChord; the nodes are among the points.
void ParametricCubicSpline(const std::vector<double>& x, const std::vector<double>& y, bool closed, double density,
                           std::vector<double>& outX, std::vector<double>& outY);

// The uniform B-spline of degree p (at most kMaxContourDegree) with the
// nodes as control points: clamped to the end nodes when open, periodic
// when closed. The points stay in the convex hull of the nodes.
void ContourBSpline(const std::vector<double>& x, const std::vector<double>& y, bool closed, int degree,
                    double density, std::vector<double>& outX, std::vector<double>& outY);

// A chord never gets more steps than this, whatever the density.
constexpr int kMaxStepsPerChord = 256;
// Degrees above this (settings read from files) are drawn at this degree:
// each point costs the square of the degree.
constexpr int kMaxContourDegree = 25;
