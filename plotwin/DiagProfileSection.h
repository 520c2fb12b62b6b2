// The settings sections of new diagrams ("Diag2D", "Diag3D") as the diagram
// model reads them: the profile's typed readers behind DiagProfile.
#pragma once

#include <memory>

#include "diagram/DiagramDefaults.h"

class ProfileSection;
class QWidget;

class DiagProfileSection : public DiagProfile {
public:
    explicit DiagProfileSection(const ProfileSection& section) : section_(section) {}
    int ReadDoubles(const char* name, double* values, int n) const override;
    int32_t ReadInt(const char* name, int32_t def) const override;
    bool ReadText(const char* name, std::string& out, int size) const override;

private:
    const ProfileSection& section_;
};

// The section of new diagrams of the type: "Diag3D" for 3D diagrams and
// contour plots, "Diag2D" for 2D ones.
const char* DiagramSectionName(int type);
// Opens a section through the frame of the window (the program's own
// settings without a frame); null when it cannot be opened.
std::unique_ptr<ProfileSection> OpenDiagramSection(QWidget* window, const char* name);
