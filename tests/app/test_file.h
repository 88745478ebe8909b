// SPDX-License-Identifier: GPL-3.0-or-later
// A file written for a test: bytes, then (sparseTo) a hole up to that size, as a file cut short
// by a crash or a huge sparse file looks.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace kuvar::test {

inline QString WriteTestFile(const QDir& dir, const char* name, const QByteArray& bytes,
                             qint64 sparseTo = 0) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    if (sparseTo > 0) {
        EXPECT_TRUE(file.resize(sparseTo));
    }
    return path;
}

} // namespace kuvar::test
