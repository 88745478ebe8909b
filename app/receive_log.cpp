// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/receive_log.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace kuvar {

TReceiveLog::TReceiveLog(QPlainTextEdit* memo) : memo_(memo) {
    memo_->setMaximumBlockCount(kMaxLines);
    clock_.start();
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { Flush(); });
}

QString TReceiveLog::Shown(const QString& reply) {
    const auto isControl = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
    const qsizetype length = reply.size();
    if (length <= kMaxLineChars && std::none_of(reply.begin(), reply.end(), isControl))
        return reply; // every reply of a stream: no copy
    // Caret notation ("^@" for NUL, "^?" for DEL): the window's fonts have no control pictures.
    QString shown;
    shown.reserve(std::min(length, kMaxLineChars) + 40);
    for (const QChar c : QStringView(reply).left(kMaxLineChars)) {
        if (isControl(c)) {
            shown += QLatin1Char('^');
            shown += QLatin1Char(static_cast<char>(c.unicode() ^ 0x40));
        } else {
            shown += c;
        }
    }
    if (length > kMaxLineChars)
        shown += QStringLiteral(" \u2026 [cut: %1 characters in all]").arg(length);
    return shown;
}

void TReceiveLog::Add(const QString& line) {
    pending_ << Shown(line);
    pendingChars_ += pending_.back().size() + 1;
    // Lines that the bounds would remove at once need not wait for it.
    while (pending_.size() > kMaxLines || pendingChars_ > kMaxChars) {
        pendingChars_ -= pending_.front().size() + 1;
        pending_.removeFirst();
    }
    if (timer_.isActive())
        return;
    const qint64 wait = lastAppend_ < 0 ? 0 : lastAppend_ + kSpacingMs - clock_.elapsed();
    timer_.start(static_cast<int>(std::max<qint64>(0, wait)));
}

void TReceiveLog::Clear() {
    pending_.clear();
    pendingChars_ = 0;
    timer_.stop();
    memo_->clear();
    blankLine_ = false;
}

void TReceiveLog::Flush() {
    timer_.stop();
    if (pending_.isEmpty())
        return;
    // While the view's updates are held, scrolling to the new last line does not lay out every
    // line it passes to work out how far the picture moves; the view is then painted whole (as
    // a stream's appends repaint it anyway), laying out only the lines it shows.
    QWidget* view = memo_->viewport();
    const bool hold = view->updatesEnabled();
    view->setUpdatesEnabled(false);
    TrimFor(pending_.size(), pendingChars_);
    // After an empty first reply the new lines go below its empty line.
    const bool belowBlank = blankLine_ && memo_->document()->isEmpty();
    memo_->appendPlainText(belowBlank ? QLatin1Char('\n') + pending_.join(QLatin1Char('\n'))
                                      : pending_.join(QLatin1Char('\n')));
    blankLine_ = memo_->document()->isEmpty();
    view->setUpdatesEnabled(hold);
    pending_.clear();
    pendingChars_ = 0;
    lastAppend_ = clock_.elapsed();
}

// Removes the oldest lines that `lines` new ones of `chars` characters would push past the
// bounds. The document would trim lines itself, but it walks the removed lines one by one and
// lays each out first: with a full log, that was four fifths of every append.
void TReceiveLog::TrimFor(qsizetype lines, qsizetype chars) {
    QTextDocument* doc = memo_->document();
    const qsizetype excessLines = doc->blockCount() + lines - kMaxLines;
    const qsizetype excessChars = doc->characterCount() + chars - kMaxChars;
    if (excessLines <= 0 && excessChars <= 0)
        return;
    qsizetype removedLines = 0;
    qsizetype removedChars = 0;
    QTextBlock keep = doc->firstBlock();
    while (keep.isValid() && (removedLines < excessLines || removedChars < excessChars)) {
        ++removedLines;
        removedChars += keep.length();
        keep = keep.next();
    }
    if (!keep.isValid()) {
        memo_->clear(); // everything goes
        blankLine_ = false;
        return;
    }
    // The append that follows sets the scroll bars for what the log then holds. Told of the
    // removal on its own, the view would first shrink their range and the append widen it again:
    // with a full log that repaints the vertical bar at every append although it ends as it was.
    // The layout still takes in the removal; only its signals to the view wait for the append.
    const QSignalBlocker quiet(doc->documentLayout());
    QTextCursor cut(doc);
    // Inside an edit block the cursor does not lay out the line it lands on to know its x.
    cut.beginEditBlock();
    cut.setPosition(keep.position(), QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    cut.endEditBlock();
}

} // namespace kuvar
