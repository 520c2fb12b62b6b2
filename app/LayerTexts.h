// The texts and orders of the window layers that need no window: the layer
// items of the menu bar, a layer's name in a menu item, and the Z-order tags
// the client keeps per window when it leaves a layer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "shell/ClientVisit.h"

// Nine layer names, at most 31 bytes each; empty until named.
using LayerNames = std::array<std::string, 9>;
constexpr size_t kLayerNameMax = 31;

// The top-level layer items of the menu bar as (command, text): layers 1-9
// that are current or hold windows (usedMask: bit k - 1), then the item of
// layer 0 when any was listed. An empty name of a listed layer becomes "&k".
std::vector<std::pair<int, std::string>> LayerMenuItems(uint32_t usedMask, int current, LayerNames& names);

// The text of a menu item of layer k with the layer's name; false when the
// item keeps its text (name empty, "k" or "&k", or an item text that does
// not begin with a digit or "&").
bool LayerItemText(const std::string& itemText, int k, const std::string& name, std::string& out);

// 0 when every name is empty, its digit alone or "&" and its digit; else the
// size a project gives the names (2336).
int32_t LayerNamesCustomised(const LayerNames& names);

// Gives windows without a tag (0) the tags 1, 2, ... in list order after
// raising the others by their count, then closes gaps when the largest tag
// exceeds the number of windows. Nothing changes when no tag is 0.
void NormaliseLayerTags(std::vector<LayerTag>& tags);

// The Z order (handles top first) of the windows in the layer (inLayer says
// which tag entries belong to it) given back as tags: the i-th of them from
// the top takes the i-th smallest of their former tags.
void ReorderLayerTags(const std::vector<const void*>& zTopFirst, std::vector<LayerTag>& tags,
                      const std::vector<bool>& inLayer);
