#pragma once

#include <functional>

namespace orindel::qt {

// SIGTERM, SIGHUP, SIGINT and SIGQUIT are how a desktop session that ends, a terminal that
// closes or a user at a shell ask a program to end. Each of them then calls `on_stop` on the
// event loop, at its next turn (a split lets events run between its chunks), instead of ending the
// process where it stands: the window closes as through its close box, saving its settings and,
// during a split, leaving only whole pieces.
void CallOnStopSignals(std::function<void()> on_stop);

}  // namespace orindel::qt
