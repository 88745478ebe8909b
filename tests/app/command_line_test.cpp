// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kuvar;
using TAction = TCommandLine::TAction;

namespace {

// Parse puts a program path in front as the first argument, since ParseCommandLine takes the whole
// argument list; each case then lists only the options.
TCommandLine Parse(const QStringList& options) {
    return ParseCommandLine(QStringList{QStringLiteral("/usr/bin/kuvar")} + options);
}

// Every case must come out as RunWindow; an option not given leaves its field empty. For example,
// the empty list gives no port, baud or settings and connect false, and " 256000 " shows the baud
// value is trimmed before it is kept.
TEST(CommandLine, ReadsTheOptionsAnOperatorGives) {
    struct Case {
        QStringList options;
        QString port, baud, settings; // settings relative to the current folder
        bool connect;
    } cases[] = {
        {{}, {}, {}, {}, false},
        {{"--port", "/dev/ttyUSB0", "--baud", "57600"}, "/dev/ttyUSB0", "57600", {}, false},
        {{"--port=COM3", "--baud=9600", "--connect"}, "COM3", "9600", {}, true},
        // One dash, as Qt programs take their long options.
        {{"-port", "COM2", "-connect"}, "COM2", {}, {}, true},
        {{"--baud", " 256000 "}, {}, "256000", {}, false},
        {{"--settings", "bench/UserSet.dat"}, {}, {}, "bench/UserSet.dat", false},
        // The last of a repeated option counts.
        {{"--port", "COM1", "--port", "COM4"}, "COM4", {}, {}, false},
        // Qt's own options and their values pass.
        {{"-platform", "offscreen", "-style", "Fusion", "-reverse", "--port", "COM5"},
         "COM5",
         {},
         {},
         false},
        {{"--platform", "xcb", "-display", ":1"}, {}, {}, {}, false},
    };
    for (const Case& c : cases) {
        const QString shown = c.options.join(QLatin1Char(' '));
        const TCommandLine line = Parse(c.options);
        // ASSERT rather than EXPECT stops a case the parser refused before its fields are
        // compared, and prints the refusal text beside the options.
        ASSERT_EQ(line.action, TAction::RunWindow)
            << shown.toStdString() << ": " << line.text.toStdString();
        EXPECT_EQ(line.port, c.port) << shown.toStdString();
        EXPECT_EQ(line.baud, c.baud) << shown.toStdString();
        // The expected settings path is made absolute against the test's current folder, so
        // "bench/UserSet.dat" must come back as <current>/bench/UserSet.dat; an empty expectation
        // means the field must be a null QString.
        EXPECT_EQ(line.settingsFile,
                  c.settings.isEmpty() ? QString() : QDir::current().absoluteFilePath(c.settings))
            << shown.toStdString();
        EXPECT_EQ(line.connect, c.connect) << shown.toStdString();
    }
}

// A relative recording path comes back absolute against the current folder, --replay alone leaves
// connect false, and without the option the field stays empty.
TEST(CommandLine, ReplayTakesTheRecordingMadeAbsolute) {
    const TCommandLine line = Parse({QStringLiteral("--replay"), QStringLiteral("runs/a.csv")});
    ASSERT_EQ(line.action, TAction::RunWindow) << line.text.toStdString();
    EXPECT_EQ(line.replay, QDir::current().absoluteFilePath(QStringLiteral("runs/a.csv")));
    EXPECT_FALSE(line.connect);
    EXPECT_TRUE(Parse({}).replay.isEmpty());
}

// Each case must be refused, and its text must contain the reason as a substring, so the parser
// may add words around it, such as the program's "kuvar: " prefix and the closing period seen in
// the program test below.
TEST(CommandLine, RefusesWhatItCannotRun) {
    struct Case {
        QStringList options;
        const char* why;
    } cases[] = {
        {{"--bogus"}, "Unknown option 'bogus'"},
        {{"-x"}, "Unknown option 'x'"},
        // An error wins over --help, so a script learns of its mistake.
        {{"--help", "--bogus"}, "Unknown option 'bogus'"},
        {{"--port"}, "Missing value after '--port'"},
        {{"--port", ""}, "--port needs a value"},
        {{"--settings", " "}, "--settings needs a value"},
        {{"--baud", "fast"}, "--baud: 'fast' is not a valid integer value"},
        {{"--baud", "12345"}, "--baud: baud rate 12345 is not supported"},
        {{"COM3"}, "unexpected argument: COM3"},
        {{"--replay", " "}, "--replay needs a value"},
        {{"--replay", "run.csv", "--connect"}, "--replay and --connect do not go together"},
    };
    for (const Case& c : cases) {
        const TCommandLine line = Parse(c.options);
        EXPECT_EQ(line.action, TAction::Refuse) << c.why;
        EXPECT_TRUE(line.text.contains(QString::fromLatin1(c.why)))
            << c.why << ": " << line.text.toStdString();
    }
}

// Both spellings of help win over valid options given after them, such as --port COM3. The text
// must start with the usage line and name every option of the program's own.
TEST(CommandLine, HelpAndVersionNameTheProgram) {
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const TCommandLine line = Parse({option, QStringLiteral("--port"), QStringLiteral("COM3")});
        ASSERT_EQ(line.action, TAction::PrintHelp);
        EXPECT_TRUE(line.text.startsWith(QStringLiteral("Usage: kuvar [options]\n")))
            << line.text.toStdString();
        for (const char* name : {"--help", "--version", "--port <PATH>", "--baud <RATE>",
                                 "--connect", "--settings <FILE>", "--replay <FILE>"})
            EXPECT_TRUE(line.text.contains(QString::fromLatin1(name))) << name;
        // Qt's options are accepted without being listed one by one.
        EXPECT_FALSE(line.text.contains(QStringLiteral("--platform")));
    }
    // The expected first line joins "kuvar ", the KUVAR_PROJECT_VERSION macro and a newline at
    // compile time, so it follows whatever version the build defines.
    for (const QString& option : {QStringLiteral("--version"), QStringLiteral("-v")}) {
        const TCommandLine line = Parse({option});
        ASSERT_EQ(line.action, TAction::PrintVersion);
        EXPECT_TRUE(line.text.startsWith(QStringLiteral("kuvar " KUVAR_PROJECT_VERSION "\n")))
            << line.text.toStdString();
    }
}

// The program itself, as a shell or a desktop launcher starts it.
struct TRun {
    // -1 stays when the program is killed for running too long or ends by a crash, so it never
    // equals an expected 0 or 2.
    int exitCode = -1;
    QString out, err;
};

// Starts the built program and waits up to 60 seconds for it. On a timeout it kills it, waits for
// it to end and returns the run with -1 and both streams empty.
TRun RunKuvar(const QStringList& options, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KUVAR_PROGRAM), options);
    TRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash exit counts as -1, whatever exit code Qt reports with it.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// Nothing but PATH: no display, no QT_QPA_PLATFORM, no HOME.
QProcessEnvironment BareEnvironment() {
    // A default QProcessEnvironment is empty, and setting it gives the child nothing it does not
    // insert. PATH comes from the test's own environment, or "/usr/bin:/bin" when that is unset.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"),
               qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    return env;
}

// These options are answered with no display and no platform set: exit 0 with text on standard
// output for help and version, exit 2 with the reason on standard error for a refusal. The last
// case refuses --baud even with --connect present.
TEST(KuvarProgram, AnswersHelpVersionAndMistakesWithoutADisplay) {
    struct Case {
        QStringList options;
        int exitCode;
        const char* outStart; // empty: nothing on standard output
        const char* errHas;   // empty: nothing on standard error
    } cases[] = {
        {{"--help"}, 0, "Usage: kuvar [options]\n", ""},
        {{"--version"}, 0, "kuvar " KUVAR_PROJECT_VERSION "\nCopyright (C) ", ""},
        {{"--bogus"}, 2, "", "kuvar: Unknown option 'bogus'."},
        {{"--baud", "12345", "--connect"}, 2, "", "baud rate 12345 is not supported"},
    };
    for (const Case& c : cases) {
        const QString shown = c.options.join(QLatin1Char(' '));
        const TRun run = RunKuvar(c.options, BareEnvironment());
        EXPECT_EQ(run.exitCode, c.exitCode) << shown.toStdString() << ": " << run.err.toStdString();
        // An empty expectation means nothing at all on that stream.
        EXPECT_TRUE(*c.outStart ? run.out.startsWith(QString::fromLatin1(c.outStart))
                                : run.out.isEmpty())
            << shown.toStdString() << ": " << run.out.toStdString();
        EXPECT_TRUE(*c.errHas ? run.err.contains(QString::fromLatin1(c.errHas)) : run.err.isEmpty())
            << shown.toStdString() << ": " << run.err.toStdString();
    }
}

// The program runs on the offscreen platform, with HOME, XDG_RUNTIME_DIR and its working folder
// all in a temporary folder. The relative --settings path therefore resolves inside that folder,
// and any default location under HOME lands there as well.
TEST(KuvarProgram, KeepsItsSettingsInTheFileOfTheCommandLine) {
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("bench/two.dat"));
    // The bench folder is made before the start, so only the file itself is left to the program.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).absolutePath()));
    // The file beside the program, which it uses without --settings, must stay as it is.
    const QString beside = QFileInfo(QStringLiteral(KUVAR_PROGRAM))
                               .absoluteDir()
                               .filePath(QStringLiteral("UserSet.dat"));
    // Whether the beside file existed and its time are noted first, so the check afterwards holds
    // whether or not one is already there.
    const bool besideExisted = QFileInfo::exists(beside);
    const QDateTime besideTime = QFileInfo(beside).lastModified();

    QProcessEnvironment env = BareEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(KUVAR_PROGRAM),
                  {QStringLiteral("--settings"), QStringLiteral("bench/two.dat")});
    ASSERT_TRUE(process.waitForStarted(30000));
    // The window creates the file with the defaults at start.
    bool written = false;
    // Up to 600 rounds, each waiting up to 100 ms for the program to end, give it about a minute.
    // The wait stops once the file is exactly 715 bytes or the program is no longer running, so a
    // partly written file does not count.
    for (int i = 0; i < 600 && !written && process.state() == QProcess::Running; ++i) {
        written = QFileInfo(settings).size() == 715;
        if (!written)
            process.waitForFinished(100);
    }
    // A polite terminate first; kill only if the program is still running after 30 seconds. The
    // last wait collects the process either way.
    process.terminate();
    if (!process.waitForFinished(30000))
        process.kill();
    process.waitForFinished();
    EXPECT_TRUE(written) << process.readAllStandardError().toStdString();
    EXPECT_EQ(QFileInfo::exists(beside), besideExisted);
    if (besideExisted) {
        EXPECT_EQ(QFileInfo(beside).lastModified(), besideTime);
    }
    // The file must not appear under the temporary HOME either: the command line's file is the
    // only one written.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral(".config/kuvar/UserSet.dat"))));
}

} // namespace
