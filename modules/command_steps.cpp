// SPDX-License-Identifier: GPL-3.0-or-later
#include "modules/command_steps.h"

#include "modules/control_text.h"
#include "modules/measurement_parse.h"
#include "modules/page_events.h"
#include "modules/wire_text.h"
#include "protocol/commands.h"
#include "protocol/messages.h"
#include "protocol/text_fields.h"

#include <QComboBox>
#include <QPushButton>

#include <utility>

namespace kuvar::modules {

using protocol::RxModes::LogOnly;

// Reads the control's text through ControlText and converts it with ToWire, so every command built
// from a control carries the line's encoding rather than a QString.
std::string TextOf(const QWidget* control) {
    return ToWire(ControlText(control));
}

// The reverse of TextOf: wire text goes through FromWire before it reaches the control.
void SetTextOf(QWidget* control, const std::string& text) {
    SetControlText(control, FromWire(text));
}

// Packs the arguments into a RetriedSend for RunRetriedSend. The command is a callable rather than
// a string, so its text is built again for every frame, and Id() is read at each send.
protocol::SendOutcome SendRetried(protocol::LinkState& state, protocol::ITransactionHost& host,
                                  std::function<std::string()> command, int waitMs,
                                  protocol::EndTest endTest, int tries) {
    protocol::RetriedSend send;
    send.command = std::move(command);
    send.maxSends = tries;
    send.waitMs = waitMs;
    send.endTest = std::move(endTest);
    return protocol::RunRetriedSend(state, host, send);
}

void TModuleCommands::IdFind() {
    if (!host_.Ask(protocol::kIdFindQuestion))
        return;
    // The buffers and the list of answered IDs are reset before the port test, so they start empty
    // even when the port turns out to be closed.
    state_.LastFrame.clear();
    state_.RxBuffer.clear();
    state_.IdsAnswered.clear();
    state_.RxMode = profile_.idQueryMode;
    // A snapshot of the reply counter: if it has not moved when the queries end, no module
    // answered at all during this run.
    const std::uint64_t repliesBefore = state_.RepliesHeard;
    if (!protocol::RequirePortOpen(host_))
        return;
    // The replies fill the page; a later query goes to the ID an earlier one found.
    bool first = true;
    // With kGyModule there is one query, to every module and without a word, so CommandText("0")
    // is sent up to 6 times, 500 ms apart, until LastFrame holds a space.
    for (const TModuleProfile::TIdQuery& query : profile_.idQueries) {
        // From the second query on, LastFrame and RxBuffer are cleared so that LastFrameHas(" ")
        // judges only the reply to this query.
        if (!first) {
            state_.LastFrame.clear();
            state_.RxBuffer.clear();
        }
        first = false;
        SendRetried(
            state_, host_,
            [this, query] {
                // Id() is read when each frame is built, so an ID that an earlier reply wrote into
                // the ID box is where a later query goes.
                const std::string to = query.toEveryModule ? std::string("0") : Id();
                return query.word ? protocol::CommandText(to, query.word)
                                  : protocol::CommandText(to);
            },
            500, protocol::LastFrameHas(" "));
    }
    // The version box is emptied first, so the product check below sees only what this run's
    // Version? reply puts there.
    SetControlText(controls_.version, QString());
    Version();
    // Version() sends once and does not wait, so the 500 ms pause gives its reply time to arrive
    // before the report and the check.
    host_.Delay(500);
    protocol::ReportIdsAnswered(state_, host_);
    // When no reply at all came there is no product to judge: "No answer" stays in panel 0 and
    // the box names the port and rate to check instead.
    if (state_.RepliesHeard == repliesBefore) {
        host_.ShowMessage(protocol::NoModuleAnsweredMessage(host_.PortText(), host_.RateText()));
        return;
    }
    // With kGyModule, any version text that lacks "GY" shows the notProduct message.
    if (!protocol::Contains(TextOf(controls_.version), profile_.product))
        host_.ShowMessage(profile_.notProduct);
}

void TModuleCommands::Version() {
    // The stream is stopped before RxMode switches to versionMode. The reply is handled by
    // whatever that mode routes it to, not awaited here.
    protocol::StopStreamFirst(state_, host_, profile_.page);
    state_.RxMode = profile_.versionMode;
    if (!protocol::RequirePortOpen(host_))
        return;
    protocol::SendOnce(state_, host_, protocol::CommandText(Id(), "VER"));
}

void TModuleCommands::IdChange(const std::int32_t* rememberedNewId) {
    protocol::StopStreamFirst(state_, host_, profile_.page);
    // The question names the current ID and the typed new one. On No, a remembered new ID is
    // written back into the box; the GY page passes null, so its box stays as typed.
    if (!host_.Ask(protocol::IdChangeQuestion(Id(), TextOf(controls_.newId)))) {
        if (rememberedNewId)
            SetTextOf(controls_.newId, std::to_string(*rememberedNewId));
        return;
    }
    state_.RxMode = LogOnly;
    if (!protocol::RequirePortOpen(host_))
        return;
    protocol::SendOnce(state_, host_, protocol::CommandText(Id(), "ID", TextOf(controls_.newId)));
    // No reply is awaited: from now on the module answers to the new ID.
    SetControlText(controls_.id, ControlText(controls_.newId));
    protocol::SendSave(state_, host_, Id());
}

// The order is fixed: stream stopped, RxMode LogOnly, question, port test. onNo runs only on a No,
// not when the port is closed.
bool TModuleCommands::StoppedAskedAndOpen(const protocol::TMessage& question,
                                          const std::function<void()>& onNo) {
    protocol::StopStreamFirst(state_, host_, profile_.page);
    state_.RxMode = LogOnly;
    if (!host_.Ask(question)) {
        if (onNo)
            onNo();
        return false;
    }
    return protocol::RequirePortOpen(host_);
}

void TModuleCommands::Restore() {
    if (StoppedAskedAndOpen(protocol::kRestoreQuestion))
        protocol::SendOnce(state_, host_, protocol::CommandText(Id(), "RESTORE"));
}

void TModuleCommands::SaveSetting() {
    // No question and no stream stop here. SaveAcked is cleared so that SaveAckedTest is only
    // satisfied by an acknowledgement that arrives after this send.
    host_.Delay(200);
    state_.LastFrame.clear();
    state_.RxBuffer.clear();
    state_.RxMode = profile_.streamMode;
    state_.SaveAcked = false;
    if (!protocol::RequirePortOpen(host_))
        return;
    SendRetried(
        state_, host_, [this] { return protocol::CommandText(Id(), "SAVE"); }, 500,
        protocol::SaveAckedTest());
}

void TModuleCommands::Start() {
    // Any page other than Ac gets the GY sequences.
    protocol::NameSequence(state_, profile_.page == protocol::Page::Ac
                                       ? protocol::Sequence::AcStart
                                       : protocol::Sequence::GyStart);
    // kGyModule sets 10 ms here; a profile with 0 arms Timer1 at once.
    if (profile_.startDelayMs)
        host_.Delay(profile_.startDelayMs);
    host_.StartTimer1();
}

void TModuleCommands::Stop() {
    protocol::NameSequence(state_, profile_.page == protocol::Page::Ac
                                       ? protocol::Sequence::AcStop
                                       : protocol::Sequence::GyStop);
    host_.StartTimer1();
}

void TModuleCommands::Configure(const TConfigCommand& command) {
    // A null word means the rate command. RequireModuleRate runs before the question, so a rate
    // the module has no command for stops the command before anything is asked or sent.
    if (!command.word)
        protocol::RequireModuleRate(TextOf(command.value));
    // Captures the row by reference; the row lives in the page's configCommands_, which outlives
    // the connection.
    const auto putBack = [&command] {
        if (command.remembered)
            SetTextOf(command.value, std::to_string(*command.remembered));
    };
    if (!StoppedAskedAndOpen(command.question(TextOf(command.value)), putBack))
        return;
    auto text = [this, &command] {
        return command.word ? protocol::CommandText(Id(), command.word, TextOf(command.value))
                            : protocol::SpeedCommandText(Id(), TextOf(command.value));
    };
    // The GY interval row has tries 1, so it is sent once with no wait. Its empty endPart is never
    // tested.
    if (command.tries == 1)
        protocol::SendOnce(state_, host_, text());
    else
        SendRetried(state_, host_, text, command.waitMs, protocol::LastFrameHas(command.endPart),
                    command.tries);
    // The outcome of the sends is ignored, so afterSends runs whether or not an answer came.
    if (command.afterSends)
        command.afterSends();
    protocol::SendSave(state_, host_, Id());
}

void TModuleCommands::Connect(const TConfigCommand& command, QWidget* context) {
    // The click handler and the rememberer capture the row by reference, which is why the row must
    // outlive its controls.
    OnClick(command.button, context, [this, &command] { Configure(command); });
    if (!command.remembered)
        return;
    auto remember = [&command] {
        *command.remembered = IntOrDefault(TextOf(command.value), command.rememberedDefault);
    };
    // The value is remembered when the list drops down or the control is clicked, that is, before
    // the operator changes it. A No can then put that value back.
    if (auto* list = qobject_cast<QComboBox*>(command.value))
        OnDropDown(list, remember);
    else
        OnMouseDown(command.value, remember);
}

} // namespace kuvar::modules
