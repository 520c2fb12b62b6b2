// What the client asks of a data view's view beyond its diagram: the sets it
// shows and its title. The data view implements it; the client's window
// requests and its search for a view of flagged sets reach the view through
// it.
#pragma once

#include <cstdint>
#include <string>

class DataViewPort {
public:
    virtual ~DataViewPort() = default;
    // The listed sets shown (code 1010), hidden (1011) or shown alone (1012).
    virtual void SetShownSets(const int32_t* list, int32_t count, int32_t code) = 0;
    // The title field: the own title, else the text the view was made with.
    virtual std::string Title() const = 0;
    // An empty text returns the view to its automatic title.
    virtual void SetTitle(const std::string& text) = 0;
    // True when the view shows exactly the sets whose flags have the bits.
    virtual bool ShowsFlaggedSets(uint32_t bits) const = 0;
};
