// The cursors of the program's own drags, drawn in code: an arrow carrying
// a sheet of data numbered by the target's answer (1 to 6, resources 17000
// to 17005), and the arrow over an insertion bar (resource 1268).
#pragma once

class QCursor;

const QCursor& SetDragCursor(int answer);
const QCursor& InsertBarCursor();
