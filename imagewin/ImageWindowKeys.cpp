// The image window's keyboard table (see ImageWindowKeys.h).
#include "imagewin/ImageWindowKeys.h"

#include <iterator>

#include "imagewin/ImageWindowCommands.h"

namespace {

// Maps a key press to a command id through a fixed table. ImageWindowKeyCommand folds the Qt
// modifiers into the bits of Mod, tries the typed characters first and then looks for a row with
// the same key and the same bits.
enum Mod : int { NONE = 0, C = 1, S = 2, A = 4 };

struct KeyRow {
    int key;
    int mods;
    int command;
};

// Modifiers have to match exactly: Ctrl+C has bits 1 and copies the bitmap, Ctrl+Shift+C has bits
// 3 and copies everything. A plain R picks the red channel, while Shift+R finds no row.
const KeyRow kKeys[] = {
    {Qt::Key_F4, C | S, CM_CLOSEALL},
    {Qt::Key_D, A, CM_KEYMENU_FIRST},
    {Qt::Key_F, A, CM_KEYMENU_FIRST + 1},
    {Qt::Key_X, A, CM_KEYMENU_FIRST + 3},
    {Qt::Key_A, A, CM_KEYMENU_FIRST + 4},
    {Qt::Key_K, A, CM_KEYMENU_FIRST + 5},
    {Qt::Key_L, A, CM_KEYMENU_LAST},
    {Qt::Key_R, NONE, CM_CHANNEL_RED},
    {Qt::Key_G, NONE, CM_CHANNEL_GREEN},
    {Qt::Key_B, NONE, CM_CHANNEL_BLUE},
    {Qt::Key_I, NONE, CM_IMAGEINFO},
    {Qt::Key_O, C, CM_SELECTIMAGES},
    {Qt::Key_S, C, CM_SAVEPROCESSING},
    {Qt::Key_C, C, CM_COPYBITMAP},
    {Qt::Key_C, C | S, CM_COPYALL},
    {Qt::Key_D, C, CM_DARKON},
    {Qt::Key_V, C, CM_PASTEALL},
    {Qt::Key_V, C | S, CM_PASTESETTINGS},
    {Qt::Key_V, C | A, CM_PASTESECTION},
    {Qt::Key_A, C, CM_ALIGN},
    {Qt::Key_M, C, CM_ALIGNMANUAL},
    {Qt::Key_I, C, CM_STACK},
    {Qt::Key_E, C, CM_SETTINGSDIALOG},
    {Qt::Key_L, C, CM_LISTDIALOG},
    {Qt::Key_T, C, CM_TRANSFORM},
    {Qt::Key_U, C, CM_SUBTRACTBACKGROUND},
    {Qt::Key_F, C, CM_FOLLOWIMAGE},
    {Qt::Key_Z, C, CM_ZOOMTOWINDOW},
    {Qt::Key_4, NONE, CM_SECTIONSMARK},
    {Qt::Key_1, NONE, CM_SHOWSECTION1},
    {Qt::Key_2, NONE, CM_SHOWSECTION2},
    {Qt::Key_3, NONE, CM_SHOWSECTION3},
    {Qt::Key_0, NONE, CM_REGIONSMARK},
    {Qt::Key_0, A, CM_REGIONSEXTEND},
    {Qt::Key_1, A, CM_SECTION1},
    {Qt::Key_2, A, CM_SECTION2},
    {Qt::Key_3, A, CM_SECTION3},
    // Ctrl with the plus and minus keys of the main block and the keypad.
    {Qt::Key_Plus, C, CM_ZOOMIN},
    {Qt::Key_Equal, C, CM_ZOOMIN},
    {Qt::Key_Minus, C, CM_ZOOMOUT},
    {Qt::Key_Escape, NONE, CM_ZOOMESCAPE},
    {Qt::Key_Up, NONE, 17860},
    {Qt::Key_Down, NONE, 17861},
    {Qt::Key_Left, NONE, 17862},
    {Qt::Key_Right, NONE, 17863},
    {Qt::Key_Up, C, 17864},
    {Qt::Key_Down, C, 17865},
    {Qt::Key_Left, C, 17866},
    {Qt::Key_Right, C, 17867},
    {Qt::Key_Home, NONE, 17868},
    {Qt::Key_End, NONE, 17869},
    {Qt::Key_PageUp, NONE, 17870},
    {Qt::Key_PageDown, NONE, 17871},
    {Qt::Key_Home, C, 17872},
    {Qt::Key_End, C, 17873},
    {Qt::Key_PageUp, C, 17874},
    {Qt::Key_PageDown, C, 17875},
};

} // namespace

int ImageWindowKeyCommand(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // Other modifiers, such as the one Qt sets for keypad keys, are dropped, so Ctrl with the
    // keypad plus still matches its row.
    const int mods = ((modifiers & Qt::ControlModifier) ? C : 0) | ((modifiers & Qt::ShiftModifier) ? S : 0) |
                     ((modifiers & Qt::AltModifier) ? A : 0);
    // The characters, typed with whatever Shift their keyboard asks for.
    if (!(mods & (C | A)) && text.size() == 1) {
        // Shift is ignored for these three because layouts place them differently; with Ctrl or
        // Alt held this step is skipped and the table decides.
        switch (text.at(0).unicode()) {
        case '#': return CM_FITTOFRAME;
        case '+': return CM_ZOOMIN;
        case '-': return CM_ZOOMOUT;
        default: break;
        }
    }
    // The first match wins, so a second row with the same key and modifiers would have no effect.
    for (const KeyRow& row : kKeys)
        if (row.key == key && row.mods == mods)
            return row.command;
    return 0;
}
