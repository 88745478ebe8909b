// SPDX-License-Identifier: GPL-3.0-or-later
// The operating system's side of the chart history file: an unnamed file, room taken in it,
// chunks mapped from it, and anonymous memory where it fails. One implementation per platform
// (history_store_posix.cpp, history_store_win.cpp).
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace kuvar::charts::history_store {

using THandle = std::intptr_t;
constexpr THandle kNoFile = -1;

// Chunk sizes and offsets in the file are whole multiples of this.
std::size_t Granularity();
// A file in folder that goes with the program however it ends, or kNoFile and why.
THandle OpenUnnamed(const QString& folder, QString& why);
void Close(THandle file);
// Takes bytes of room at offset before anything is stored there; false and why when it cannot.
bool TakeRoom(THandle file, qint64 offset, std::size_t bytes, QString& why);
// Gives the room back (the offset is used again later).
void GiveBack(THandle file, qint64 offset, std::size_t bytes);
// The bytes at offset mapped for reading and writing, or null and why.
void* Map(THandle file, qint64 offset, std::size_t bytes, QString& why);
// Memory of its own, or null.
void* MapMemory(std::size_t bytes);
void Unmap(void* data, std::size_t bytes);
// The bytes this user may still take on folder's file system; false when nothing is known.
bool FreeBytes(const QString& folder, qint64& bytes);

} // namespace kuvar::charts::history_store
