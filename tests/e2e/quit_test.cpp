// SPDX-License-Identifier: GPL-3.0-or-later
// The program itself, in a process of its own with its own home, ended the ways a session ends
// it: a signal from a logout, a closed terminal or Ctrl+C, with settings and preferences that
// can or cannot be written, and started where there is no display at all.
#include "tests/e2e/fault_support.h"
#include "tests/e2e/sim_process.h"

#include "app/user_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kuvar;
using namespace std::chrono_literals;

namespace {

std::string Str(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

// Whether the process has a handler of its own for the signal (the SigCgt mask of
// /proc/PID/status): then the window is up and listens for it.
bool Catches(int pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

bool WaitUntilCatches(int pid, int signal) {
    for (int i = 0; i < 3000; ++i) { // up to 30 s on a loaded machine
        if (Catches(pid, signal))
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// A home of the test's own: kuvar.conf goes to <home>/config/kuvar.
struct TOwnHome {
    QTemporaryDir dir;
    QString ConfigFolder() const { return dir.filePath(QStringLiteral("config/kuvar")); }
    QString Settings() const { return dir.filePath(QStringLiteral("UserSet.dat")); }

    // The program on settings, offscreen, with more options.
    std::vector<std::string> Kuvar(const QString& settings,
                                   const std::vector<std::string>& options = {}) const {
        std::vector<std::string> argv = {"/usr/bin/env",
                                         "HOME=" + Str(dir.path()),
                                         "XDG_CONFIG_HOME=" +
                                             Str(dir.filePath(QStringLiteral("config"))),
                                         "QT_QPA_PLATFORM=offscreen",
                                         KUVAR_PROGRAM,
                                         "--settings",
                                         Str(settings)};
        argv.insert(argv.end(), options.begin(), options.end());
        return argv;
    }
};

// The node's type and size, and the inode of a regular file: what must not change.
std::string NodeOf(const QString& path) {
    struct stat st {};
    if (::lstat(Str(path).c_str(), &st) != 0)
        return "missing";
    return std::to_string(st.st_mode & S_IFMT) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(S_ISREG(st.st_mode) ? st.st_ino : 0);
}

QString PortIn(const QString& settings) {
    TUserSetRecord record;
    return LoadUserSet(settings, record) == TUserSetLoad::Read ? record.Text(UserSetField::PortNo)
                                                               : QStringLiteral("(not read)");
}

} // namespace

// What must hold: each of the three signals closes the window as its Close button does: the
// settings are saved with the texts of the moment, and the process ends with status 0.
TEST(QuitSignals, EachClosesTheWindowAndSavesTheSettings) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        // A signal ignored here is ignored in the child too (nohup, a background job), and the
        // program rightly leaves it so.
        struct sigaction inherited {};
        ::sigaction(signal, nullptr, &inherited);
        if (inherited.sa_handler == SIG_IGN)
            continue;
        TOwnHome home;
        const std::string port = "SIG" + std::to_string(signal);
        TChildProcess kuvar(home.Kuvar(home.Settings(), {"--port", port}));
        ASSERT_TRUE(kuvar.Started());
        ASSERT_TRUE(WaitUntilCatches(kuvar.Pid(), signal)) << "signal " << signal;
        kuvar.Kill(signal);
        EXPECT_EQ(kuvar.WaitExit(20s), 0) << "signal " << signal;
        EXPECT_EQ(PortIn(home.Settings()).toStdString(), port);
        EXPECT_TRUE(QFileInfo(home.ConfigFolder() + QStringLiteral("/kuvar.conf")).isFile());
    }
}

// What must hold: SIGTERM while the window records and streams closes it as Close does: the
// settings are saved with the texts of the moment, the process ends, and the recording holds
// its rows and ends with a whole line.
TEST(QuitSignals, SigtermDuringARecordingSavesTheSettingsAndEndsTheFileCleanly) {
    QTemporaryDir dir;
    QTemporaryDir simDir;
    TSimProcess sim(QStringLiteral("ac"), simDir.filePath(QStringLiteral("ac")),
                    {QStringLiteral("--interval"), QStringLiteral("5")});
    ASSERT_TRUE(sim.Started());
    const QString settings = dir.filePath(QStringLiteral("UserSet.dat"));
    const QString recording = dir.filePath(QStringLiteral("run.csv"));
    TChildProcess drive({KUVAR_DRIVE_PROGRAM, "record-until-signal", Str(sim.Link()), Str(settings),
                         Str(recording)});
    ASSERT_TRUE(drive.Started());
    const int pid = drive.Pid();
    std::optional<std::string> line = drive.ReadLine(30s);
    ASSERT_TRUE(line && line->rfind("recording ", 0) == 0) << line.value_or("(nothing)");
    int points = 0;
    while (points < 200 && (line = drive.ReadLine(30s))) {
        if (line->rfind("points ", 0) == 0)
            points = std::stoi(line->substr(7));
    }
    ASSERT_GE(points, 200) << "the stream did not run";
    drive.Kill(SIGTERM);
    while (drive.ReadLine(30s)) {
    }
    EXPECT_EQ(drive.WaitExit(20s), 0);

    TUserSetRecord record;
    ASSERT_EQ(LoadUserSet(settings, record), TUserSetLoad::Read);
    EXPECT_EQ(record.Text(UserSetField::Send1), QStringLiteral("signalled-%1").arg(pid));
    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.endsWith('\n')) << "the last line is torn";
    EXPECT_GT(content.count('\n'), 100) << content.left(2000).toStdString();
}

namespace {

enum class TNode { Fifo, Folder, LinkToDevZero, InAMissingFolder };

struct TNodeCase {
    const char* name;
    TNode node;
};

bool MakeNode(TNode node, const QString& path) {
    switch (node) {
    case TNode::Fifo:
        return ::mkfifo(Str(path).c_str(), 0600) == 0;
    case TNode::Folder:
        return QDir().mkpath(path);
    case TNode::LinkToDevZero:
        return ::symlink("/dev/zero", Str(path).c_str()) == 0;
    case TNode::InAMissingFolder:
        return true;
    }
    return false;
}

const TNodeCase kNodes[] = {
    {"Fifo", TNode::Fifo},
    {"Folder", TNode::Folder},
    {"LinkToDevZero", TNode::LinkToDevZero},
    {"InAMissingFolder", TNode::InAMissingFolder},
};

// What a lock file can be that is no lock.
const TNodeCase kLockNodes[] = {
    {"Fifo", TNode::Fifo},
    {"Folder", TNode::Folder},
};

std::string NodeName(const ::testing::TestParamInfo<TNodeCase>& info) {
    return info.param.name;
}

class QuitWithALock : public ::testing::TestWithParam<TNodeCase> {};
class QuitWithSettings : public ::testing::TestWithParam<TNodeCase> {};

} // namespace

// What must hold: a lock of the preferences that can never be taken (a FIFO would block its
// open, a folder would be retried for ever) does not hold up the close: the settings file is
// written, the process ends, and the lock is the node it was.
TEST_P(QuitWithALock, TheCloseEndsAndTheSettingsAreSaved) {
    TOwnHome home;
    ASSERT_TRUE(QDir().mkpath(home.ConfigFolder()));
    const QString lock = home.ConfigFolder() + QStringLiteral("/kuvar.conf.lock");
    ASSERT_TRUE(MakeNode(GetParam().node, lock));
    const std::string before = NodeOf(lock);
    TChildProcess kuvar(home.Kuvar(home.Settings(), {"--port", "LOCKED"}));
    ASSERT_TRUE(kuvar.Started());
    ASSERT_TRUE(WaitUntilCatches(kuvar.Pid(), SIGTERM));
    kuvar.Kill(SIGTERM);
    EXPECT_EQ(kuvar.WaitExit(20s), 0) << "the close hangs on the lock";
    EXPECT_EQ(PortIn(home.Settings()), QStringLiteral("LOCKED"));
    EXPECT_EQ(NodeOf(lock), before);
}

INSTANTIATE_TEST_SUITE_P(Nodes, QuitWithALock, ::testing::ValuesIn(kLockNodes), NodeName);

// What must hold: a settings file that can never be written does not keep the window: the
// close ends the process all the same and the node is left as it was.
TEST_P(QuitWithSettings, TheCloseEndsAndTheNodeIsLeftAlone) {
    TOwnHome home;
    const QString settings = GetParam().node == TNode::InAMissingFolder
                                 ? home.dir.filePath(QStringLiteral("missing/UserSet.dat"))
                                 : home.Settings();
    ASSERT_TRUE(MakeNode(GetParam().node, settings));
    const std::string before = NodeOf(settings);
    TChildProcess kuvar(home.Kuvar(settings));
    ASSERT_TRUE(kuvar.Started());
    ASSERT_TRUE(WaitUntilCatches(kuvar.Pid(), SIGTERM));
    kuvar.Kill(SIGTERM);
    EXPECT_EQ(kuvar.WaitExit(20s), 0) << "the window stays when its settings cannot be saved";
    EXPECT_EQ(NodeOf(settings), before);
}

INSTANTIATE_TEST_SUITE_P(Nodes, QuitWithSettings, ::testing::ValuesIn(kNodes), NodeName);

namespace {

// Runs the program in an environment of nothing but HOME and the variables given, with its
// error output on the line the test reads; returns the exit status and what it printed.
std::pair<int, std::string> RunWithout(const std::vector<std::string>& variables,
                                       const std::vector<std::string>& options) {
    QTemporaryDir home;
    std::vector<std::string> argv = {"/bin/sh",      "-c", "exec \"$@\" 2>&1",        "sh",
                                     "/usr/bin/env", "-i", "HOME=" + Str(home.path())};
    argv.insert(argv.end(), variables.begin(), variables.end());
    argv.push_back(KUVAR_PROGRAM);
    argv.insert(argv.end(), options.begin(), options.end());
    TChildProcess kuvar(argv);
    std::string output;
    while (const auto line = kuvar.ReadLine(30s))
        output += *line + "\n";
    return {kuvar.WaitExit(30s), output};
}

} // namespace

// What must hold: without a display the program says so and ends with status 1, whether no
// display is named at all or the one named cannot be reached; --version needs none.
TEST(NoDisplay, TheProgramSaysSoAndEndsWithStatusOne) {
    const struct {
        const char* what;
        std::vector<std::string> variables;
    } cases[] = {
        {"nothing named", {}},
        {"X11 asked for without DISPLAY", {"QT_QPA_PLATFORM=xcb"}},
        {"a display that is not there", {"QT_QPA_PLATFORM=xcb", "DISPLAY=:97"}},
    };
    for (const auto& c : cases) {
        const auto [exit, output] = RunWithout(c.variables, {});
        EXPECT_EQ(exit, 1) << c.what << ": " << output;
        EXPECT_NE(output.find("kuvar: cannot open the display"), std::string::npos)
            << c.what << ": " << output;
    }
    const auto [exit, output] = RunWithout({}, {"--version"});
    EXPECT_EQ(exit, 0) << output;
}
