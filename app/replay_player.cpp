// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/replay_player.h"

#include "app/link_view.h"
#include "base/guard.h"
#include "modules/measurement_parse.h"
#include "modules/wire_text.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <limits>

namespace kuvar {

// The pacer.

void TReplayPacer::Anchor(std::int64_t positionMs, std::int64_t nowNs) {
    anchorMs_ = positionMs;
    anchorNs_ = nowNs;
}

void TReplayPacer::Rebase(std::int64_t positionMs, std::int64_t nowNs) {
    // As fast as possible the rows fed say where the replay is; else the clock does (a gap
    // between rows is part of the recording's time).
    const std::int64_t reached = speed_ == kAsFastAsPossible ? positionMs : DueMs(nowNs);
    Anchor(reached, nowNs);
}

void TReplayPacer::SetSpeed(double speed, std::int64_t positionMs, std::int64_t nowNs) {
    // The time reached is taken at the old speed before the new one counts. Anchored at 1000 ms, 2
    // s later at speed 1 the replay stands at 3000 ms. Set to 10, it is anchored there, and one
    // more second brings it to 13000 ms.
    Rebase(positionMs, nowNs);
    // A negative speed becomes 0, which is as fast as possible.
    speed_ = std::max(0.0, speed);
}

void TReplayPacer::SetPaused(bool paused, std::int64_t positionMs, std::int64_t nowNs) {
    // Setting the same state again keeps the anchor, so a repeated pause or play does not move the
    // replay's time.
    if (paused == paused_)
        return;
    Rebase(positionMs, nowNs);
    paused_ = paused;
}

std::int64_t TReplayPacer::DueMs(std::int64_t nowNs) const {
    // Paused, the time stays where the last rebase left it, so no row past it is due.
    if (paused_)
        return anchorMs_;
    if (speed_ == kAsFastAsPossible)
        return std::numeric_limits<std::int64_t>::max();
    // 500 ms after an anchor at 5000 ms, at speed 10, rows up to 10000 ms are due.
    const double elapsedMs = static_cast<double>(nowNs - anchorNs_) / 1e6;
    return anchorMs_ + static_cast<std::int64_t>(elapsedMs * speed_);
}

// The feed.

TReplayFeed::TReplayFeed(ILinkView& view, modules::TMeasurementViews& views,
                         std::function<TLogOptions()> logOptions)
    : view_(view), views_(views), logOptions_(std::move(logOptions)),
      dispatcher_(state_, *this, &views) {
    // The log lines start with the options of the moment; TakeLogOptions takes them again when
    // they change.
    TakeLogOptions();
}

void TReplayFeed::TakeLogOptions() {
    logLines_.SetOptions(logOptions_ ? logOptions_() : TLogOptions());
}

void TReplayFeed::Feed(const TReplayRow& row, std::int64_t steadyBaseNs) {
    // The steady time keeps the rows' spacing. With steadyBaseNs set so that a first row at 1000
    // ms falls now, a row at 1250 ms arrives 250 ms after it.
    const protocol::ArrivalTime at{row.unixMs, steadyBaseNs + row.unixMs * 1'000'000};
    using K = TReplayRow::TKind;
    switch (row.kind) {
    case K::Frame:
        if (!row.gy) {
            if (const auto reading = modules::ParseAcFrame(row.raw)) {
                modules::TAcView& ac = views_.AcView;
                // Only a frame whose raw text parses sets the offsets; otherwise the last ones
                // stay. A reading of 1.25 with 1.00 recorded gives an offset of 0.25.
                ac.AcOffsetX = reading->x - row.values[0];
                ac.AcOffsetY = reading->y - row.values[1];
                ac.AcOffsetZ = reading->z - row.values[2];
            }
        }
        // KUVAR-AC frames, after their offsets, go on to the dispatcher as KUVAR-GY frames do.
        [[fallthrough]];
    case K::Reply:
        // A frame is read as the stream's frames are; any other reply is only logged.
        state_.RxMode = row.kind == K::Reply ? protocol::RxModes::LogOnly
                        : row.gy             ? protocol::RxModes::GyStream
                                             : protocol::RxModes::AcStream;
        dispatcher_.HandleReply(row.raw, at);
        break;
    case K::Sent:
        // Sent rows reach the log only when it shows frames sent; the row's text gets a carriage
        // return before the log lines format it.
        if (logLines_.Options().sentFrames)
            view_.AppendLog(logLines_.Sent(row.raw + '\r', at));
        break;
    case K::Link:
        view_.ShowStatus0(QStringLiteral("%1 (%2).")
                              .arg(row.deviceLost ? QStringLiteral("Device disconnected")
                                                  : QStringLiteral("Reconnected"),
                                   QFile::decodeName(QByteArray::fromStdString(row.port))));
        break;
    case K::Lost:
        view_.ShowStatus0(QStringLiteral("Recording: %1 rows lost here, the disk did not keep up")
                              .arg(QString::fromStdString(row.raw)));
        break;
    }
}

void TReplayFeed::AppendLog(const std::string& line, const protocol::ArrivalTime& at) {
    // With any log option on, the line is formatted with its arrival time; otherwise only its wire
    // text is converted.
    if (logLines_.Options().Any())
        view_.AppendLog(logLines_.Reply(line, at));
    else
        view_.AppendLog(modules::FromWire(line));
}

// The player.

TReplayPlayer::TReplayPlayer(std::unique_ptr<TRecordingReader> reader,
                             const TRecordingSummary& summary,
                             std::function<void(const TReplayRow&, std::int64_t)> feed,
                             std::function<void()> reset)
    : reader_(std::move(reader)), summary_(summary), feed_(std::move(feed)),
      reset_(std::move(reset)) {
    timer_.setInterval(kTickMs);
    // The timer is started only by SetPaused, Play or JumpTo, so nothing is fed until one of them
    // runs.
    ConnectGuarded(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    positionMs_ = summary_.firstMs;
    // The steady base puts the recording's first row at the moment the player is made.
    steadyBaseNs_ = NowNs() - summary_.firstMs * 1'000'000;
    pacer_.Anchor(positionMs_, NowNs());
}

std::int64_t TReplayPlayer::NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TReplayPlayer::Play() {
    // A replay that ran to its end starts again from its first row, through a jump that clears the
    // views.
    if (finished_)
        JumpTo(summary_.firstMs);
    // From where the replay stands now, not from when it was made or last ran.
    if (!pacer_.Paused())
        pacer_.Anchor(positionMs_, NowNs());
    SetPaused(false);
}

void TReplayPlayer::SetPaused(bool paused) {
    pacer_.SetPaused(paused, positionMs_, NowNs());
    // Pausing does not stop the timer here; Tick stops it on its next turn unless a jump is
    // running.
    if (!paused && !finished_)
        timer_.start();
    if (changed)
        changed();
}

void TReplayPlayer::SetSpeed(double speed) {
    pacer_.SetSpeed(speed, positionMs_, NowNs());
    if (changed)
        changed();
}

void TReplayPlayer::Restart() {
    reset_();
    // The reader goes back to its first row and the row held back is dropped, so feeding starts
    // over on cleared views. The pacer and finished_ are left to the caller.
    reader_->Rewind();
    havePending_ = false;
    framesFed_ = 0;
    positionMs_ = summary_.firstMs;
    steadyBaseNs_ = NowNs() - summary_.firstMs * 1'000'000;
}

void TReplayPlayer::JumpTo(std::int64_t positionMs) {
    positionMs = std::clamp(positionMs, summary_.firstMs, summary_.lastMs);
    // Behind the replay, or after its end, the views are cleared and rows are fed again from the
    // first. Ahead of it, feeding goes on from where it stands. At 5000 ms, a jump to 3000 ms
    // feeds the rows up to 3000 anew; a jump to 9000 ms feeds only those after 5000.
    if (positionMs < positionMs_ || finished_) {
        Restart();
        finished_ = false;
    }
    jumping_ = true;
    jumpMs_ = positionMs;
    // The timer runs the jump even while paused, since Tick feeds up to jumpMs_ whatever the pace.
    timer_.start();
    if (changed)
        changed();
}

void TReplayPlayer::Tick() {
    if (finished_) {
        timer_.stop();
        return;
    }
    const std::int64_t started = NowNs();
    // During a jump, rows are due up to the time asked for, whatever the speed or the pause.
    const std::int64_t due = jumping_ ? jumpMs_ : pacer_.DueMs(started);
    bool fed = false;
    bool atEnd = false;
    try {
        for (int n = 0;; ++n) {
            // pending_ holds a row already read but not yet due, kept across turns so that it is
            // neither lost nor read twice.
            if (!havePending_) {
                if (!reader_->Next(pending_)) {
                    atEnd = true;
                    break;
                }
                havePending_ = true;
            }
            if (pending_.unixMs > due)
                break;
            havePending_ = false;
            // A row earlier than the one before (a clock set back while recording) does not
            // move the replay back.
            positionMs_ = std::max(positionMs_, pending_.unixMs);
            if (pending_.kind == TReplayRow::TKind::Frame)
                ++framesFed_;
            fed = true;
            // A frame the views refuse goes to the error line, as a live one does, and the
            // replay goes on.
            Guarded([this] { feed_(pending_, steadyBaseNs_); });
            // The clock is read only every 32 rows (n of 31, 63, …). After 25 ms of feeding, the
            // turn ends and the next tick goes on.
            if ((n & 31) == 31 && NowNs() - started > kSliceNs)
                break;
        }
    } catch (const std::exception& e) {
        // The file itself (changed or gone since it was read through): the replay ends here.
        finished_ = true;
        jumping_ = false;
        timer_.stop();
        if (failed)
            failed(QString::fromStdString(e.what()));
        if (changed)
            changed();
        return;
    }
    // A jump is done when the file ends or the next row lies beyond its time. A turn cut short by
    // the slice leaves it running for the next tick.
    const bool jumpDone = jumping_ && (atEnd || (havePending_ && pending_.unixMs > jumpMs_));
    if (jumpDone) {
        jumping_ = false;
        positionMs_ = std::max(positionMs_, jumpMs_);
        // The pace resumes from the time jumped to, not from where the jump began.
        pacer_.Anchor(positionMs_, NowNs());
    }
    if (atEnd) {
        finished_ = true;
        timer_.stop();
    } else if (pacer_.Paused() && !jumping_) {
        timer_.stop();
    }
    if ((fed || jumpDone || atEnd) && changed)
        changed();
}

} // namespace kuvar
