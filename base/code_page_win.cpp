// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/code_page.h"

#include <windows.h>

namespace kuvar {

namespace {
constexpr UINT kKorean = 949;
}

// Two passes: the first, with no buffer, returns the byte count, and the second fills the buffer.
// An empty string returns early, since a length of zero makes the call fail.
QByteArray ToCodePage949(const QString& text) {
    if (text.isEmpty())
        return {};
    // On Windows wchar_t is 16-bit UTF-16, the same units QString holds.
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = static_cast<int>(text.size());
    const int size = ::WideCharToMultiByte(kKorean, 0, wide, length, nullptr, 0, nullptr, nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    ::WideCharToMultiByte(kKorean, 0, wide, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

QString FromCodePage949(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return {};
    const int length = static_cast<int>(bytes.size());
    const int size = ::MultiByteToWideChar(kKorean, 0, bytes.data(), length, nullptr, 0);
    // Sized to the UTF-16 unit count that the first pass reported.
    QString text(size, Qt::Uninitialized);
    ::MultiByteToWideChar(kKorean, 0, bytes.data(), length,
                          reinterpret_cast<wchar_t*>(text.data()), size);
    return text;
}

} // namespace kuvar
