// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modules/command_steps.h"
#include "modules/instruments.h"
#include "protocol/module_replies.h"

#include "charts/up_down.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <memory>
#include <vector>

namespace kuvar::modules {

// The KUVAR-GY page: its controls, laid out by Build(), and its commands, connected by Connect().
class TGyPage : public protocol::IModuleReplies {
public:
    QWidget* sheet = nullptr; // TabSheet4
    QLineEdit* edGYID = nullptr;
    QPushButton* btGYIDfind = nullptr;
    QLineEdit* edGYNewID = nullptr;
    QPushButton* btGYNewID = nullptr;
    QComboBox* cbGYScale = nullptr;
    QPushButton* Button7 = nullptr;
    QLineEdit* edGYINT = nullptr;
    charts::TUpDown* udGYINT = nullptr; // UpDown7
    QPushButton* btGYINT = nullptr;
    QComboBox* cbGYBaudrate = nullptr;
    QPushButton* btGYBaudrate = nullptr;
    QComboBox* cbGYMode = nullptr;
    QPushButton* btGYMode = nullptr;
    QPushButton* btGYVersion = nullptr;
    QLineEdit* edGYVersion = nullptr;
    TAbColBitBtn* AbColBitBtn4 = nullptr;
    TAbColBitBtn* btGYRESET = nullptr;
    QRadioButton* rbGYDegrees = nullptr;
    QRadioButton* rbGYDegSpeed = nullptr;
    QLabel* lbGYRoll = nullptr;
    QLabel* lbGYPitch = nullptr;
    QLabel* lbGYYaw = nullptr;
    TiAnalogDisplay* ssGYRoll = nullptr;
    TiAnalogDisplay* ssGYPitch = nullptr;
    TiAnalogDisplay* ssGYYaw = nullptr;
    TAbColBitBtn* btGYSTART = nullptr;
    TAbColBitBtn* btGYStop = nullptr;
    TAbColBitBtn* btGYSAVE = nullptr;
    TAbColBitBtn* btGYAngleReset = nullptr;
    TAbVCInd* abGYCircle = nullptr;
    charts::TStripChart* Chart2 = nullptr;
    QCheckBox* cbChart2LeftAuto = nullptr;

    void Build(QWidget* tabSheet);
    // Connects every command button of the page (Start and Stop included) to its commands over
    // the link's state and host, which must outlive the page's controls.
    void Connect(protocol::LinkState& state, protocol::ITransactionHost& host);
    // What the page's Start button does, for a driver without an operator.
    void StartStream() { commands_->Start(); }

    // The answers to the page's queries. The ID reply fills edGYID and cbGYMode; mode 0 or 1 also
    // checks its unit's radio button and names the unit in the three value labels.
    void ShowIdentity(const std::string& id, const std::string& mode,
                      const std::string& scale) override;
    void ShowInterval(const std::string& interval) override;
    void ShowScale(const std::string& scale) override;
    void ShowVersion(const std::string& version) override;

private:
    // "Yaw Reset": the module's yaw set to 0, and the indicator levelled.
    void YawReset();
    // Degrees or degrees per second checked as mode 0 or 1 says; any other mode changes nothing.
    void ShowModeChoice(const QString& mode);

    std::vector<TConfigCommand> configCommands_;
    std::unique_ptr<TModuleCommands> commands_;
};

} // namespace kuvar::modules
