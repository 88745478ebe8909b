// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modules/command_steps.h"
#include "modules/instruments.h"
#include "protocol/module_replies.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace kuvar::modules {

// The controls of the same role on both module pages.
struct TPageFace {
    QWidget* sheet = nullptr;
    charts::TStripChart* chart = nullptr;
    TStoredControls stored{};
    QLineEdit* version = nullptr;
    QPushButton* idFind = nullptr;
    QPushButton* idChange = nullptr;
    QPushButton* versionButton = nullptr;
    TAbColBitBtn* restore = nullptr;
    TAbColBitBtn* save = nullptr; // "SaveSetting"
    TAbColBitBtn* start = nullptr;
    TAbColBitBtn* stop = nullptr;
    TAbColBitBtn* chartSave = nullptr;
};

// What both module pages share: the commands they have alike, connected to their buttons with
// the page's table of configuration commands; the answers that go to a control of the same role;
// and the face the window and the settings reach.
class TModulePage : public protocol::IModuleReplies {
public:
    // What the page's Start button does, for a driver without an operator.
    void StartStream() { commands_->Start(); }

    // The answers to the page's queries that fill its interval, scale and version boxes.
    void ShowInterval(const std::string& interval) override;
    void ShowScale(const std::string& scale) override;
    void ShowVersion(const std::string& version) override;

    QWidget* Sheet() const { return face_.sheet; }
    charts::TStripChart& Chart() const { return *face_.chart; }
    TAbColBitBtn* ChartSaveButton() const { return face_.chartSave; }
    TAbColBitBtn* StartButton() const { return face_.start; }
    TAbColBitBtn* StopButton() const { return face_.stop; }
    // The ID box as typed: the ID the page's commands go to.
    QString IdText() const;
    // The controls whose texts the settings file keeps.
    const TStoredControls& Stored() const { return face_.stored; }

protected:
    // Called by Build once the controls exist.
    void SetFace(const TPageFace& face) { face_ = face; }
    // Makes the commands over the link's state and host (which must outlive the controls) and
    // connects the shared buttons and the rows of table, each guarded. A No to ID Change puts
    // rememberedNewId back when there is one.
    TModuleCommands& ConnectCommands(const TModuleProfile& profile, protocol::LinkState& state,
                                     protocol::ITransactionHost& host,
                                     std::vector<TConfigCommand> table,
                                     const std::int32_t* rememberedNewId);

private:
    TPageFace face_;
    std::vector<TConfigCommand> configCommands_;
    std::unique_ptr<TModuleCommands> commands_;
};

} // namespace kuvar::modules
