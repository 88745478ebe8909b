// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modules/ac_commands.h"
#include "modules/command_steps.h"
#include "modules/instruments.h"
#include "protocol/module_replies.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <vector>

namespace kuvar::modules {

// The KUVAR-AC page: its controls, laid out by Build(), and its commands, connected by Connect().
class TAcPage : public protocol::IModuleReplies {
public:
    QWidget* sheet = nullptr; // TabSheet3
    QPushButton* btACIDFind = nullptr;
    QLineEdit* eID = nullptr;
    QPushButton* btIDchange = nullptr;
    QLineEdit* edACNewID = nullptr;
    QComboBox* cbACBaudrate = nullptr;
    QPushButton* btACBaudrate = nullptr;
    QComboBox* cbACScale = nullptr;
    QPushButton* btACScale = nullptr;
    QLineEdit* edACINT = nullptr;
    QPushButton* btACINT = nullptr;
    QComboBox* cbACMode = nullptr;
    QPushButton* btACMode = nullptr;
    QPushButton* btACVersion = nullptr;
    QLineEdit* edACVersion = nullptr;
    TAbColBitBtn* AbColBitBtn3 = nullptr;
    TAbColBitBtn* btACRESTORE = nullptr;
    TAbColBitBtn* btACStart = nullptr;
    TAbColBitBtn* btACStop = nullptr;
    TAbColBitBtn* btACSAVE = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    // Opens the spectrum view; in free space right of the chart export button.
    QPushButton* btACSpectrum = nullptr;
    QCheckBox* cbChart1LeftAuto = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    TiAnalogDisplay* ssACX = nullptr;
    TiAnalogDisplay* ssACY = nullptr;
    TiAnalogDisplay* ssACZ = nullptr;
    charts::TStripChart* Chart1 = nullptr;

    void Build(QWidget* tabSheet);
    // Connects every command button (Start and Stop included) and the rememberers of the page to
    // its commands over the link's state and host, which must outlive the page's controls.
    void Connect(protocol::LinkState& state, protocol::ITransactionHost& host);
    // What the page's Start button does, for a driver without an operator.
    void StartStream() { commands_->Start(); }

    // The answers to the page's queries: the ID reply fills eID, cbACScale and cbACMode.
    void ShowIdentity(const std::string& id, const std::string& mode,
                      const std::string& scale) override;
    void ShowInterval(const std::string& interval) override;
    void ShowScale(const std::string& scale) override;
    void ShowVersion(const std::string& version) override;

private:
    TAcPrevious prev_;
    std::vector<TConfigCommand> configCommands_;
    std::unique_ptr<TModuleCommands> commands_;
};

} // namespace kuvar::modules
