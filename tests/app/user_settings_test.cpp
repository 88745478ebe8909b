// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/user_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kuvar;

namespace {

// A failed open is reported through EXPECT so the test goes on, and the comparisons that follow
// then fail on whatever bytes come back.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The ASSERT here returns only from this helper, not from the calling test, so a caller goes on
// after a failed open and its later checks fail instead.
void WriteAll(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Each test gets its own empty temporary folder, and UserSet.dat does not exist in it until a load
// or save makes it.
class UserSetFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // This initialiser uses dir, so dir must stay declared above path; members are built in the
    // order they are declared.
    QString path = dir.filePath(QStringLiteral("UserSet.dat"));
};

} // namespace

// Loading from a path with no file is expected to create the file holding the defaults, and to
// fill the record with them too.
TEST_F(UserSetFile, NewFileHoldsTheDefaultsByteForByte) {
    TUserSetRecord record;
    LoadUserSet(path, record);
    const QByteArray data = ReadAll(path);
    ASSERT_EQ(data.size(), kUserSetSize);
    const QByteArray first63 = QByteArray::fromHex("04434F4D310000"
                                                   "0631313532303000"
                                                   "0131000000"
                                                   "0131000000"
                                                   "0631313532303000"
                                                   "0131"
                                                   "0331303000"
                                                   "0130000000"
                                                   "043230303000"
                                                   "052D31303030"
                                                   "033330300000");
    // The first 63 bytes are compared as one block, so a field that moves by even one byte fails
    // here.
    EXPECT_EQ(data.left(63), first63);
    // The manual lines are empty, the GY fields follow at their offsets.
    EXPECT_EQ(data.mid(63, 603), QByteArray(603, '\0'));
    EXPECT_EQ(data.mid(666, 5), QByteArray::fromHex("0131000000"));
    EXPECT_EQ(data.mid(676, 8), QByteArray::fromHex("0631313532303000"));
    EXPECT_EQ(static_cast<uint8_t>(data[696]), 1);
    EXPECT_EQ(data.mid(697, 18), QByteArray::fromHex("043230303000052D31303030033330300000"));
    EXPECT_EQ(record.Text(UserSetField::AcScale), QStringLiteral("1"));
}

// Comparing the whole of Bytes checks that the load changed nothing else, not only the one field
// that was set.
TEST_F(UserSetFile, ExistingFileIsReadNotRewritten) {
    TUserSetRecord record;
    record.SetDefaults();
    record.SetText(UserSetField::Send2, QStringLiteral("<1 VER>"));
    SaveUserSet(path, record);
    TUserSetRecord read;
    LoadUserSet(path, read);
    EXPECT_EQ(read.Text(UserSetField::Send2), QStringLiteral("<1 VER>"));
    EXPECT_EQ(read.Bytes(), record.Bytes());
}

struct CutCase {
    UserSetField field;
    QString text;
    QString stored;
};

// For each case, SetText cuts the text to the field's width, and the length byte at the field's
// offset must equal the byte count of the stored text once encoded.
TEST(UserSetRecordCut, TextsAreCutToTheirFieldAndTo255) {
    const CutCase cases[] = {
        {UserSetField::PortNo, QStringLiteral("COM1234"), QStringLiteral("COM123")},
        {UserSetField::AcId, QStringLiteral("12345"), QStringLiteral("1234")},
        {UserSetField::AcScale, QStringLiteral("16"), QStringLiteral("1")},
        {UserSetField::Send1, QString(250, QLatin1Char('x')), QString(200, QLatin1Char('x'))},
        // A two-byte character is never cut in half: "가" takes two of the four bytes.
        {UserSetField::GyId, QStringLiteral("1가가"), QStringLiteral("1가")},
    };
    for (const CutCase& c : cases) {
        TUserSetRecord record;
        record.SetText(c.field, c.text);
        const UserSetFieldInfo& info = FieldInfo(c.field);
        // For PortNo only the length byte is checked, since a long port name can be kept whole
        // outside its field (see LongPortNameIsKeptWholeAfterTheRecord).
        if (c.field != UserSetField::PortNo) {
            EXPECT_EQ(record.Text(c.field), c.stored) << info.offset;
        }
        // Worked case: "1가" encodes to 1 + 2 = 3 bytes, so the length byte is 3; all of "1가가"
        // would need 5 bytes and does not fit the four-byte field.
        EXPECT_EQ(record.Bytes()[info.offset], EncodeFieldText(c.stored, 255).size())
            << info.offset;
    }
}

// SetText writes only the new length and text, so after "COM10" then "COM1" the length byte is 4
// and byte 5 still holds the old '0'; Text reads no further than the length byte says.
TEST(UserSetRecordCut, ShorterTextLeavesTheOldBytesBehindIt) {
    TUserSetRecord record;
    record.SetText(UserSetField::PortNo, QStringLiteral("COM10"));
    record.SetText(UserSetField::PortNo, QStringLiteral("COM1"));
    EXPECT_EQ(record.Bytes()[0], 4);
    EXPECT_EQ(record.Bytes()[5], '0');
    EXPECT_EQ(record.Text(UserSetField::PortNo), QStringLiteral("COM1"));
}

// A length of 200 on a four-byte field (AcId is cut to four in the cut test) is read only up to
// the field's end: "12" and its two zero bytes, with none of AcNewId's "77".
TEST(UserSetRecordCut, DamagedLengthByteIsReadWithinTheField) {
    TUserSetRecord record;
    record.SetText(UserSetField::AcId, QStringLiteral("12"));
    record.SetText(UserSetField::AcNewId, QStringLiteral("77"));
    record.Bytes()[15] = 200;
    EXPECT_EQ(record.Text(UserSetField::AcId).toLatin1(), QByteArray("12\0\0", 4));
}

// The text is written in code page 949 on save and decoded back on load, so the Korean characters
// survive the round trip unchanged.
TEST_F(UserSetFile, KoreanTextSurvivesInCodePage949) {
    TUserSetRecord record;
    record.SetDefaults();
    record.SetText(UserSetField::Send3, QStringLiteral("<1 VER> 각도값"));
    SaveUserSet(path, record);
    const QByteArray data = ReadAll(path);
    // "각" is B0 A2 in code page 949.
    EXPECT_EQ(data.mid(466 + 8, 2), QByteArray::fromHex("B0A2"));
    TUserSetRecord read;
    LoadUserSet(path, read);
    EXPECT_EQ(read.Text(UserSetField::Send3), QStringLiteral("<1 VER> 각도값"));
}

// The field keeps the name cut to its width ("/run/u" behind length 6), and the whole name is
// written after the record, which makes the file longer than kUserSetSize.
TEST_F(UserSetFile, LongPortNameIsKeptWholeAfterTheRecord) {
    TUserSetRecord record;
    record.SetDefaults();
    const QString link = QStringLiteral("/run/user/1000/kuvar-sim/ac");
    record.SetText(UserSetField::PortNo, link);
    SaveUserSet(path, record);
    const QByteArray data = ReadAll(path);
    EXPECT_GT(data.size(), kUserSetSize);
    EXPECT_EQ(data.mid(0, 7), QByteArray("\x06/run/u", 7));
    TUserSetRecord read;
    LoadUserSet(path, read);
    EXPECT_EQ(read.Text(UserSetField::PortNo), link);

    // A block whose start disagrees with the field (the field was edited by an older writer)
    // is ignored; so is a damaged one.
    QByteArray edited = data;
    // With the field's first character changed, the field and the block after the record disagree,
    // so the load gives the field's own text.
    edited[1] = 'X';
    WriteAll(path, edited);
    LoadUserSet(path, read);
    EXPECT_EQ(read.Text(UserSetField::PortNo), QStringLiteral("Xrun/u"));
    QByteArray damaged = data;
    // A byte changed inside the block makes the load ignore the block and fall back to the cut
    // field text.
    damaged[data.size() - 3] = '?';
    WriteAll(path, damaged);
    LoadUserSet(path, read);
    EXPECT_EQ(read.Text(UserSetField::PortNo), QStringLiteral("/run/u"));

    // Back to a short name: the file is exactly 715 bytes again.
    read.SetText(UserSetField::PortNo, QStringLiteral("COM3"));
    // Saving a name that fits its field drops the block after the record.
    SaveUserSet(path, read);
    EXPECT_EQ(ReadAll(path).size(), kUserSetSize);
}

TEST_F(UserSetFile, ShortFileFailsAndLeavesTheRecordAlone) {
    // Every size here is below kUserSetSize; the record is expected to stay all zeros (its length
    // byte 0, not the defaults' "COM1"), and the file is expected to stay as it was.
    for (int size : {0, 1, 714}) {
        WriteAll(path, QByteArray(size, '\x01'));
        TUserSetRecord record;
        EXPECT_THROW(LoadUserSet(path, record), EInOutError) << size;
        EXPECT_EQ(record.Bytes()[0], 0) << size;
        EXPECT_EQ(ReadAll(path).size(), size) << "a failed read must not change the file";
    }
}

// Longer than the record, and not the record with one long-name block that ends the file: some
// other file given as the settings file. The record gets the defaults and the file is untouched.
TEST_F(UserSetFile, LongerFilesOfAnotherLayoutAreNotSettingsFiles) {
    TUserSetRecord named;
    named.SetDefaults();
    named.SetText(UserSetField::PortNo, QStringLiteral("/dev/ttyUSB0"));
    // Serialize of a record with a long PortNo gives the record followed by its long-name block,
    // the one longer layout that is accepted.
    const QByteArray withBlock = named.Serialize();
    QByteArray record(kUserSetSize, '\0');
    record[0] = 4;
    record.replace(1, 4, "COM7");
    const struct {
        const char* what;
        QByteArray data;
        TUserSetLoad load;
    } cases[] = {
        {"the record", record, TUserSetLoad::Read},
        {"the record and its long name", withBlock, TUserSetLoad::Read},
        {"one byte more", record + 'x', TUserSetLoad::NotASettingsFile},
        {"a megabyte", record + QByteArray(1000000 - kUserSetSize, 'z'),
         TUserSetLoad::NotASettingsFile},
        {"a byte after the long name", withBlock + 'x', TUserSetLoad::NotASettingsFile},
        {"a long name cut short", withBlock.chopped(1), TUserSetLoad::NotASettingsFile},
        {"a CSV", QByteArray("time,x,y,z\n").repeated(100), TUserSetLoad::NotASettingsFile},
    };
    // Send1 is set to "before" so the checks can see whether a refused file resets the record to
    // its defaults (PortNo "COM1", Send1 empty) or whether an accepted one fills it from the file.
    for (const auto& c : cases) {
        WriteAll(path, c.data);
        TUserSetRecord read;
        read.SetText(UserSetField::Send1, QStringLiteral("before"));
        EXPECT_EQ(LoadUserSet(path, read), c.load) << c.what;
        if (c.load == TUserSetLoad::NotASettingsFile) {
            EXPECT_EQ(read.Text(UserSetField::PortNo), QStringLiteral("COM1")) << c.what;
            EXPECT_EQ(read.Text(UserSetField::Send1), QString()) << c.what;
        } else {
            EXPECT_NE(read.Text(UserSetField::PortNo), QStringLiteral("COM1")) << c.what;
        }
        // Neither outcome may rewrite the file, whatever its layout.
        EXPECT_EQ(ReadAll(path), c.data) << c.what;
    }
}

// Runs a check in a child process without root's override of file permissions, and with a file
// size limit when asked, so that the failures of a real user's machine can be made here.
bool InChild(const std::function<bool()>& check, rlim_t fileSizeLimit = RLIM_INFINITY) {
    // The parent counts only the child's return value: a gtest failure inside the child is not
    // reported to the parent.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // If dropping to uid and gid 65534 fails, the child exits with 2, and the check fails
        // without running.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(2);
        }
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Only EInOutError counts as a failure to load or save; any other exception escapes from the
// check.
bool Throws(const std::function<void()>& body) {
    try {
        body();
    } catch (const EInOutError&) {
        return true;
    }
    return false;
}

// The temporary folder is handed to uid 65534, so a child that has dropped root can still create
// and replace files in it.
class UserSetPermissions : public UserSetFile {
protected:
    void SetUp() override {
        // The child runs as "nobody" when the tests run as root.
        Own(dir.path());
        record.SetDefaults();
    }
    // Fails, harmlessly, when the tests do not run as root: the child then runs as their user.
    void Own(const QString& path) {
        [[maybe_unused]] const int ignored =
            ::chown(QFile::encodeName(path).constData(), 65534, 65534);
    }
    TUserSetRecord record;
};

TEST_F(UserSetPermissions, ReadOnlyFileFailsToLoadAndToSave) {
    SaveUserSet(path, record);
    Own(path);
    ::chmod(QFile::encodeName(path).constData(), 0444);
    EXPECT_TRUE(InChild([&] {
        TUserSetRecord read;
        return Throws([&] { LoadUserSet(path, read); }) &&
               Throws([&] { SaveUserSet(path, record); });
    }));
    // The file must keep its full size after both failed attempts.
    EXPECT_EQ(ReadAll(path).size(), kUserSetSize);
}

TEST_F(UserSetPermissions, ReadOnlyFolderFailsToCreateAndToSave) {
    ::chmod(QFile::encodeName(dir.path()).constData(), 0555);
    EXPECT_TRUE(InChild([&] {
        TUserSetRecord read;
        return Throws([&] { LoadUserSet(path, read); }) &&
               Throws([&] { SaveUserSet(path, record); });
    }));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(UserSetPermissions, SaveThatFailsHalfWayLeavesTheOldFileWhole) {
    record.SetText(UserSetField::Send1, QStringLiteral("old"));
    SaveUserSet(path, record);
    Own(path);
    const QByteArray before = ReadAll(path);
    EXPECT_TRUE(InChild(
        [&] {
            TUserSetRecord changed = record;
            changed.SetText(UserSetField::Send1, QStringLiteral("new"));
            return Throws([&] { SaveUserSet(path, changed); });
        },
        100));
    EXPECT_EQ(ReadAll(path), before);
    // Only UserSet.dat is left in the folder after the failed save, with its old bytes, and no
    // other file remains beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("UserSet.dat")});
}
