// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modules/ac_commands.h"
#include "modules/instruments.h"
#include "modules/module_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace kuvar::modules {

// The controls of the page, as Build() lays them out: the page's own, reached from outside only
// by the tests (TestSeam).
struct TAcControls {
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
};

// The KUVAR-AC page: its controls, laid out by Build(), and its commands, connected by Connect().
class TAcPage : public TModulePage, private TAcControls {
public:
    void Build(QWidget* tabSheet);
    // Connects every command button (Start and Stop included) and the rememberers of the page to
    // its commands over the link's state and host, which must outlive the page's controls.
    void Connect(protocol::LinkState& state, protocol::ITransactionHost& host);

    // The ID reply fills eID, cbACScale and cbACMode.
    void ShowIdentity(const std::string& id, const std::string& mode,
                      const std::string& scale) override;

    QPushButton* SpectrumButton() const { return btACSpectrum; }
    // Every control, for tests that drive the page as the operator would.
    const TAcControls& TestSeam() const { return *this; }

private:
    // The page's measurement view shows the frames in its displays and chart.
    friend class TAcView;
    friend class TMeasurementViews;

    TAcPrevious prev_;
};

} // namespace kuvar::modules
