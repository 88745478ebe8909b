// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/log_saver.h"

#include "app/user_preferences.h"
#include "base/guard.h"
#include "base/safe_file.h"
#include "charts/long_task.h"
#include "modules/wire_text.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextBlock>

#include <algorithm>
#include <memory>

namespace kuvar {

namespace {
// Preference key for the folder of the last save; SuggestedPath reads it and SaveLogClick writes
// it.
const QString kLogFolderKey = QStringLiteral("Log/Folder");
// The write goes in pieces of 256 KiB, so that the progress is updated, and cancel is checked,
// between pieces.
constexpr qint64 kPiece = 256 * 1024;
} // namespace

// The saver is a child of memo, so Qt deletes it along with Memo1. applyOptions_ is called once
// here with the options loaded from the preferences, so the log uses the kept options before any
// menu choice.
TLogSaver::TLogSaver(QPlainTextEdit* memo, TUserPreferences& preferences,
                     std::function<void()> flushPending,
                     std::function<void(const TLogOptions&)> applyOptions,
                     std::function<void(const QString&)> report)
    : QObject(memo), memo_(memo), preferences_(preferences), flushPending_(std::move(flushPending)),
      applyOptions_(std::move(applyOptions)), report_(std::move(report)),
      options_(TLogOptions::Load(preferences)) {
    applyOptions_(options_);
    // The default chooser is a save dialog; tests replace chooseFile after construction.
    chooseFile = [](QWidget* parent, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, tr("Save Log"), suggested,
                                            tr("Text files (*.txt)"));
    };
    // With CustomContextMenu, a right click emits customContextMenuRequested, which goes to
    // ShowMenu instead of the standard menu.
    memo_->setContextMenuPolicy(Qt::CustomContextMenu);
    ConnectGuarded(memo_, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { ShowMenu(at); });
    // With WidgetShortcut, Ctrl+S fires only while Memo1 has the focus, not anywhere in the
    // window.
    auto* save = new QShortcut(QKeySequence::Save, memo_, nullptr, nullptr, Qt::WidgetShortcut);
    save->setObjectName(QStringLiteral("Memo1SaveShortcut"));
    ConnectGuarded(save, &QShortcut::activated, this, [this] { SaveLogClick(); });
}

void TLogSaver::ShowMenu(const QPoint& at) {
    // A new standard menu is built for each request and owned here, so its actions and their
    // connections go away when exec returns.
    std::unique_ptr<QMenu> menu(memo_->createStandardContextMenu(at));
    menu->setObjectName(QStringLiteral("Memo1Menu"));
    menu->addSeparator();
    // The log's options, each a check mark.
    const struct {
        const char* name;
        const char* text;
        bool TLogOptions::*option;
    } choices[] = {
        {"actLogTimeStamps", QT_TR_NOOP("Time Stamps"), &TLogOptions::timeStamps},
        {"actLogSentFrames", QT_TR_NOOP("Sent Frames"), &TLogOptions::sentFrames},
        {"actLogHexReplies", QT_TR_NOOP("Replies in Hex"), &TLogOptions::hexReplies},
    };
    for (const auto& choice : choices) {
        QAction* action = menu->addAction(tr(choice.text));
        action->setObjectName(QLatin1String(choice.name));
        action->setCheckable(true);
        // The check mark is set before the toggled connection is made, so setting it does not call
        // SetOptions.
        action->setChecked(options_.*choice.option);
        ConnectGuarded(action, &QAction::toggled, this, [this, option = choice.option](bool on) {
            // The current options are copied and only the toggled one changes, so the other two
            // keep their values.
            TLogOptions options = options_;
            options.*option = on;
            SetOptions(options);
        });
    }
    menu->addSeparator();
    QAction* save = menu->addAction(tr("Save Log..."));
    save->setObjectName(QStringLiteral("actSaveLog"));
    // Shows Ctrl+S beside the entry; the QShortcut made in the constructor handles the key while
    // no menu is open.
    save->setShortcut(QKeySequence::Save);
    ConnectGuarded(save, &QAction::triggered, this, [this] { SaveLogClick(); });
    // The point of customContextMenuRequested is in viewport coordinates, so it is mapped from the
    // viewport; exec blocks until the menu closes.
    menu->exec(memo_->viewport()->mapToGlobal(at));
}

QString TLogSaver::SuggestedPath() const {
    return OfferedPath(preferences_, kLogFolderKey, QStringLiteral("kuvar-log"),
                       QStringLiteral("txt"));
}

void TLogSaver::SaveLogClick() {
    const QString path = chooseFile(memo_->window(), SuggestedPath());
    // An empty path means the dialog was cancelled: no folder is kept and nothing is written.
    if (path.isEmpty()) {
        return;
    }
    // The folder is kept before the write, so it is kept even when SaveTo throws.
    KeepFolderOf(preferences_, kLogFolderKey, path);
    SaveTo(path);
}

void TLogSaver::SetOptions(const TLogOptions& options) {
    options_ = options;
    // The options reach the log first and are then written; Keep's false result is ignored, so an
    // option still applies for this run when the file cannot be written.
    applyOptions_(options_);
    options_.Keep(preferences_);
}

QByteArray TLogSaver::LogBytes(qsizetype* lines) const {
    // Pending lines are flushed first, so the bytes include lines the log has not shown yet.
    flushPending_();
    QByteArray bytes;
    if (lines)
        *lines = 0;
    const QTextDocument* doc = memo_->document();
    // An empty log still has one empty block.
    if (doc->blockCount() == 1 && doc->firstBlock().text().isEmpty()) {
        return bytes;
    }
    for (QTextBlock line = doc->firstBlock(); line.isValid(); line = line.next()) {
        // Each block is converted to the line's code page, and every line, the last included, ends
        // with LF.
        bytes += QByteArray::fromStdString(modules::ToWire(line.text()));
        bytes += '\n';
    }
    if (lines)
        *lines = doc->blockCount();
    return bytes;
}

bool TLogSaver::SaveTo(const QString& path) {
    qsizetype lines = 0;
    // The bytes are made before the task starts; the task reads them by reference.
    const QByteArray bytes = LogBytes(&lines);
    const bool saved = charts::RunLongTask(
        memo_->window(), tr("Saving the log"), [&](charts::TTaskProgress& progress) {
            // The writer is made inside the task. A cancel returns before Commit is reached.
            TSafeFileWriter file(path);
            progress.SetTotal(bytes.size());
            // For 600 KiB the pieces start at 0, 256 KiB and 512 KiB, with sizes 256, 256 and 88
            // KiB. An empty log makes no pieces, and Commit runs at once.
            for (qint64 at = 0; at < bytes.size(); at += kPiece) {
                if (progress.Cancelled()) {
                    return false;
                }
                file.Write(bytes.constData() + at, std::min(kPiece, bytes.size() - at));
                progress.SetDone(at);
            }
            file.Commit();
            return true;
        });
    // The report is shown only after a completed save. A cancel returns false silently, and a
    // thrown error goes on to the caller.
    if (saved)
        report_(QStringLiteral("Log saved: %1 (%2 lines)")
                    .arg(QDir::toNativeSeparators(path))
                    .arg(lines));
    return saved;
}

} // namespace kuvar
