// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/user_preferences.h"

#include "base/platform_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace kuvar {

bool UsablePreferencesFile(const QString& path, qint64 maxBytes) {
    const TPathState state = PathState(path);
    if (state.kind == TPathState::Missing)
        return true;
    return state.kind == TPathState::Regular && state.size <= maxBytes;
}

namespace {

// The longest a save waits for another program's hold on the file (another window of this
// program saving at the same moment takes a few milliseconds).
constexpr int kLockWaitMs = 1000;

// QSettings' sync takes a QLockFile on "<file>.lock" and waits for it without end: it would block
// in the open of a FIFO there and retry a folder for ever, and it waits for a live holder. The
// lock is tried here first, with a bounded wait, and only a regular file (or none) is tried.
bool LockCanBeTaken(const QString& lockPath) {
    const TPathState::TKind kind = NodeState(lockPath).kind;
    if (kind == TPathState::Failed || kind == TPathState::Other)
        return false;
    // The folder is made as QSettings makes it for its file.
    if (!QDir().mkpath(QFileInfo(lockPath).absolutePath()))
        return false;
    QLockFile probe(lockPath);
    if (!probe.tryLock(kLockWaitMs))
        return false;
    probe.unlock();
    return true;
}

} // namespace

TUserPreferences::TUserPreferences(const QString& path) : path_(path) {
    // QSettings reads at construction; a file that is not ours to read is never opened.
    if (!path_.isEmpty() && UsablePreferencesFile(path_))
        settings_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
}

TUserPreferences::~TUserPreferences() = default;

QVariant TUserPreferences::Value(const QString& key, const QVariant& fallback) const {
    if (const auto set = setThisRun_.find(key); set != setThisRun_.end())
        return set->second;
    return settings_ ? settings_->value(key, fallback) : fallback;
}

void TUserPreferences::SetValue(const QString& key, const QVariant& value) {
    // Handed to QSettings only by Save: QSettings writes what it holds when destroyed, and that
    // write would take its unbounded lock.
    setThisRun_[key] = value;
}

bool TUserPreferences::Save() {
    if (!settings_ || !UsablePreferencesFile(path_) ||
        !LockCanBeTaken(path_ + QStringLiteral(".lock")))
        return false;
    for (const auto& [key, value] : setThisRun_)
        settings_->setValue(key, value);
    // QSettings writes a temporary file and renames it into place when whole.
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

QString OfferedFolder(const TUserPreferences& preferences, const QString& key) {
    const QString kept = preferences.Value(key).toString();
    if (!kept.isEmpty() && QFileInfo(kept).isDir())
        return kept;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString OfferedPath(const TUserPreferences& preferences, const QString& key, const QString& stem,
                    const QString& suffix) {
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return QDir(OfferedFolder(preferences, key))
        .filePath(QStringLiteral("%1-%2.%3").arg(stem, now, suffix));
}

void KeepFolderOf(TUserPreferences& preferences, const QString& key, const QString& path) {
    preferences.SetValue(key, QFileInfo(path).absolutePath());
    preferences.Save();
}

} // namespace kuvar
