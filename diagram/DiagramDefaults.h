// Services around new diagrams that several windows share: new diagrams
// from the user's defaults ("Diag2D", "Diag3D"), a data set shown as curves
// of a diagram, and the date or time label format of an axis whose range
// looks like day numbers.
#pragma once

#include <cstdint>
#include <string>

class Axis;
class CurveLayoutX;
class Diagram;
class PageMapping;
class d2DSet;

// The values of an open settings section, as the windows read them for the
// diagram model (which knows no settings store).
class DiagProfile {
public:
    virtual ~DiagProfile() = default;
    // Up to n numbers of a comma-separated list into values; the count read
    // (0 when the value is missing).
    virtual int ReadDoubles(const char* name, double* values, int n) const = 0;
    virtual int32_t ReadInt(const char* name, int32_t def) const = 0;
    // True and the text when the value exists and fits size bytes with its
    // terminating zero.
    virtual bool ReadText(const char* name, std::string& out, int size) const = 0;
};

// The writers of an open settings section.
class DiagProfileWriter {
public:
    virtual ~DiagProfileWriter() = default;
    virtual void WriteDoubles(const char* name, const double* values, int n) = 0;
    virtual void WriteInt(const char* name, int32_t value) = 0;
    virtual void WriteText(const char* name, const std::string& text) = 0;
};

// The section of a diagram type's defaults: "Diag2D" for 2D diagrams,
// "Diag3D" for 3D and contour diagrams.
const char* DiagDefaultsSection(int type);
// The diagram's position, size, angle and axes as the defaults that
// NewDiagramFromProfile reads.
void WriteDiagramDefaults(const Diagram& d, DiagProfileWriter& out);

// The variants of NewDiagramFromProfile.
enum NewDiagramForm { ND_Standard = 0, ND_Simple = 1 };

// A new diagram of the type with the position, size, angle and axes of the
// section ("Diag3D" for 3D diagrams, "Diag2D" otherwise), or the built-in
// defaults without one. The caller owns it.
Diagram* NewDiagramFromProfile(int type, int variant, const DiagProfile* section);

// Shows the set in d: one curve over its arrays when they are an X/Y pair or
// a grid, else one curve per one- or two-dimensional array over index
// values, each with a mesh colour from the palette of the page d is shown on
// (null: none). Returns the number of curves made; the caller fits the axes.
int AddDataSetToDiagram(Diagram* d, d2DSet& set, const CurveLayoutX* layout, const char* title,
                        const PageMapping* page);

// Gives the axis the date or time label format that fits the span of its
// limits when they look like day numbers around today (from ten years back
// to a year ahead); else automatic labels. True when a format was set.
bool ChooseDateTimeFormat(Axis* axis);
