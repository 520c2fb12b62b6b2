// The client's window-layer commands (see ClientLayerCommands.h).
#include "app/ClientLayerCommands.h"

#include <string>

#include "app/ClientCommands.h"
#include "app/LayerTexts.h"
#include "app/Quelmo.h"
#include "platform/Commands.h"

namespace {

using Layers = ClientLayerCommands;

} // namespace

// Ties the layer commands to the client, which does the actual work on the layers. Handlers turn
// the command id into an argument or pass it on whole, and the enablers set check marks, item
// texts and availability from the client's current layer. Because ids in a range are turned into
// layer numbers by subtraction, each range must stay contiguous and in layer order.
const CommandRow<ClientLayerCommands> ClientLayerCommands::kRows[] = {
    Commands<Layers>(CM_LAYERSELECT_FIRST, CM_LAYERSELECT_LAST, &Layers::CmSelectLayer, &Layers::CeLayerItem),
    Commands<Layers>(CM_LAYERMOVE_FIRST, CM_LAYERMOVE_LAST, &Layers::CmMoveToLayer, &Layers::CeLayerItem),
    Command<Layers>(CM_LAYERCLEARCURRENT, &Layers::CmClearLayer),
    Commands<Layers>(CM_LAYERCLEAR_FIRST, CM_LAYERCLEAR_LAST, &Layers::CmClearLayer, &Layers::CeLayerItem),
    Command<Layers>(CM_LAYERCLEARALL, &Layers::CmClearLayer),
    Command<Layers>(CM_LAYERDUPLICATE, &Layers::CmDuplicateOrReduce),
    Command<Layers>(CM_LAYERPICKWINDOWS, &Layers::CmPickLayerWindows, &Layers::CeInLayer),
    Command<Layers>(CM_LAYERDROPWINDOWS, &Layers::CmPickLayerWindows, &Layers::CeInLayer),
    Command<Layers>(CM_LAYERCOPYWINDOW, &Layers::CmDuplicateToLayer),
    Command<Layers>(CM_LAYERRENAME, &Layers::CmRenameLayer, &Layers::CeInLayer),
};

const CommandTable<ClientLayerCommands> ClientLayerCommands::kTable{ClientLayerCommands::kRows};

void ClientLayerCommands::CmSelectLayer(int id, int, QObject*)
{
    // The first id of the range stands for layer 0, so CM_LAYERSELECT_FIRST + 3 selects layer 3.
    client_.SelectLayer(id - CM_LAYERSELECT_FIRST);
}

void ClientLayerCommands::CmMoveToLayer(int id, int, QObject*)
{
    client_.MoveToLayer(id);
}

void ClientLayerCommands::CmClearLayer(int id, int, QObject*)
{
    // Three rows lead here, for the current layer, a numbered one and all of them; the id tells
    // the client which is meant.
    client_.ClearLayer(id);
}

void ClientLayerCommands::CmDuplicateToLayer(int, int, QObject*)
{
    client_.DuplicateToLayer();
}

void ClientLayerCommands::CmDuplicateOrReduce(int, int, QObject*)
{
    client_.DuplicateOrReduceLayer();
}

void ClientLayerCommands::CmPickLayerWindows(int id, int, QObject*)
{
    // Serves two commands: true for picking windows, false for dropping them.
    client_.PickLayerWindows(id == CM_LAYERPICKWINDOWS);
}

void ClientLayerCommands::CmRenameLayer(int, int, QObject*)
{
    client_.RenameLayer();
}

void ClientLayerCommands::CeLayerItem(CommandEnabler& ce)
{
    // Stays 0 for ids that name no numbered layer, which skips the text below.
    int k = 0;
    if (ce.id >= CM_LAYERSELECT_FIRST && ce.id <= CM_LAYERSELECT_LAST) {
        k = ce.id - CM_LAYERSELECT_FIRST;
        ce.SetCheck(k == client_.CurrentLayer());
    } else if (ce.id > CM_LAYERMOVE_FIRST && ce.id <= CM_LAYERMOVE_LAST) {
        k = ce.id - CM_LAYERMOVE_FIRST;
    } else if (ce.id >= CM_LAYERCLEAR_FIRST && ce.id <= CM_LAYERCLEAR_LAST) {
        // This range starts at layer 1 and not at 0, hence the added 1: its first id gives k = 1.
        k = ce.id - CM_LAYERCLEAR_FIRST + 1;
    }
    // Layer 0 keeps its menu text; only its check mark is updated above.
    if (k >= 1 && k <= 9) {
        std::string text;
        if (LayerItemText(ce.text, k, client_.LayerName(k), text))
            ce.SetText(text);
    }
}

void ClientLayerCommands::CeInLayer(CommandEnabler& ce)
{
    // Layer 0 disables picking, dropping and renaming.
    ce.Enable(client_.CurrentLayer() != 0);
}
