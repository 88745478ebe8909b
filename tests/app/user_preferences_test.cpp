// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/user_preferences.h"

#include "qstring_print.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <vector>

using namespace kuvar;

namespace {

// HOME and the XDG folders moved into a temporary home for the test's length.
class TTemporaryHome {
public:
    TTemporaryHome() {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
            saved_.push_back({name, qgetenv(name)});
        qputenv("HOME", dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral(".config")).toLocal8Bit());
    }
    ~TTemporaryHome() {
        for (const auto& [name, value] : saved_)
            qputenv(name, value);
    }
    QTemporaryDir dir;

private:
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

} // namespace

// A folder chosen once is offered again, in this run even where nothing can be kept, and in the
// next run from kuvar.conf; a kept folder that has gone gives way to the documents folder, and a
// fresh account without one to the home folder, never to the program's working folder.
TEST(UserPreferences, TheFolderOfferedIsTheLastOneThenDocumentsThenHome) {
    if (QSysInfo::productType() == QLatin1String("windows"))
        GTEST_SKIP() << "Windows names the documents and home folders itself, not by HOME";
    TTemporaryHome home;
    const QString key = QStringLiteral("Recording/Folder");
    TUserPreferences none{QString()};
    EXPECT_EQ(OfferedFolder(none, key), home.dir.path()) << "no documents folder yet";
    ASSERT_TRUE(QDir(home.dir.path()).mkdir(QStringLiteral("Documents")));
    EXPECT_EQ(OfferedFolder(none, key), home.dir.filePath(QStringLiteral("Documents")));

    const QString runs = home.dir.filePath(QStringLiteral("runs"));
    ASSERT_TRUE(QDir().mkpath(runs));
    KeepFolderOf(none, key, runs + QStringLiteral("/a.csv"));
    EXPECT_EQ(OfferedFolder(none, key), runs) << "held for the run without a file";

    const QString conf = home.dir.filePath(QStringLiteral("kuvar.conf"));
    {
        TUserPreferences kept(conf);
        KeepFolderOf(kept, key, runs + QStringLiteral("/b.csv"));
    }
    EXPECT_EQ(OfferedFolder(TUserPreferences(conf), key), runs) << "kept in kuvar.conf at once";
    ASSERT_TRUE(QDir(runs).removeRecursively());
    EXPECT_EQ(OfferedFolder(TUserPreferences(conf), key),
              home.dir.filePath(QStringLiteral("Documents")));
}

// The save takes the lock "<file>.lock" beside kuvar.conf. One that is a FIFO (whose open would
// block), a folder (which would be retried for ever) or held by someone else fails the save at
// once or after a bounded wait; the value still holds for the run, the node is left as it was,
// and the next save after the lock is free keeps the value. Dropping the preferences with the
// lock still blocked writes nothing either (QSettings would otherwise flush on destruction).
TEST(UserPreferences, ALockThatCannotBeHadFailsTheSaveInsteadOfWaiting) {
    struct TLockCase {
        const char* what;
        std::function<bool(const QString&)> make;
        // Whether the lock's node is still what was made while blocked; empty for a held lock.
        std::function<bool(const QFileInfo&)> unchanged;
    };
    std::vector<TLockCase> cases = {
        {"folder", [](const QString& lock) { return QDir().mkdir(lock); },
         [](const QFileInfo& node) { return node.isDir(); }},
        {"held", [](const QString&) { return true; }, nullptr},
    };
#ifndef _WIN32
    // Windows has no FIFOs in the file system.
    cases.push_back({"FIFO", [](const QString& lock) { return ::mkfifo(qPrintable(lock), 0600) == 0; },
                     [](const QFileInfo& node) {
                         return node.exists() && !node.isFile() && !node.isDir() &&
                                !node.isSymLink();
                     }});
#endif
    const QString key = QStringLiteral("Window/Maximized");
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString conf = dir.filePath(QStringLiteral("kuvar.conf"));
        const QString lock = conf + QStringLiteral(".lock");
        ASSERT_TRUE(c.make(lock)) << c.what;
        auto holder = std::make_unique<QLockFile>(lock);
        if (!c.unchanged) {
            ASSERT_TRUE(holder->tryLock(0)) << c.what;
        }
        {
            TUserPreferences dropped(conf);
            dropped.SetValue(key, true);
        }
        TUserPreferences preferences(conf);
        preferences.SetValue(key, true);
        EXPECT_FALSE(preferences.Save()) << c.what;
        EXPECT_TRUE(preferences.Value(key).toBool()) << c.what;
        EXPECT_FALSE(QFileInfo::exists(conf)) << c.what;
        if (c.unchanged) {
            EXPECT_TRUE(c.unchanged(QFileInfo(lock))) << c.what;
        }

        holder.reset();
        if (c.unchanged) {
            ASSERT_TRUE(QFile::remove(lock) || QDir().rmdir(lock)) << c.what;
        }
        EXPECT_TRUE(preferences.Save()) << c.what;
        EXPECT_TRUE(TUserPreferences(conf).Value(key).toBool()) << c.what;
    }
}
