// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/port_list.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kuvar;

using kuvar::serial::TVaBaudrate;

// Each text goes through both PortNumFromText and PortTargetOf. Only the two characters after
// "COM" count, so "COM123" gives 12, and case is ignored, so "com4" gives 4. A text with no digit
// there, such as "COM" or "COMx", throws EConvertError from both.
TEST(PortText, ComNumberIsTakenFromCharactersFourAndFive) {
    const struct {
        const char* text;
        int port; // -1: conversion error
    } cases[] = {
        {"COM1", 1},    {"COM3", 3}, {"COM10", 10}, {"COM12", 12},
        {"COM123", 12}, {"com4", 4}, {"COM", -1},   {"COMx", -1},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        if (c.port < 0) {
            EXPECT_THROW(PortNumFromText(text), EConvertError) << c.text;
            EXPECT_THROW(PortTargetOf(text), EConvertError) << c.text;
        } else {
            EXPECT_EQ(PortNumFromText(text), c.port) << c.text;
            const TPortTarget target = PortTargetOf(text);
            EXPECT_TRUE(target.comNumber) << c.text;
            EXPECT_EQ(target.portNum, c.port) << c.text;
        }
        // This runs for the throwing texts as well, so no text that begins with COM is ever taken
        // as a device path.
        EXPECT_FALSE(IsDevicePath(text));
    }
}

// Paths open as typed; any other text that is no COMn is a device name under /dev.
TEST(PortText, PathsOpenAsTypedAndNamesUnderDev) {
    const struct {
        const char* text;
        const char* path;
    } cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/tmp/kuvar-sim-0/ac", "/tmp/kuvar-sim-0/ac"},
        {"ttyS0", "/dev/ttyS0"},
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"serial/by-id/usb-FTDI_A50285BI-if00-port0",
         "/dev/serial/by-id/usb-FTDI_A50285BI-if00-port0"},
        {"1", "/dev/1"},
        {"abc", "/dev/abc"},
    };
    // No case gives a COM number. A text starting with '/' keeps its path as typed, and anything
    // else gets "/dev/" in front, so the bare digit "1" becomes "/dev/1" rather than a port
    // number.
    for (const auto& c : cases) {
        const TPortTarget target = PortTargetOf(QString::fromLatin1(c.text));
        EXPECT_FALSE(target.comNumber) << c.text;
        EXPECT_EQ(target.path, QString::fromLatin1(c.path)) << c.text;
        EXPECT_TRUE(IsDevicePath(QString::fromLatin1(c.text))) << c.text;
    }
    // An empty text names no port at all and throws ENotAPort, not EConvertError.
    EXPECT_THROW(PortTargetOf(QString()), ENotAPort);
}

// Results compare as std::optional. A known rate gives its br code, and an integer with no code
// (12345, 0, -9600) gives nullopt rather than throwing. Only text that is no integer at all
// throws.
TEST(PortText, RatesMapToTheComponentsCodes) {
    const struct {
        const char* text;
        std::optional<TVaBaudrate> code;
    } cases[] = {
        {"110", kuvar::serial::br110},
        {"9600", kuvar::serial::br9600},
        {"14400", kuvar::serial::br14400},
        {"56000", kuvar::serial::br56000},
        {"115200", kuvar::serial::br115200},
        {"256000", kuvar::serial::br256000},
        {"12345", std::nullopt},
        {"0", std::nullopt},
        {"-9600", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BaudrateCode(QString::fromLatin1(c.text)), c.code) << c.text;
    }
    EXPECT_THROW(BaudrateCode(QStringLiteral("fast")), EConvertError);
    try {
        BaudrateCode(QStringLiteral("9600x"));
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'9600x' is not a valid integer value");
    }
}

// Each test gets a fresh pseudo-terminal pair from openpty. The probes open the slave by the path
// stored in name, and TearDown closes both descriptors.
class Probe : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0); }
    void TearDown() override {
        ::close(slave);
        ::close(master);
    }
    int master = -1, slave = -1;
    char name[64] = {};
};

// A free slave is Usable, and the same slave is Unusable while another descriptor holds an
// exclusive flock on it. /dev/null, which is no terminal, and a path that does not exist are both
// Unusable, not NoPermission.
TEST_F(Probe, FreeTerminalIsUsableAHeldOneAndANonTerminalAreNot) {
    EXPECT_EQ(ProbeComPort(QString::fromLatin1(name)), ProbeResult::Usable);
    const int holder = ::open(name, O_RDWR | O_NOCTTY);
    // LOCK_NB makes flock fail at once instead of blocking; the assertion makes sure the lock
    // really is held before the second probe.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(ProbeComPort(QString::fromLatin1(name)), ProbeResult::Unusable);
    ::close(holder);
    EXPECT_EQ(ProbeComPort(QStringLiteral("/dev/null")), ProbeResult::Unusable);
    EXPECT_EQ(ProbeComPort(QStringLiteral("/dev/ttyNoSuchPort")), ProbeResult::Unusable);
}

TEST_F(Probe, MissingPermissionIsToldApart) {
    // A user outside the device's group: run the probe as "nobody".
    ::chmod(name, 0600);
    // The probe runs in a child so that giving up the identity leaves the test process untouched.
    // Under root the child drops to uid and gid 65534 and exits 2 if that fails. It exits 0 only
    // when the probe answers NoPermission.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // setgid has to come before setuid, because once the uid is dropped the process may no
        // longer change its group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(2);
        }
        ::_exit(ProbeComPort(QString::fromLatin1(name)) == ProbeResult::NoPermission ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A signal or any exit code other than 0 fails the test.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(Probe, TextsThatNameNoSerialPortAreRefusedBeforeAnythingOpens) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString file = dir.filePath(QStringLiteral("file"));
    QFile(file).open(QIODevice::WriteOnly);
    // Every entry here is refused by CheckPortPath with ENotAPort and probed as Unusable: the root
    // folder, /dev/tty, both ptmx nodes, the console, a fifo, a plain file and a folder.
    for (const QString& path : {QStringLiteral("/"), QStringLiteral("/dev/tty"),
                                QStringLiteral("/dev/ptmx"), QStringLiteral("/dev/pts/ptmx"),
                                QStringLiteral("/dev/console"), fifo, file, dir.path()}) {
        EXPECT_THROW(CheckPortPath(path), ENotAPort) << path.toStdString();
        EXPECT_EQ(ProbeComPort(path), ProbeResult::Unusable) << path.toStdString();
    }
    // A terminal passes; a missing device is left to the component's own message.
    EXPECT_NO_THROW(CheckPortPath(QString::fromLatin1(name)));
    // A missing path passes CheckPortPath, so the later open reports why it failed.
    EXPECT_NO_THROW(CheckPortPath(QStringLiteral("/dev/kuvar-no-such-port")));
}

// A device that is no serial terminal is refused before anything opens it (some devices act on
// an open); another user's terminal is not this user's to take, whatever its permissions.
TEST_F(Probe, ADeviceThatIsNoTerminalIsNeverOpenedAndAnotherUsersTerminalIsRefused) {
    QTemporaryDir dir;
    const QString node = dir.filePath(QStringLiteral("null-like"));
    const QByteArray nodeName = QFile::encodeName(node);
    // When making the node is not allowed, the test is skipped rather than failed.
    if (::mknod(nodeName.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
        GTEST_SKIP() << "this user may not make device nodes";
    // The watch queues an event on any IN_OPEN of the node. Because the descriptor is
    // non-blocking, a read with nothing queued returns -1, so a negative read shows that neither
    // call opened the node.
    const int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(opens, nodeName.constData(), IN_OPEN), 0);
    EXPECT_EQ(ProbeComPort(node), ProbeResult::Unusable);
    EXPECT_THROW(CheckPortPath(node), ENotAPort);
    alignas(inotify_event) char events[4096];
    EXPECT_LT(::read(opens, events, sizeof events), 0) << "the node was opened";
    ::close(opens);

    // The terminal goes to uid 54321 with its group left unchanged (-1) and then becomes mode
    // 0666. The probe must still answer NoPermission on ownership alone, while CheckPortPath lets
    // it through.
    if (::chown(name, 54321, static_cast<gid_t>(-1)) != 0)
        GTEST_SKIP() << "this user may not give a terminal away";
    ::chmod(name, 0666);
    EXPECT_EQ(ProbeComPort(QString::fromLatin1(name)), ProbeResult::NoPermission);
    EXPECT_NO_THROW(CheckPortPath(QString::fromLatin1(name))); // the component says why
}

// A label is the path, then " — " and the description, then maker and serial in parentheses when
// all are known. With no description the maker stands alone after the dash; with neither, only the
// path is shown. The USB ids never appear in the label.
TEST(PortLabels, ShowThePathAndWhatIsKnown) {
    const struct {
        TPortInfo info;
        const char* label;
    } cases[] = {
        {{"/dev/ttyUSB0", "FT232R USB UART", "FTDI", "A50285BI", 0x0403, 0x6001},
         "/dev/ttyUSB0 — FT232R USB UART (FTDI A50285BI)"},
        {{"/dev/ttyACM0", "USB Serial", "", "", {}, {}}, "/dev/ttyACM0 — USB Serial"},
        {{"/dev/ttyUSB1", "", "FTDI", "", {}, {}}, "/dev/ttyUSB1 — FTDI"},
        {{"/dev/ttyS0", "", "", "", {}, {}}, "/dev/ttyS0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortLabel(c.info).toStdString(), c.label);
}

// A simulator folder lists only links to this user's pseudo-terminals, and only when nobody else
// can write into it: another local user cannot plant a link that the program opens.
class SimulatorFolder : public Probe {
protected:
    // Each test starts with a private 0700 folder under a temporary root. It holds one link, "ac",
    // to the fixture's own slave terminal, and that link is the only one listed in the normal
    // case.
    void SetUp() override {
        Probe::SetUp();
        folder = root.filePath(QStringLiteral("kuvar-sim"));
        ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
        Link(QStringLiteral("ac"), QString::fromLatin1(name));
    }
    void Link(const QString& linkName, const QString& target) {
        const QString link = folder + QLatin1Char('/') + linkName;
        ASSERT_EQ(
            ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
            0);
    }
    // The pairs from SimulatorLinks are reduced to the links' file names so they can be compared
    // with a plain list.
    QStringList Listed(const QString& dir) const {
        QStringList names;
        for (const auto& [link, terminal] : SimulatorLinks(dir))
            names << QFileInfo(link).fileName();
        return names;
    }
    QTemporaryDir root;
    QString folder;
};

TEST_F(SimulatorFolder, OnlyLinksToThisUsersTerminalsAreListed) {
    const QString fifo = root.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Link(QStringLiteral("fifo"), fifo);
    Link(QStringLiteral("null"), QStringLiteral("/dev/null"));
    Link(QStringLiteral("ptmx"), QStringLiteral("/dev/ptmx"));
    Link(QStringLiteral("dangling"), root.filePath(QStringLiteral("gone")));
    // Links to a fifo, /dev/null, /dev/ptmx or a missing target are all dropped, leaving only
    // "ac".
    EXPECT_EQ(Listed(folder), QStringList{QStringLiteral("ac")});
    const auto links = SimulatorLinks(folder);
    ASSERT_EQ(links.size(), 1u);
    // The second member of the pair is the terminal the link leads to, here the slave's path.
    EXPECT_EQ(links[0].second, QString::fromLatin1(name));
}

TEST_F(SimulatorFolder, AFolderOthersMayWriteToOrThatIsALinkListsNothing) {
    EXPECT_EQ(Listed(folder), QStringList{QStringLiteral("ac")});
    // Group write (0770), other write (0707) or both (0777) each empty the list. Going back to
    // 0755 restores it, so read access for others does not matter.
    for (mode_t mode : {0770, 0707, 0777}) {
        ::chmod(QFile::encodeName(folder).constData(), mode);
        EXPECT_TRUE(Listed(folder).isEmpty()) << std::oct << mode;
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(Listed(folder), QStringList{QStringLiteral("ac")});
    const QString alias = root.filePath(QStringLiteral("alias"));
    ASSERT_EQ(
        ::symlink(QFile::encodeName(folder).constData(), QFile::encodeName(alias).constData()), 0);
    // The same folder reached through a symlink lists nothing.
    EXPECT_TRUE(Listed(alias).isEmpty());
}

// This needs root. A folder owned by 65534 lists nothing. After the folder is handed back to root,
// which is this user, a terminal owned by 65534 empties the list again.
TEST_F(SimulatorFolder, AFolderOrATerminalOfAnotherUserListsNothing) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    EXPECT_TRUE(Listed(folder).isEmpty());
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, 0), 0);
    ASSERT_EQ(::chown(name, 65534, 65534), 0);
    EXPECT_TRUE(Listed(folder).isEmpty());
}
