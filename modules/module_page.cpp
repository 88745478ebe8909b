// SPDX-License-Identifier: GPL-3.0-or-later
#include "modules/module_page.h"

#include "modules/control_text.h"

#include <utility>

namespace kuvar::modules {

// Writes the reply into the interval control that the page's face names as stored.
void TModulePage::ShowInterval(const std::string& interval) {
    SetTextOf(face_.stored.interval, interval);
}

void TModulePage::ShowScale(const std::string& scale) {
    SetTextOf(face_.stored.scale, scale);
}

void TModulePage::ShowVersion(const std::string& version) {
    SetTextOf(face_.version, version);
}

QString TModulePage::IdText() const {
    return ControlText(face_.stored.id);
}

// The table is moved into configCommands_ before any row is connected, because the connections
// hold references to its elements and to *commands_. Neither member may be replaced while those
// connections live.
TModuleCommands& TModulePage::ConnectCommands(const TModuleProfile& profile,
                                              protocol::LinkState& state,
                                              protocol::ITransactionHost& host,
                                              std::vector<TConfigCommand> table,
                                              const std::int32_t* rememberedNewId) {
    const TPageFace& f = face_;
    commands_ = std::make_unique<TModuleCommands>(
        profile, TModuleControls{f.stored.id, f.stored.newId, f.version}, state, host);
    configCommands_ = std::move(table);
    TModuleCommands& c = *commands_;
    for (const TConfigCommand& command : configCommands_)
        c.Connect(command, f.sheet);
    // Each handler captures the commands object by reference, so it reaches the current ID box and
    // link state when clicked.
    OnClick(f.idFind, f.sheet, [&c] { c.IdFind(); });
    OnClick(f.idChange, f.sheet, [&c, rememberedNewId] { c.IdChange(rememberedNewId); });
    OnClick(f.versionButton, f.sheet, [&c] { c.Version(); });
    OnClick(f.restore, f.sheet, [&c] { c.Restore(); });
    OnClick(f.start, f.sheet, [&c] { c.Start(); });
    OnClick(f.stop, f.sheet, [&c] { c.Stop(); });
    OnClick(f.save, f.sheet, [&c] { c.SaveSetting(); });
    return c;
}

} // namespace kuvar::modules
