// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include "app/interface_language.h"
#include "app/main_window.h"
#include "app/port_list.h"
#include "base/guard.h"

#include "kuvar_version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>
#include <exception>

namespace kuvar {

namespace {

// Stands in for argv[0] in the usage line, the version line and every refusal.
const QString kProgram = QStringLiteral("kuvar");

// Qt's own options, which the application object takes out of the arguments; the parser only
// has to know them, and whether they take a value.
const char* const kQtValueOptions[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "qmljsdebugger",
};
// These take no value, so a following argument is not swallowed as theirs.
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// An empty valueName makes a flag; a non-empty one makes the parser take the next argument as the
// value, so "-style fusion" is not refused as the positional argument "fusion".
void AddHidden(QCommandLineParser& parser, const QString& name, const QString& valueName) {
    QCommandLineOption option(name, QString(), valueName);
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
}

// The rate text as the connect button will read it; an error names what is wrong with it.
QString RateError(const QString& rate) {
    // BaudrateCode may throw on text it cannot read; its message becomes the refusal's reason
    // instead of escaping the parse.
    try {
        if (BaudrateCode(rate))
            return QString();
        return QStringLiteral("baud rate %1 is not supported").arg(rate);
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
}

TCommandLine Refused(const QString& why) {
    TCommandLine refused;
    refused.action = TCommandLine::TAction::Refuse;
    refused.text = why;
    return refused;
}

} // namespace

// argv[0] is kept because QCommandLineParser::parse takes the first argument as the program name.
QStringList ArgumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

TCommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // -platform is one option, as Qt reads it, not -p -l -a ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Viewer and configurator for KUVAR-AC and KUVAR-GY serial sensor modules.\n\n"
        "The window opens with the port and baud rate kept from the last run; no port is\n"
        "opened until the connect button is pressed or --connect is given."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Put PATH into \"Port No\" at start, as if typed: a device such as "
                       "/dev/ttyUSB0, a kuvar-sim link, or a COM name (COM3 opens /dev/ttyS2)."),
        QStringLiteral("PATH"));
    const QCommandLineOption baud(
        QStringLiteral("baud"),
        QStringLiteral("Put RATE into \"Baudrate\" at start, as if typed: 9600, 38400, 57600, "
                       "115200 or another standard rate up to 256000."),
        QStringLiteral("RATE"));
    const QCommandLineOption connect(
        QStringLiteral("connect"),
        QStringLiteral("Open the port at start, as the connect button does; a failure shows in "
                       "the status bar."));
    const QCommandLineOption settings(
        QStringLiteral("settings"),
        QStringLiteral("Read and write the settings in FILE instead of UserSet.dat in its "
                       "default place."),
        QStringLiteral("FILE"));
    const QCommandLineOption lang(
        QStringLiteral("lang"),
        QStringLiteral("The interface's language: ko, the window as designed (its questions in "
                       "Korean), or en, all in English. Without it, Language in the [Interface] "
                       "group of ~/.config/kuvar/kuvar.conf, else ko."),
        QStringLiteral("LANG"));
    const QCommandLineOption replay(
        QStringLiteral("replay"),
        QStringLiteral("Replay the recording FILE (a CSV file that REC wrote) in the window: the "
                       "displays, the charts, the indicator and the log show the run as it was. "
                       "No port is opened."),
        QStringLiteral("FILE"));
    parser.addOptions({help, version, port, baud, connect, settings, lang, replay});
    for (const char* name : kQtValueOptions)
        AddHidden(parser, QString::fromLatin1(name), QStringLiteral("value"));
    for (const char* name : kQtFlagOptions)
        AddHidden(parser, QString::fromLatin1(name), QString());

    // Unknown options and options missing their value are refused with the parser's own text.
    if (!parser.parse(arguments))
        return Refused(parser.errorText());
    // Only the first stray argument is named in the refusal.
    if (!parser.positionalArguments().isEmpty())
        return Refused(QStringLiteral("unexpected argument: %1")
                           .arg(parser.positionalArguments().constFirst()));

    TCommandLine line;
    // Help is checked before version, so "--help --version" prints help; both come before every
    // value check, so "--help --baud x" prints help without checking the rate.
    if (parser.isSet(help)) {
        line.action = TCommandLine::TAction::PrintHelp;
        // The parser's usage line names the path it was started by, or no program at all when
        // there is no application object yet; the manual page wants the plain name.
        QString text = parser.helpText();
        // Only the text before the first newline is replaced, e.g. "Usage: /usr/bin/kuvar
        // [options]" becomes "Usage: kuvar [options]".
        text.replace(0, text.indexOf(QLatin1Char('\n')),
                     QStringLiteral("Usage: %1 [options]").arg(kProgram));
        // The Qt options were added hidden, so this note is the only mention of them in the help.
        line.text = text + QStringLiteral("\nQt's own options, such as -platform NAME and -style "
                                          "NAME, are passed on to Qt.\n");
        return line;
    }
    if (parser.isSet(version)) {
        line.action = TCommandLine::TAction::PrintVersion;
        // Two lines: "kuvar <version>" and then the notice.
        line.text =
            QStringLiteral("%1 %2\n%3")
                .arg(kProgram, QStringLiteral(KUVAR_VERSION), QStringLiteral(KUVAR_VERSION_NOTICE));
        return line;
    }
    // The parser accepts an empty or all-blank value such as --port " ", so each option that takes
    // a value is checked here.
    for (const QCommandLineOption* option : {&port, &baud, &settings, &lang, &replay}) {
        if (parser.isSet(*option) && parser.value(*option).trimmed().isEmpty())
            return Refused(QStringLiteral("--%1 needs a value").arg(option->names().constFirst()));
    }
    // The port is not trimmed, unlike baud and lang, so a path is put into the control exactly as
    // given.
    line.port = parser.value(port);
    line.baud = parser.value(baud).trimmed();
    // The rate is checked before any window exists; a refusal reads "--baud: " followed by
    // RateError's text.
    if (!line.baud.isEmpty()) {
        const QString error = RateError(line.baud);
        if (!error.isEmpty())
            return Refused(QStringLiteral("--baud: %1").arg(error));
    }
    // Made absolute against the directory current at parse time, so a later change of directory
    // does not move it.
    if (parser.isSet(settings))
        line.settingsFile = QFileInfo(parser.value(settings)).absoluteFilePath();
    line.connect = parser.isSet(connect);
    // The refusal does not depend on which of --replay and --connect comes first on the line.
    if (parser.isSet(replay)) {
        if (line.connect)
            return Refused(QStringLiteral("--replay and --connect do not go together: a replay "
                                          "opens no port"));
        line.replay = QFileInfo(parser.value(replay)).absoluteFilePath();
    }
    line.language = parser.value(lang).trimmed();
    // An empty --lang passes and leaves the kept choice; any other text must be a language
    // LanguageNamed knows.
    if (!line.language.isEmpty() && !LanguageNamed(line.language))
        return Refused(QStringLiteral("--lang: %1 is not a language of the program (ko or en)")
                           .arg(line.language));
    return line;
}

// Every action other than Refuse prints its text to standard output and gives status 0.
int ReportCommandLine(const TCommandLine& commandLine) {
    if (commandLine.action == TCommandLine::TAction::Refuse) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n",
                     qPrintable(kProgram), qPrintable(commandLine.text), qPrintable(kProgram));
        // Status 2 marks a command line that was not accepted, as opposed to a failure while
        // running.
        return 2;
    }
    // Flushed so that the text is out before the caller returns the status and the process ends,
    // also when standard output is a pipe.
    std::fputs(commandLine.text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return 0;
}

// Only the settings file can be overridden; every other path stays as in defaults.
TAppPaths AppPathsFor(const TCommandLine& commandLine, const TAppPaths& defaults) {
    TAppPaths paths = defaults;
    if (!commandLine.settingsFile.isEmpty())
        paths.settingsFile = commandLine.settingsFile;
    return paths;
}

// Port and baud go into their controls before the connect, since the connect button reads its port
// and rate from those controls.
void ApplyCommandLine(const TCommandLine& commandLine, TfKUVAR& window) {
    if (!commandLine.port.isEmpty())
        window.TopPanel.ePortNo->setEditText(commandLine.port);
    if (!commandLine.baud.isEmpty())
        window.TopPanel.cbBaudrate->setEditText(commandLine.baud);
    if (commandLine.connect)
        Guarded([&] { window.btConnectClick(); });
    // The replay is loaded last, after the controls hold their text; a replay given with --connect
    // never reaches here, as the parse refuses it.
    if (!commandLine.replay.isEmpty())
        Guarded([&] { window.Replay->Load(commandLine.replay); });
}

} // namespace kuvar
