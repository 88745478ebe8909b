// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/arrival_clock.h"
#include "protocol/reply_target.h"

#include <string>

namespace kuvar {

// What the link hands to a recording: every reply once it was handled, every frame written, the
// port's closing, and a device's loss and return. Called on the UI thread; the calls must not
// wait and must not throw.
class IRecordSink {
public:
    virtual ~IRecordSink() = default;
    virtual void Reply(const protocol::ReplyRecord& reply) noexcept = 0;
    virtual void Sent(const protocol::ArrivalTime& at, const std::string& frame) noexcept = 0;
    // The port was closed on purpose (not when its device went away).
    virtual void PortClosed() noexcept = 0;
    // The device went away at `at` and its port is closed. DeviceBack follows when it is open
    // again (the reconnect, or the operator's press), DeviceGivenUp when nothing will reopen it
    // (the reconnect is off, or the operator's press failed).
    virtual void DeviceLost(const protocol::ArrivalTime& at, const std::string& port) noexcept = 0;
    virtual void DeviceBack(const protocol::ArrivalTime& at, const std::string& port) noexcept = 0;
    virtual void DeviceGivenUp() noexcept = 0;
};

} // namespace kuvar
