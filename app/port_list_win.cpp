// SPDX-License-Identifier: GPL-3.0-or-later
// The port list on Windows: the ports the registry lists, described by SetupAPI where it knows
// them; a port is probed by opening it.
#include "app/port_list.h"
#include "app/win_com_ports.h"

#include "base/platform_files.h"

#include <QCollator>
#include <QRegularExpression>

#include <map>

#include <windows.h>
#include <devguid.h>
#include <setupapi.h>

namespace kuvar {

namespace {

// The size passed is one wide character short of the buffer, so the zeroed last slot ends the text
// even when the stored string has no terminator. Any failure, a value too long for the buffer or a
// type other than REG_SZ gives an empty text.
QString RegistryString(HKEY key, const wchar_t* value) {
    wchar_t buffer[256] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    DWORD type = 0;
    if (::RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return QString::fromWCharArray(buffer).trimmed();
}

// The same reserved last slot ends the text. Any failure, a property too long for the buffer
// included, gives an empty text; the property's type is not checked.
QString DeviceProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
    wchar_t buffer[512] = {};
    if (!::SetupDiGetDeviceRegistryPropertyW(set, &device, property, nullptr,
                                             reinterpret_cast<BYTE*>(buffer),
                                             sizeof buffer - sizeof(wchar_t), nullptr))
        return {};
    return QString::fromWCharArray(buffer).trimmed();
}

// What SetupAPI knows of the present ports, by COM name.
std::map<QString, TPortInfo> DescribedPorts() {
    std::map<QString, TPortInfo> found;
    // DIGCF_PRESENT limits the set to devices present now. If the set cannot be had, the map stays
    // empty and Ports lists the registry's names without any description.
    HDEVINFO set = ::SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return found;
    // An instance id such as "USB\VID_1234&PID_5678\XYZ1" gives vendor 0x1234, product 0x5678 and
    // serial "XYZ1". An id whose last part holds '&', or one that is not USB at all, leaves these
    // three unset.
    static const QRegularExpression kUsb(
        QStringLiteral("^USB\\\\VID_([0-9A-F]{4})&PID_([0-9A-F]{4})\\\\([^\\\\&]+)$"),
        QRegularExpression::CaseInsensitiveOption);
    SP_DEVINFO_DATA device{};
    // cbSize must be set before the first enumeration call, or SetupAPI refuses the structure.
    device.cbSize = sizeof device;
    // The loop ends at the first index for which SetupDiEnumDeviceInfo fails, that is, past the
    // last device.
    for (DWORD i = 0; ::SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        HKEY key = ::SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        // The key is needed only for the port's name and is closed at once.
        const QString name = RegistryString(key, L"PortName");
        ::RegCloseKey(key);
        if (name.isEmpty())
            continue;
        TPortInfo info;
        info.path = name;
        info.description = DeviceProperty(set, device, SPDRP_FRIENDLYNAME);
        // The friendly name is preferred; the device description is used only when it is empty.
        if (info.description.isEmpty())
            info.description = DeviceProperty(set, device, SPDRP_DEVICEDESC);
        info.manufacturer = DeviceProperty(set, device, SPDRP_MFG);
        wchar_t instance[512] = {};
        // 511 leaves the last of the 512 zeroed characters as the terminator.
        if (::SetupDiGetDeviceInstanceIdW(set, &device, instance, 511, nullptr)) {
            const auto m = kUsb.match(QString::fromWCharArray(instance));
            if (m.hasMatch()) {
                info.vendorId = static_cast<quint16>(m.captured(1).toUShort(nullptr, 16));
                info.productId = static_cast<quint16>(m.captured(2).toUShort(nullptr, 16));
                info.serialNumber = m.captured(3);
            }
        }
        // The key is upper-cased so that Ports finds "com3" under "COM3"; a later device with the
        // same name replaces the earlier one.
        found[name.toUpper()] = info;
    }
    ::SetupDiDestroyDeviceInfoList(set);
    return found;
}

class TSystemPortInfo final : public IPortInfoSource {
public:
    std::vector<TPortInfo> Ports() override {
        // The registry decides which ports are listed and in what order; SetupAPI only adds
        // details. A port it does not know gets an empty TPortInfo, and the path is always the
        // registry's spelling.
        const std::map<QString, TPortInfo> described = DescribedPorts();
        std::vector<TPortInfo> ports;
        for (const QString& name : RegistryComPorts()) {
            const auto it = described.find(name.toUpper());
            TPortInfo info = it != described.end() ? it->second : TPortInfo{};
            info.path = name;
            ports.push_back(info);
        }
        return ports;
    }
    // Windows lists its ports in the registry, not in a folder.
    QStringList DeviceFolders() override { return {}; }
};

} // namespace

// Collects the text of every REG_SZ value under SERIALCOMM; if the key cannot be opened, the list
// is empty. Of names that differ only in case, the first one read is kept.
QStringList RegistryComPorts() {
    QStringList names;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ,
                        &key) != ERROR_SUCCESS)
        return names;
    for (DWORD i = 0;; ++i) {
        wchar_t value[256] = {};
        // valueLength counts characters and dataSize counts bytes; each leaves one zeroed
        // character as the terminator.
        DWORD valueLength = 255;
        wchar_t data[256] = {};
        DWORD dataSize = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LONG r = ::RegEnumValueW(key, i, value, &valueLength, nullptr, &type,
                                       reinterpret_cast<BYTE*>(data), &dataSize);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        // A value that cannot be read, one too long for the buffers for instance, is skipped, and
        // the enumeration goes on to the next index.
        if (r != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const QString name = QString::fromWCharArray(data).trimmed();
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    ::RegCloseKey(key);
    // COM2 before COM10, as Windows shows them.
    QCollator numeric;
    numeric.setNumericMode(true);
    // COM10, COM2 and COM1 come out as COM1, COM2, COM10.
    std::sort(names.begin(), names.end(), numeric);
    return names;
}

// Strips every leading "\\.\" prefix: "\\.\COM12" gives "COM12", and text without the prefix is
// returned unchanged.
QString ComNameOf(const QString& portOrPath) {
    QString name = portOrPath;
    const QString ns = QStringLiteral("\\\\.\\");
    while (name.startsWith(ns))
        name.remove(0, ns.size());
    return name;
}

// Any non-empty text that is no COM name is opened as typed, with no folder put in front of it.
TPortTarget PortTargetOf(const QString& portText) {
    TPortTarget target;
    if (!IsDevicePath(portText)) {
        target.comNumber = true;
        target.portNum = PortNumFromText(portText);
    } else if (portText.isEmpty()) {
        throw ENotAPort("No port given");
    } else {
        // A device path such as \\.\CNCA0 opens as typed.
        target.path = portText;
    }
    return target;
}

void CheckPortPath(const QString& path) {
    // A file or a folder is never a port; a name the system does not know is left to the
    // component, whose message says so.
    const TPathState state = PathState(path);
    // A path in the "\\.\" namespace is never checked here.
    if (!path.startsWith(QStringLiteral("\\\\.\\")) &&
        (state.kind == TPathState::Regular || state.kind == TPathState::Other))
        throw ENotAPort(QStringLiteral("'%1' names no serial port").arg(path).toStdString());
}

ProbeResult ProbeComPort(const QString& name) {
    // Always opens through the "\\.\" namespace, which ports from COM10 up need, with the name in
    // the local 8-bit encoding.
    const QByteArray path = (QStringLiteral("\\\\.\\") + ComNameOf(name)).toLocal8Bit();
    // Share mode 0 asks for exclusive access. Every failure, whatever its cause, gives Unusable,
    // so this probe never gives NoPermission and ListComPorts never sets permissionDenied on
    // Windows.
    HANDLE h = ::CreateFileA(path.constData(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return ProbeResult::Unusable; // access denied: another program holds it
    ::CloseHandle(h);
    return ProbeResult::Usable;
}

std::shared_ptr<IPortInfoSource> SystemPortInfo() {
    return std::make_shared<TSystemPortInfo>();
}

// The simulators serve pseudo-terminals on Linux; a Windows test maps one to a COM port, which
// the registry lists like any other.
QStringList SimulatorFolders() {
    return {};
}

std::vector<std::pair<QString, QString>> SimulatorLinks(const QString&) {
    return {};
}

} // namespace kuvar
