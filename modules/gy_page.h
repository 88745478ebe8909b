// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modules/instruments.h"
#include "modules/module_page.h"

#include "charts/up_down.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace kuvar::modules {

// The controls of the page, as Build() lays them out: the page's own, reached from outside only
// by the tests (TestSeam).
struct TGyControls {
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
};

// The KUVAR-GY page: its controls, laid out by Build(), and its commands, connected by Connect().
class TGyPage : public TModulePage, private TGyControls {
public:
    void Build(QWidget* tabSheet);
    // Connects every command button of the page (Start and Stop included) to its commands over
    // the link's state and host, which must outlive the page's controls.
    void Connect(protocol::LinkState& state, protocol::ITransactionHost& host);

    // The ID reply fills edGYID and cbGYMode; mode 0 or 1 also checks its unit's radio button and
    // names the unit in the three value labels.
    void ShowIdentity(const std::string& id, const std::string& mode,
                      const std::string& scale) override;

    // The angle display the settings file keeps: rbGYDegrees checked, else rbGYDegSpeed.
    bool AngleDisplay() const { return rbGYDegrees->isChecked(); }
    void SetAngleDisplay(bool degrees);
    // Every control, for tests that drive the page as the operator would.
    const TGyControls& TestSeam() const { return *this; }

private:
    // The page's measurement view shows the frames in its displays, indicator and chart.
    friend class TGyView;

    // "Yaw Reset": the module's yaw set to 0, and the indicator levelled.
    void YawReset(TModuleCommands& commands);
    // Degrees or degrees per second checked as mode 0 or 1 says; any other mode changes nothing.
    void ShowModeChoice(const QString& mode);
};

} // namespace kuvar::modules
