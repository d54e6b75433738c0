#pragma once

#include <chrono>
#include <string>

namespace ravo::gadget {

// The runner's control channel: a Unix stream socket; per connection one command line in,
// one reply line out ("ok ..." or "error ...").

// Listens on `path` (an old socket file there is replaced). -1 with a reason.
int ListenForControl(const std::string& path, std::string* error);

// Reads one command line from an accepted connection, waiting at most `limit`.
bool ReadControlLine(int connection, std::chrono::milliseconds limit, std::string* line);

// Sends `command` to the runner listening on `socketPath` and waits at most `limit` for the
// reply. True when the runner answered "ok"; `reply` gets the rest of the answer (or the
// runner's error, or why it could not be reached).
bool SendGadgetCommand(const std::string& socketPath, const std::string& command,
                       std::string* reply,
                       std::chrono::milliseconds limit = std::chrono::seconds(90));

// The runner's socket named by RAVO_GADGET_SOCKET, or the default one.
std::string GadgetSocketFromEnvironment();

}  // namespace ravo::gadget
