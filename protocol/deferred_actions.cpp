// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/deferred_actions.h"

#include "protocol/commands.h"

#include <string>

namespace kuvar::protocol {

namespace {

// The buffers are emptied after the delay, so the end test sees only frames that arrive after it.
// RxMode is set before the port check, so a closed port still leaves the stream mode set.
SendOutcome RunStart(LinkState& state, ITransactionHost& host, Page page, std::int32_t streamMode) {
    host.Delay(200);
    state.LastFrame.clear();
    state.RxBuffer.clear();
    state.RxMode = streamMode;
    if (!RequirePortOpen(host))
        return SendOutcome::PortClosed;
    RetriedSend start;
    // The ID is read from the page each time the command is built, so a change between sends goes
    // into the next frame.
    start.command = [&host, page] { return CommandText(host.ModuleId(page), "START"); };
    start.waitMs = 500;
    start.maxSends = 6;
    // Any LastFrame holding a blank ends the retries, a stream frame as well as a reply.
    start.endTest = LastFrameHas(" ");
    return RunRetriedSend(state, host, start);
}

// Unlike RunStart there is no opening delay. In LogOnly mode every reply becomes LastFrame without
// being shown, so a reply holding STOP can end the retries.
SendOutcome RunStop(LinkState& state, ITransactionHost& host, Page page) {
    // RxBuffer is kept: the rest of a frame in flight still completes.
    state.LastFrame.clear();
    state.RxMode = RxModes::LogOnly;
    if (!RequirePortOpen(host))
        return SendOutcome::PortClosed;
    RetriedSend stop;
    stop.command = [&host, page] { return CommandText(host.ModuleId(page), "STOP"); };
    stop.waitMs = 500;
    stop.maxSends = 21;
    stop.endTest = LastFrameHas("STOP");
    stop.leaveWhenSilent = true;
    return RunRetriedSend(state, host, stop);
}

} // namespace

void NameSequence(LinkState& state, Sequence sequence) {
    static const char* const kActions[] = {"AC_START", "AC_STOP", "GY_START", "GY_STOP"};
    // Indexes by the enum's value, so kActions must list the names in the order of Sequence.
    state.PendingAction = kActions[static_cast<int>(sequence)];
    state.StreamPaused = sequence == Sequence::AcStop || sequence == Sequence::GyStop;
}

void Timer1Timer(LinkState& state, ITransactionHost& host) {
    // StopTimer1 comes first because the sequence's waits run the event loop. An unknown name runs
    // nothing, and the sequence's outcome is dropped.
    host.StopTimer1();
    // A copy: a sequence may be asked for again while this one waits.
    const std::string action = state.PendingAction;
    if (action == "AC_START")
        RunAcStart(state, host);
    else if (action == "AC_STOP")
        RunAcStop(state, host);
    else if (action == "GY_START")
        RunGyStart(state, host);
    else if (action == "GY_STOP")
        RunGyStop(state, host);
}

SendOutcome RunAcStart(LinkState& state, ITransactionHost& host) {
    return RunStart(state, host, Page::Ac, RxModes::AcStream);
}

SendOutcome RunAcStop(LinkState& state, ITransactionHost& host) {
    return RunStop(state, host, Page::Ac);
}

SendOutcome RunGyStart(LinkState& state, ITransactionHost& host) {
    return RunStart(state, host, Page::Gy, RxModes::GyStream);
}

SendOutcome RunGyStop(LinkState& state, ITransactionHost& host) {
    return RunStop(state, host, Page::Gy);
}

void StopStreamFirst(LinkState& state, ITransactionHost& host, Page page) {
    NameSequence(state, page == Page::Ac ? Sequence::AcStop : Sequence::GyStop);
    host.StartTimer1();
    // Clearing after the delay drops what the stop sequence left, so the command that follows
    // starts from empty buffers.
    host.Delay(20);
    state.LastFrame.clear();
    state.RxBuffer.clear();
}

} // namespace kuvar::protocol
