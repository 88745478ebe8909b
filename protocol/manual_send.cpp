// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/manual_send.h"

#include "protocol/transactions.h"

namespace kuvar::protocol {

// RxMode becomes LogOnly before the port check, so a closed port still stops replies being read as
// stream frames.
void ManualSend(LinkState& state, ITransactionHost& host, int line) {
    host.Delay(200);
    state.LastFrame.clear();
    state.RxBuffer.clear();
    state.RxMode = RxModes::LogOnly;
    if (!RequirePortOpen(host))
        return;
    SendOnce(state, host, host.ManualLine(line));
}

} // namespace kuvar::protocol
