// Sets the global undo depth for one test and puts back the unset value.
#pragma once

#include "diagram/UndoHistory.h"

namespace undo_fixture {

class DepthScope {
public:
    explicit DepthScope(int depth) { SetUndoDepth(depth); }
    ~DepthScope() { SetUndoDepth(-1); }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
};

}  // namespace undo_fixture
