// SPDX-License-Identifier: GPL-3.0-or-later
#include "modules/gy_commands.h"

#include "modules/control_text.h"
#include "modules/gy_page.h"
#include "protocol/commands.h"
#include "protocol/messages.h"

namespace kuvar::modules {

namespace RxModes = protocol::RxModes;

const TModuleProfile kGyModule{
    protocol::Page::Gy,    RxModes::GyIdQuery,
    RxModes::GyVersion,    RxModes::GyStream,
    {{true, nullptr}},     "GY",
    protocol::kNotKuvarGy, 10,
};

void TGyPage::Connect(protocol::LinkState& state, protocol::ITransactionHost& host) {
    // The configuration commands: what each sends, how long it waits and how often it tries.
    // Their replies are only logged; the interval is sent once, without waiting.
    TModuleCommands& c = ConnectCommands(
        kGyModule, state, host,
        {
            {btGYBaudrate, cbGYBaudrate, protocol::BaudrateQuestion, nullptr, 1000, 6, " "},
            {Button7, cbGYScale, protocol::ScaleQuestion, "SCALE", 1000, 6, " "},
            {btGYINT, edGYINT, protocol::IntervalQuestion, "INTERVAL", 0, 1, ""},
            // The unit radios follow the box, not the reply; the unit labels only the ID reply.
            {btGYMode, cbGYMode, protocol::ModeQuestion, "MODE", 500, 6, "[", nullptr, 0,
             [this] { ShowModeChoice(ControlText(cbGYMode)); }},
        },
        nullptr);
    OnClick(btGYAngleReset, sheet, [this, &c] { YawReset(c); });
}

void TGyPage::ShowModeChoice(const QString& mode) {
    if (mode != QLatin1String("0") && mode != QLatin1String("1"))
        return;
    rbGYDegrees->setChecked(mode == QLatin1String("0"));
    rbGYDegSpeed->setChecked(mode == QLatin1String("1"));
}

void TGyPage::YawReset(TModuleCommands& c) {
    if (!c.StoppedAskedAndOpen(protocol::kYawResetQuestion))
        return;
    SendRetried(
        c.State(), c.Host(), [&c] { return protocol::CommandText(c.Id(), "INIT"); }, 500,
        protocol::LastFrameHas(" "));
    // Levelled whether or not the module answered; the displays and the chart keep their values.
    abGYCircle->SetRoll(0);
    abGYCircle->SetPitch(0);
    abGYCircle->SetCourse(0);
}

} // namespace kuvar::modules
