// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/port_list.h"

namespace kuvar {

using kuvar::serial::TVaBaudrate;

namespace {

// Throws EConvertError instead of returning a default, so PortNumFromText and BaudrateCode fail
// loudly on text such as "COMx" or "fast" rather than going on with a zero.
int ToInt(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // An integer text may carry blanks around it, nothing else.
    if (!ok) {
        throw EConvertError(
            QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    }
    return value;
}

// The test is case-insensitive and looks only at the start: "com3", "Com3" and "COMFOO" all count
// as COM names, whatever follows the three letters.
bool IsComText(const QString& portText) {
    return portText.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive);
}

} // namespace

// Every text that is not a COM name counts as a device path, the empty text included; PortTargetOf
// tests for empty text only after this.
bool IsDevicePath(const QString& portText) {
    return !IsComText(portText);
}

// Reads at most the two characters after "COM": "COM7" gives 7, "COM12" gives 12 and "COM123" also
// gives 12, while "COM" alone leaves an empty text, and ToInt throws.
int PortNumFromText(const QString& portText) {
    return ToInt(portText.mid(3, 2));
}

// Only an exact rate from the table is accepted: "9600" and " 9600 " give br9600, "9601" gives
// nullopt, and a text that is no integer throws from ToInt instead of giving nullopt.
std::optional<TVaBaudrate> BaudrateCode(const QString& rateText) {
    static constexpr struct {
        int rate;
        TVaBaudrate code;
    } kRates[] = {
        {110, kuvar::serial::br110},       {300, kuvar::serial::br300},
        {600, kuvar::serial::br600},       {1200, kuvar::serial::br1200},
        {2400, kuvar::serial::br2400},     {4800, kuvar::serial::br4800},
        {9600, kuvar::serial::br9600},     {14400, kuvar::serial::br14400},
        {19200, kuvar::serial::br19200},   {38400, kuvar::serial::br38400},
        {56000, kuvar::serial::br56000},   {57600, kuvar::serial::br57600},
        {115200, kuvar::serial::br115200}, {128000, kuvar::serial::br128000},
        {256000, kuvar::serial::br256000},
    };
    const int rate = ToInt(rateText);
    for (const auto& entry : kRates) {
        if (entry.rate == rate) {
            return entry.code;
        }
    }
    return std::nullopt;
}

// Only Usable counts, so a port refused for lack of permission is reported as not usable, the same
// as one that is busy.
bool ComPortUsable(const QString& name) {
    return ProbeComPort(name) == ProbeResult::Usable;
}

// With path "/dev/ttyUSB0", description "Bridge", manufacturer "Maker" and serial "0001" this
// gives "/dev/ttyUSB0 — Bridge (Maker 0001)". Without the description it gives "/dev/ttyUSB0 —
// Maker 0001", and with none of the three it gives the path alone.
QString PortLabel(const TPortInfo& info) {
    QStringList maker;
    if (!info.manufacturer.isEmpty())
        maker << info.manufacturer;
    if (!info.serialNumber.isEmpty())
        maker << info.serialNumber;
    QString label = info.path;
    if (!info.description.isEmpty()) {
        label += QStringLiteral(" — ") + info.description;
        if (!maker.isEmpty())
            label += QStringLiteral(" (") + maker.join(QLatin1Char(' ')) + QLatin1Char(')');
    } else if (!maker.isEmpty()) {
        label += QStringLiteral(" — ") + maker.join(QLatin1Char(' '));
    }
    return label;
}

// Keeps the source's order and drops any later entry whose path was already seen (a case-sensitive
// match); each call builds and asks a fresh system source.
QStringList AvailablePortNames() {
    QStringList names;
    for (const TPortInfo& info : SystemPortInfo()->Ports()) {
        if (!names.contains(info.path))
            names << info.path;
    }
    return names;
}

// With probe false, every name is kept and none is opened. Otherwise only Usable ports are kept,
// and the first NoPermission name is stored only when permissionDenied is non-null and still
// empty, so a text the caller set beforehand is never overwritten.
QStringList ListComPorts(bool probe, QString* permissionDenied) {
    QStringList kept;
    for (const QString& name : AvailablePortNames()) {
        if (!probe) {
            kept << name;
            continue;
        }
        // Each probe opens the port once.
        const ProbeResult result = ProbeComPort(name);
        if (result == ProbeResult::Usable) {
            kept << name;
        } else if (result == ProbeResult::NoPermission && permissionDenied &&
                   permissionDenied->isEmpty()) {
            *permissionDenied = name;
        }
    }
    return kept;
}

} // namespace kuvar
