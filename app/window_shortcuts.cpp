// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_shortcuts.h"

#include "app/main_window.h"
#include "base/guard.h"

#include <QShortcut>
#include <QStackedWidget>

#include <vector>

namespace kuvar {

namespace {

using TopButton = TAbColBitBtn* TTopPanel::*;
using AcButton = TAbColBitBtn* (modules::TAcPage::*)() const;
using GyButton = TAbColBitBtn* (modules::TGyPage::*)() const;

// A key and its button: on the top panel, or the one of the page shown (ac on the KUVAR-AC page,
// gy on the KUVAR-GY page).
struct TShortcutRow {
    const char* name;
    QKeySequence key;
    // In each row of kShortcuts either top is set or both ac and gy are; a set top wins.
    TopButton top;
    AcButton ac;
    GyButton gy;

    // Returns null on any page other than KUVAR-AC and KUVAR-GY, so F5 and F6 do nothing there.
    TAbColBitBtn* ButtonNow(const TfKUVAR& w) const {
        if (top)
            return w.TopPanel.*top;
        const QWidget* shown = w.PageControl1->currentWidget();
        if (shown == w.AcPage.Sheet())
            return (w.AcPage.*ac)();
        if (shown == w.GyPage.Sheet())
            return (w.GyPage.*gy)();
        return nullptr;
    }
    // Lists both pages' buttons for page rows, so every button gets its key in the tooltip
    // whichever page is showing.
    std::vector<TAbColBitBtn*> Buttons(const TfKUVAR& w) const {
        if (top)
            return {w.TopPanel.*top};
        return {(w.AcPage.*ac)(), (w.GyPage.*gy)()};
    }
};

// The lambdas below capture rows by reference, which holds because this array has static storage
// and outlives the window.
const TShortcutRow kShortcuts[] = {
    {"scPort", QKeySequence(Qt::Key_F2), &TTopPanel::btConnect, nullptr, nullptr},
    {"scAcPage", QKeySequence(Qt::CTRL | Qt::Key_1), &TTopPanel::btAC, nullptr, nullptr},
    {"scGyPage", QKeySequence(Qt::CTRL | Qt::Key_2), &TTopPanel::btGY, nullptr, nullptr},
    {"scStart", QKeySequence(Qt::Key_F5), nullptr, &modules::TAcPage::StartButton,
     &modules::TGyPage::StartButton},
    {"scStop", QKeySequence(Qt::Key_F6), nullptr, &modules::TAcPage::StopButton,
     &modules::TGyPage::StopButton},
    {"scRecord", QKeySequence(Qt::Key_F9), &TTopPanel::btRecord, nullptr, nullptr},
};

} // namespace

void AddWindowShortcuts(TfKUVAR& window) {
    for (const TShortcutRow& row : kShortcuts) {
        auto* shortcut = new QShortcut(row.key, &window);
        shortcut->setObjectName(QLatin1String(row.name));
        ConnectGuarded(shortcut, &QShortcut::activated, &window, [&window, &row] {
            TAbColBitBtn* button = row.ButtonNow(window);
            // A key presses only a button the operator could click; emitting clicked runs the same
            // handlers a mouse click does.
            if (button && button->isVisible() && button->isEnabled())
                emit button->clicked();
        });
        // The button's own tip stays first; a button without one is named by its text.
        const QString key = row.key.toString(QKeySequence::NativeText);
        for (TAbColBitBtn* button : row.Buttons(window)) {
            const QString tip =
                button->toolTip().isEmpty() ? button->accessibleName() : button->toolTip();
            // A tip of "Start" with key F5 becomes "Start (F5)".
            button->setToolTip(QStringLiteral("%1 (%2)").arg(tip, key));
        }
    }
}

} // namespace kuvar
