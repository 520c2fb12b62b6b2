// The status hints of the image window's commands: the text the status bar
// shows while an item of its menus (or a tool button of its command) is
// highlighted; null for a command without a hint.
#pragma once

const char* ImageCommandHint(int id);
