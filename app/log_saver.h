// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/log_options.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QPlainTextEdit;
class QPoint;

namespace kuvar {

class TUserPreferences;

// Memo1's context menu beyond the standard edit actions: what the log shows (TLogOptions, kept in
// kuvar.conf) and Save Log.
//
// Saves the receive log Memo1 to a text file, from the menu or with Ctrl+S while Memo1 has the
// focus: every line the log holds, as shown, the ones still waiting to be shown included, one
// per line in the line's code page (949), through the safe writer, with a progress dialog when
// the write takes long. A failure shows in the error line; a save says so in status panel 0.
class TLogSaver : public QObject {
public:
    // flushPending shows the lines the log has not shown yet; applyOptions hands the log options
    // to what makes the lines (now, with the kept ones, and at each change); report shows the
    // line that says what a save did.
    TLogSaver(QPlainTextEdit* memo, TUserPreferences& preferences,
              std::function<void()> flushPending,
              std::function<void(const TLogOptions&)> applyOptions,
              std::function<void(const QString&)> report);

    // Asks for a file name; replaceable so that tests run without a dialog. Empty: not chosen.
    std::function<QString(QWidget* parent, const QString& suggested)> chooseFile;

    // The context menu's "Save Log..." and Ctrl+S.
    void SaveLogClick();
    // Writes the log to path and says "Log saved: <path> (<lines> lines)"; false when the
    // operator cancelled the write. Throws EFileError.
    bool SaveTo(const QString& path);
    const TLogOptions& Options() const { return options_; }
    // A choice of the menu: applied, and kept in kuvar.conf.
    void SetOptions(const TLogOptions& options);
    // The file's bytes: each line in code page 949, ended by LF; lines counts them.
    QByteArray LogBytes(qsizetype* lines = nullptr) const;
    QString SuggestedPath() const;

private:
    void ShowMenu(const QPoint& at);

    QPlainTextEdit* memo_;
    TUserPreferences& preferences_; // the folder of the last save
    std::function<void()> flushPending_;
    std::function<void(const TLogOptions&)> applyOptions_;
    std::function<void(const QString&)> report_;
    TLogOptions options_;
};

} // namespace kuvar
