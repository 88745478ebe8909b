// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/user_settings.h"

#include "base/code_page.h"
#include "base/platform_files.h"
#include "base/safe_file.h"

#include <QFile>

#include <algorithm>

namespace kuvar {

// FieldInfo indexes this table by the enum's value, so the rows must stay in enum order. Each
// field is a length byte at offset and capacity bytes after it, and the next field starts right
// behind: PortNo fills 0..6 and Baudrate's length byte is at 7. GyMode ends at 695, which leaves
// 696 for the angle flag, and GyDataQuantity ends at 709 + 1 + 5 = 715, the record size.
const std::array<UserSetFieldInfo, 23> kUserSetFields = {{
    {UserSetField::PortNo, 0, 6, "COM1"},
    {UserSetField::Baudrate, 7, 7, "115200"},
    {UserSetField::AcId, 15, 4, "1"},
    {UserSetField::AcNewId, 20, 4, "1"},
    {UserSetField::AcBaudrate, 25, 7, "115200"},
    {UserSetField::AcScale, 33, 1, "1"},
    {UserSetField::AcInterval, 35, 4, "100"},
    {UserSetField::AcMode, 40, 4, "0"},
    {UserSetField::Chart1LeftMax, 45, 5, "2000"},
    {UserSetField::Chart1LeftMin, 51, 5, "-1000"},
    {UserSetField::AcDataQuantity, 57, 5, "300"},
    {UserSetField::Send1, 63, 200, ""},
    {UserSetField::Send2, 264, 200, ""},
    {UserSetField::Send3, 465, 200, ""},
    {UserSetField::GyId, 666, 4, "1"},
    {UserSetField::GyNewId, 671, 4, "1"},
    {UserSetField::GyBaudrate, 676, 7, "115200"},
    {UserSetField::GyScale, 684, 1, "1"},
    {UserSetField::GyInterval, 686, 4, "100"},
    {UserSetField::GyMode, 691, 4, "0"},
    {UserSetField::Chart2LeftMax, 697, 5, "2000"},
    {UserSetField::Chart2LeftMin, 703, 5, "-1000"},
    {UserSetField::GyDataQuantity, 709, 5, "300"},
}};

namespace {

// These four bytes open the long port-name block. Deserialize and IsSettingsFileLayout look for
// them only at offset 715.
constexpr char kLongNameTag[4] = {'K', 'L', 'P', 'N'};
// This matches PortNo's capacity in the table. A stored port text of exactly this many bytes is
// the sign that a longer name may be kept in the block.
constexpr int kPortCapacity = 6;

// Length of the longest prefix of `bytes` of at most `limit` bytes that ends on a character
// boundary of code page 949 (a lead byte 0x81-0xFE starts a two-byte character).
int CharacterBoundary(const QByteArray& bytes, int limit) {
    // Steps over whole characters, and a lead byte that is the data's last byte counts as one
    // byte. With limit 3, the bytes 41 B0 A1 give 3, but 41 42 B0 A1 give 2, because the character
    // at 2 would end at 4.
    int i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        const int width = (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) ? 2 : 1;
        if (i + width > limit) {
            break;
        }
        i += width;
    }
    return i;
}

// The check byte of the long name; empty input gives 0.
uint8_t XorOf(const QByteArray& bytes) {
    uint8_t sum = 0;
    for (char c : bytes) {
        sum ^= static_cast<uint8_t>(c);
    }
    return sum;
}

} // namespace

const UserSetFieldInfo& FieldInfo(UserSetField field) {
    return kUserSetFields[static_cast<size_t>(field)];
}

QByteArray EncodeFieldText(const QString& text, int capacity) {
    const QByteArray bytes = ToCodePage949(text);
    // The cap of 255 is what the length byte can count, and the cut never splits a two-byte
    // character.
    return bytes.left(CharacterBoundary(bytes, std::min(255, capacity)));
}

QString TUserSetRecord::Text(UserSetField field) const {
    const UserSetFieldInfo& info = FieldInfo(field);
    // A damaged length byte is read within the field.
    const int length = std::min<int>(bytes_[info.offset], info.capacity);
    // The field's bytes beyond length are ignored.
    const QByteArray stored(reinterpret_cast<const char*>(&bytes_[info.offset + 1]), length);
    // A full 6-byte field that starts the kept long name still holds what SetText cut, so the
    // whole name is returned. If the field's bytes were changed through Bytes(), the prefix no
    // longer matches and the 6 bytes stand.
    if (field == UserSetField::PortNo && length == kPortCapacity &&
        longPortName_.startsWith(stored)) {
        return FromCodePage949(longPortName_);
    }
    return FromCodePage949(stored);
}

void TUserSetRecord::SetText(UserSetField field, const QString& text) {
    const UserSetFieldInfo& info = FieldInfo(field);
    const QByteArray stored = EncodeFieldText(text, info.capacity);
    bytes_[info.offset] = static_cast<uint8_t>(stored.size());
    std::copy(stored.begin(), stored.end(), bytes_.begin() + info.offset + 1);
    // "COM12345" (8 bytes) stores "COM123" in the field and keeps all 8 bytes aside, while "COM3"
    // clears the kept name.
    if (field == UserSetField::PortNo) {
        const QByteArray whole = ToCodePage949(text);
        longPortName_ = whole.size() > kPortCapacity ? whole : QByteArray();
    }
}

void TUserSetRecord::SetDefaults() {
    for (const UserSetFieldInfo& info : kUserSetFields) {
        SetText(info.field, QString::fromLatin1(info.defaultText));
    }
    // The angle flag has no row in the table, so it is set apart.
    SetAngleDisplay(true);
}

// With no long name, the output is exactly the 715-byte plain layout.
QByteArray TUserSetRecord::Serialize() const {
    QByteArray data(reinterpret_cast<const char*>(bytes_.data()), kUserSetSize);
    if (!longPortName_.isEmpty()) {
        // Tag, 2-byte little-endian length, the text, its XOR.
        data.append(kLongNameTag, sizeof kLongNameTag);
        // The length is written low byte first: a 300-byte name gives 0x2C then 0x01.
        data.append(static_cast<char>(longPortName_.size() & 0xFF));
        data.append(static_cast<char>((longPortName_.size() >> 8) & 0xFF));
        data.append(longPortName_);
        data.append(static_cast<char>(XorOf(longPortName_)));
    }
    return data;
}

void TUserSetRecord::Deserialize(const QByteArray& data) {
    if (data.size() < kUserSetSize) {
        throw EInOutError("Read beyond end of file");
    }
    std::copy(data.begin(), data.begin() + kUserSetSize, bytes_.begin());
    // Cleared first, so a reused record drops an earlier name when the new data has no valid
    // block.
    longPortName_.clear();
    const QByteArray block = data.mid(kUserSetSize);
    // A block needs at least 7 bytes: the tag, 2 length bytes and the check byte around an empty
    // name.
    if (block.size() < 7 || !block.startsWith(QByteArray(kLongNameTag, sizeof kLongNameTag))) {
        return;
    }
    const int length =
        static_cast<uint8_t>(block[4]) | (static_cast<int>(static_cast<uint8_t>(block[5])) << 8);
    if (block.size() < 6 + length + 1) {
        return;
    }
    const QByteArray name = block.mid(6, length);
    // A name of 6 bytes or less is never written by SetText, so such a block, or one with a wrong
    // check byte, leaves no long name.
    if (static_cast<uint8_t>(block[6 + length]) == XorOf(name) && name.size() > kPortCapacity) {
        longPortName_ = name;
    }
}

bool TUserSetRecord::IsSettingsFileLayout(const QByteArray& data) {
    if (data.size() == kUserSetSize)
        return true;
    const QByteArray block = data.mid(kUserSetSize);
    if (block.size() < 7 || !block.startsWith(QByteArray(kLongNameTag, sizeof kLongNameTag)))
        return false;
    const int length =
        static_cast<uint8_t>(block[4]) | (static_cast<int>(static_cast<uint8_t>(block[5])) << 8);
    // A block whose text was damaged still marks the file as one of ours: Deserialize ignores
    // the text, and the next save writes it whole.
    return block.size() == 6 + length + 1;
}

TUserSetLoad LoadUserSet(const QString& path, TUserSetRecord& record) {
    // A link to nothing counts as missing, as it did: the save creates its target.
    if (PathState(path).kind != TPathState::Missing) {
        QByteArray data;
        try {
            // Read-write without truncating: a file the program could not write back fails here.
            data = ReadRegularFile(path, kUserSetMaxFileSize, TReadAccess::ReadWrite);
        } catch (const EFileError& e) {
            throw EInOutError(e.what());
        }
        // An empty file passes this test and reaches Deserialize, which throws a plain EInOutError
        // rather than EShortSettingsFile.
        if (!data.isEmpty() && data.size() < kUserSetSize) {
            throw EShortSettingsFile(
                QStringLiteral("Read beyond end of file (not a settings file, will not be "
                               "changed: %1)")
                    .arg(path)
                    .toStdString());
        }
        // Reading into a separate record leaves the caller's record as it was when Deserialize
        // throws.
        TUserSetRecord read;
        read.Deserialize(data);
        // Shorter files have already thrown, so a mismatch here means a longer file of another
        // kind. Nothing is written to it.
        if (!TUserSetRecord::IsSettingsFileLayout(data)) {
            TUserSetRecord defaults = record;
            defaults.SetDefaults();
            record = defaults;
            return TUserSetLoad::NotASettingsFile;
        }
        record = read;
        return TUserSetLoad::Read;
    }
    // Created whole or not at all: a failed first save leaves no empty file behind.
    TUserSetRecord created = record;
    created.SetDefaults();
    try {
        WriteFileSafely(path, created.Serialize());
    } catch (const EFileError& e) {
        // The message is rebuilt from the create action, the path and the reason, not taken from
        // e.what().
        throw EInOutError(FileErrorMessage(TFileAction::Create, e.Path(), e.Why()).toStdString());
    }
    record = created;
    return TUserSetLoad::Created;
}

void SaveUserSet(const QString& path, const TUserSetRecord& record) {
    try {
        WriteFileSafely(path, record.Serialize());
    } catch (const EFileError& e) {
        throw EInOutError(e.what());
    }
}

} // namespace kuvar
