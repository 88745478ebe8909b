// SPDX-License-Identifier: GPL-3.0-or-later
#include "modules/ac_commands.h"

#include "modules/ac_page.h"
#include "modules/measurement_parse.h"
#include "modules/page_events.h"
#include "protocol/messages.h"

namespace kuvar::modules {

namespace RxModes = protocol::RxModes;

const TModuleProfile kAcModule{
    protocol::Page::Ac,
    RxModes::AcIdQuery,
    RxModes::AcVersion,
    RxModes::AcStream,
    {{true, "ID"}, {false, "SCALE"}},
    "AC",
    protocol::kNotKuvarAc,
    0,
};

void TAcPage::Connect(protocol::LinkState& state, protocol::ITransactionHost& host) {
    // The configuration commands: what each sends, how long it waits and how often it tries,
    // and where its value is remembered for a No. Their replies are only logged.
    TAcPrevious& r = prev_;
    ConnectCommands(
        kAcModule, state, host,
        {
            {btACBaudrate, cbACBaudrate, protocol::BaudrateQuestion, nullptr, 1000, 6, " ",
             &r.PrevAcBaud},
            {btACScale, cbACScale, protocol::ScaleQuestion, "SCALE", 500, 6, " ", &r.PrevAcScale},
            {btACINT, edACINT, protocol::IntervalQuestion, "INTERVAL", 500, 6, "INT",
             &r.PrevAcInterval, 100},
            {btACMode, cbACMode, protocol::ModeQuestion, "MODE", 500, 6, " ", &r.PrevAcMode},
        },
        &r.PrevAcNewId);
    OnMouseDown(edACNewID, [this] { prev_.PrevAcNewId = IntOrDefault(TextOf(edACNewID), 0); });
}

} // namespace kuvar::modules
