// The sections of new diagrams read through the program's settings.
#include "plotwin/DiagProfileSection.h"

#include <QWidget>
#include <vector>

#include "base/Errors.h"
#include "diagram/DiagSettings.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/WindowQueries.h"

// Lets the diagram model read the defaults of new diagrams from a settings section.
// OpenDiagramSection gets the section from the nearest frame above a window and gives it to the
// caller, and DiagProfileSection only refers to it, so the section must outlive the wrapper.
int DiagProfileSection::ReadDoubles(const char* name, double* values, int n) const
{
    return section_.ReadDoubleList(name, values, n);
}

int32_t DiagProfileSection::ReadInt(const char* name, int32_t def) const
{
    return section_.ReadInt(name, def);
}

bool DiagProfileSection::ReadText(const char* name, std::string& out, int size) const
{
    // Without at least one character there is no room for the terminating zero.
    if (size <= 0)
        return false;
    std::vector<char> buffer(static_cast<size_t>(size));
    // On failure out keeps its old value.
    if (!section_.ReadString(name, buffer.data(), size, ""))
        return false;
    out = buffer.data();
    return true;
}

const char* DiagramSectionName(int type)
{
    return type == DT_2D ? "Diag2D" : "Diag3D";
}

std::unique_ptr<ProfileSection> OpenDiagramSection(QWidget* window, const char* name)
{
    try {
        for (QWidget* w = window; w; w = w->parentWidget())
            if (FrameQueries* frame = FrameQueriesOf(w))
                return frame->ProfileSectionFor(name, false);
        return std::make_unique<ProfileSection>(GetProductKey(), name);
    } catch (const AnyError&) {
        return nullptr;
    }
}
