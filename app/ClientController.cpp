// The client's feature controllers and their tables (see ClientController.h).
#include "app/ClientController.h"

#include <memory>

#include "app/ClientBarCommands.h"
#include "app/ClientFileCommands.h"
#include "app/ClientLayerCommands.h"
#include "app/ClientMathCommands.h"
#include "app/ClientRecentItems.h"
#include "app/ClientSetDialogs.h"
#include "app/ClientSetList.h"
#include "app/Quelmo.h"

namespace {

template <class... Controllers>
struct ClientFeatureList {
    // Runs fn on each feature in turn up to the first that answers true.
    template <typename Fn>
    static bool First(Fn fn)
    {
        return (fn.template operator()<Controllers>() || ...);
    }
};

// The features in the order their tables are asked (their ids never meet).
using ClientFeatures = ClientFeatureList<ClientLayerCommands, ClientMathCommands, ClientSetList,
                                         ClientFileCommands, ClientSetDialogs, ClientRecentItems,
                                         ClientBarCommands>;

// A feature that names the port it uses (its Port) is made over the
// client and that side of it.
template <class C>
std::unique_ptr<C> MakeFeature(Quelmo& client)
{
    if constexpr (requires { typename C::Port; })
        return std::make_unique<C>(client, static_cast<typename C::Port&>(client));
    else
        return std::make_unique<C>(client);
}

}  // namespace

ClientController::ClientController(Quelmo& client) : client_(client), window_(client), sets_(client.Sets()) {}

void ClientController::ReportCommandFailure(int, std::exception_ptr error)
{
    ShowCommandFailure(&client_, error);
}

bool HandleFeatureCommand(Quelmo& client, int id, int code, QObject* sender)
{
    return ClientFeatures::First([&]<class C>() {
        // Held on the heap: the compiler cannot follow a member call of the
        // table through a reference-only object on the stack.
        const auto controller = MakeFeature<C>(client);
        return C::kTable.Handle(*controller, id, code, sender);
    });
}

bool EnableFeatureCommand(Quelmo& client, CommandEnabler& ce)
{
    return ClientFeatures::First([&]<class C>() {
        const auto controller = MakeFeature<C>(client);
        return C::kTable.Enable(*controller, ce);
    });
}

bool FeatureHandlesCommand(int id)
{
    return ClientFeatures::First([&]<class C>() { return C::kTable.Handles(id); });
}

void AppendFeatureRanges(std::vector<CommandRange>& ranges)
{
    ClientFeatures::First([&]<class C>() {
        for (const CommandRange& r : C::kTable.Ranges())
            ranges.push_back(r);
        return false;
    });
}
