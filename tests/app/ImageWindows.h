// The image windows among a client's document windows, in creation order.
#pragma once

#include <vector>

#include "app/Quelmo.h"
#include "imagewin/BitmapFrame.h"
#include "shell/DMDIChild.h"

// A global name: the header is included once per batch of test files.
inline std::vector<BitmapFrame*> ClientImageWindows(Quelmo& client)
{
    std::vector<BitmapFrame*> out;
    for (DMDIChild* child : client.Children())
        if (auto* frame = dynamic_cast<BitmapFrame*>(child))
            out.push_back(frame);
    return out;
}
