// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/history_column.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace kuvar::charts {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// lo above hi marks a range with no values: any Widen replaces both bounds, and Range recognises
// emptiness by lo > hi.
constexpr THistoryColumn::TMinMax kEmpty{kInf, -kInf};
// A group covers 256 * 256 = 65536 values.
constexpr qint64 kGroup = THistoryColumn::kBlock * THistoryColumn::kBlock;

void Widen(THistoryColumn::TMinMax& range, double lo, double hi) {
    range.lo = std::min(range.lo, lo);
    range.hi = std::max(range.hi, hi);
}

} // namespace

// Index arithmetic needs the chunk size to be a power of two. Example: 4096 values per chunk gives
// shift_ 12 and mask_ 4095, so index 5000 lies at offset 904 in chunk 1.
THistoryColumn::THistoryColumn(std::shared_ptr<THistoryFile> file, bool summary)
    : file_(std::move(file)), summary_(summary), shift_(std::countr_zero(file_->ChunkValues())),
      mask_(file_->ChunkValues() - 1) {}

void THistoryColumn::Append(double value) {
    // A new chunk is needed only when size_ lies on a chunk boundary and every chunk held is full.
    if ((static_cast<std::size_t>(size_) & mask_) == 0 &&
        (size_ >> shift_) == firstChunk_ + static_cast<qint64>(chunks_.size())) {
        // At the file's limit the oldest chunk makes room, while a whole one stays before the
        // new one: the chart goes on showing at least that many of the newest points.
        if (chunks_.size() >= 2 && file_->AtLimit()) {
            ForgetOldestChunk();
        }
        chunks_.push_back(file_->NewChunk());
        data_.push_back(chunks_.back()->Data());
    }
    data_.back()[static_cast<std::size_t>(size_) & mask_] = value;
    ++size_;
    if (summary_) {
        NoteInBlocks(value);
    }
}

void THistoryColumn::ForgetOldestChunk() {
    chunks_.erase(chunks_.begin());
    data_.erase(data_.begin());
    ++firstChunk_;
    // Example: with 4096 values per chunk, the third forgotten chunk gives firstChunk_ 3 and
    // first_ 12288.
    first_ = firstChunk_ << shift_;
    // A chunk holds whole blocks; a group may begin before first_, and then Range never takes
    // it whole again.
    while (!blocks_.empty() && (firstBlock_ + 1) * kBlock <= first_) {
        blocks_.pop_front();
        ++firstBlock_;
    }
    while (!groups_.empty() && (firstGroup_ + 1) * kGroup <= first_) {
        groups_.pop_front();
        ++firstGroup_;
    }
    file_->NoteForgetting();
}

void THistoryColumn::NoteInBlocks(double value) {
    const qint64 index = size_ - 1;
    if (index % kBlock == 0) {
        blocks_.push_back(kEmpty);
    }
    if (index % kGroup == 0) {
        groups_.push_back(kEmpty);
    }
    // Non-finite values leave the summaries untouched, so a block of NaNs keeps kEmpty.
    if (std::isfinite(value)) {
        Widen(blocks_.back(), value, value);
        Widen(groups_.back(), value, value);
    }
}

void THistoryColumn::Clear() {
    // Snapshots keep their own shared chunks, so clearing the column does not change what they
    // read.
    size_ = 0;
    first_ = firstChunk_ = firstBlock_ = firstGroup_ = 0;
    chunks_.clear();
    data_.clear();
    blocks_.clear();
    groups_.clear();
    blocks_.shrink_to_fit();
    groups_.shrink_to_fit();
}

bool THistoryColumn::Range(qint64 from, qint64 to, double& lo, double& hi) const {
    // Forgotten values and indices past the end are left out; an empty interval after clipping
    // gives false.
    from = std::max(from, first_);
    to = std::min(to, size_);
    TMinMax range = kEmpty;
    auto values = [&](qint64 a, qint64 b) {
        for (qint64 i = a; i < b; ++i) {
            const double v = At(i);
            if (std::isfinite(v)) {
                Widen(range, v, v);
            }
        }
    };
    // Single values up to a block's edge, whole blocks up to a group's edge, whole groups, and
    // the same back down at the other end.
    auto spans = [&](qint64 a, qint64 b, qint64 unit, auto&& inner, auto&& whole) {
        // a is rounded up and b down to whole units, and the edge pieces are handed to the next
        // finer level.
        const qint64 firstWhole = (a + unit - 1) / unit;
        const qint64 endWhole = b / unit;
        if (firstWhole >= endWhole) {
            inner(a, b);
            return;
        }
        inner(a, firstWhole * unit);
        whole(firstWhole, endWhole);
        inner(endWhole * unit, b);
    };
    auto blockRange = [&](qint64 a, qint64 b) {
        for (qint64 i = a; i < b; ++i) {
            const TMinMax& block = blocks_[static_cast<std::size_t>(i - firstBlock_)];
            Widen(range, block.lo, block.hi);
        }
    };
    auto groupRange = [&](qint64 a, qint64 b) {
        for (qint64 i = a; i < b; ++i) {
            const TMinMax& group = groups_[static_cast<std::size_t>(i - firstGroup_)];
            Widen(range, group.lo, group.hi);
        }
    };
    if (from < to) {
        if (!summary_) {
            values(from, to);
        } else {
            // Example: [100, 70000) holds no whole group, so at block level it gives values
            // 100..255, blocks 1..272 and values 69888..69999.
            spans(
                from, to, kGroup,
                [&](qint64 a, qint64 b) {
                    spans(a, b, kBlock, values, [&](qint64 x, qint64 y) { blockRange(x, y); });
                },
                groupRange);
        }
    }
    if (range.lo > range.hi) {
        return false;
    }
    lo = range.lo;
    hi = range.hi;
    return true;
}

// Copies of the chunk pointers keep the chunks alive while the snapshot is held.
THistoryColumn::TSnapshot THistoryColumn::Snapshot() const {
    TSnapshot s;
    s.size_ = size_;
    s.first_ = first_;
    s.firstChunk_ = firstChunk_;
    s.shift_ = shift_;
    s.mask_ = mask_;
    s.chunks_ = chunks_;
    return s;
}

} // namespace kuvar::charts
