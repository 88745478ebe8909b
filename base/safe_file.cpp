// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/safe_file.h"

#include <system_error>

namespace kuvar {

QString FileErrorMessage(TFileAction action, const QString& path, const QString& why) {
    // Stays "open" for a value outside the four listed actions.
    const char* verb = "open";
    switch (action) {
    case TFileAction::Open:
        verb = "open";
        break;
    case TFileAction::Read:
        verb = "read";
        break;
    case TFileAction::Create:
        verb = "create";
        break;
    case TFileAction::Write:
        verb = "write";
        break;
    }
    // Write, "a.cfg" and "No space left on device" give "Cannot write a.cfg: No space left on
    // device".
    return QStringLiteral("Cannot %1 %2: %3").arg(QLatin1String(verb), path, why);
}

QString ErrnoText(int error) {
    // Uses the system's errno text, decoded from the local 8-bit encoding.
    return QString::fromLocal8Bit(std::generic_category().message(error));
}

// what() carries the whole message, while Why() keeps the bare reason.
EFileError::EFileError(TFileAction action, const QString& path, const QString& why)
    : std::runtime_error(FileErrorMessage(action, path, why).toStdString()), action_(action),
      path_(path), why_(why) {}

// If Write or Commit throws, the writer's destructor cancels, which removes the temporary as the
// exception leaves.
void WriteFileSafely(const QString& path, const QByteArray& data) {
    TSafeFileWriter writer(path);
    writer.Write(data);
    writer.Commit();
}

} // namespace kuvar
