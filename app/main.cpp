// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_exception.h"
#include "app/app_paths.h"
#include "app/command_line.h"
#include "app/display_check.h"
#include "app/interface_language.h"
#include "app/main_window.h"
#include "app/platform_start.h"
#include "app/quit_signals.h"
#include "app/user_preferences.h"

#include <cstdio>
#include <memory>

using namespace kuvar;

int main(int argc, char* argv[]) {
    PrepareProcess();
    // Before any application object, so that --help and --version need no display.
    const TCommandLine commandLine = ParseCommandLine(ArgumentsOf(argc, argv));
    if (commandLine.action != TCommandLine::TAction::RunWindow)
        return ReportCommandLine(commandLine);
    if (const QString missing = MissingDisplay(); !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(CannotOpenDisplayMessage(missing)));
        return 1;
    }
    std::unique_ptr<TKuvarApplication> application;
    {
        const TDisplayStartGuard displayStart;
        application = std::make_unique<TKuvarApplication>(argc, argv);
    }
    TKuvarApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("kuvar"));
    // The desktop entry's name: X11's WM_CLASS and Wayland's application ID are both "kuvar".
    QGuiApplication::setDesktopFileName(QStringLiteral("kuvar"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    InstallPlatformFaces();
    const TAppPaths paths = AppPathsFor(commandLine, DefaultAppPaths());
    InstallLanguage(ChooseLanguage(commandLine.language, TUserPreferences(paths.preferencesFile)));
    TfKUVAR window(paths);
    QuitWhenClosed(window);
    window.show();
    ApplyCommandLine(commandLine, window);
    // A logout, a closed terminal or Ctrl+C closes the window as its Close button does; from
    // here on, when the window has taken the command line's options.
    CloseOnQuitSignals(&window, [&window] { window.CloseUnattended(); });
    return app.exec();
}
