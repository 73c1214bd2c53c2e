#pragma once
// The online side of the window's wiring: the keyring the launcher keeps
// the password in, the chat overlay fed from the options and the session,
// and the front end's reports of its screens to the server.

#include <memory>

#include "platform/secret_store.h"

namespace orvex::shell {
struct ShellState;
}
namespace orvex::online {
struct OnlineSession;
class OnlineClient;
}  // namespace orvex::online
namespace orvex::render {
struct ChatOverlay;
}
namespace orvex::frontend {
struct FrontEndScreenHooks;
}

namespace orvex::app {

// The desktop keyring where the build has one (libsecret); else a store
// that keeps nothing, so "Save" tells the user the password was not kept.
std::unique_ptr<platform::SecretStore> MakeSecretStore();

// What the overlay draws with, from the launcher's and the options window's
// values and the session's money and game start. `localMinusUtcDays` turns
// the session's universal times into the local ones the overlay's clock
// reads. The lines, the typed line, the focus and the box's place are the
// overlay's own and are left alone.
// Local time less universal time, in days.
double LocalMinusUtcDays();
void FeedChatOverlay(const shell::ShellState& state, const online::OnlineSession& session,
                     double localMinusUtcDays, render::ChatOverlay& chat);

// The front end tells the server each screen it changes to; offline the
// client sends nothing.
void WireScreenReports(frontend::FrontEndScreenHooks& hooks, online::OnlineClient& online);

}  // namespace orvex::app
