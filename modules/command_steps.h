// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "protocol/deferred_actions.h"
#include "protocol/link_state.h"
#include "protocol/transaction_host.h"
#include "protocol/transactions.h"

#include "base/guard.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

// The commands both module pages have, and the one runner of their configuration commands.
namespace kuvar::modules {

// A control's text (ControlText) as the line carries it, in code page 949, and back.
std::string TextOf(const QWidget* control);
void SetTextOf(QWidget* control, const std::string& text);

// A retried send of up to `tries` frames.
protocol::SendOutcome SendRetried(protocol::LinkState& state, protocol::ITransactionHost& host,
                                  std::function<std::string()> command, int waitMs,
                                  protocol::EndTest endTest, int tries = 6);

// What sets one module's commands apart from the other's, as data.
struct TModuleProfile {
    // One query of the ID Find: to every module ("0") or to the ID found before it, with its
    // command word (none: "<0>").
    struct TIdQuery {
        bool toEveryModule;
        const char* word;
    };

    protocol::Page page;
    std::int32_t idQueryMode; // RxMode while the ID Find waits
    std::int32_t versionMode; // RxMode while Version? waits
    std::int32_t streamMode;  // RxMode of SaveSetting and Start
    std::vector<TIdQuery> idQueries;
    const char* product; // the version text names it, or notProduct is shown
    const char* notProduct;
    int startDelayMs; // between naming the start and arming Timer1; 0: none
};

// The controls of a page that the shared commands read and write.
struct TModuleControls {
    QWidget* id;      // the ID every command goes to, read again before every send
    QWidget* newId;   // ID Change's new ID
    QWidget* version; // the version text of the last Version?
};

// The controls of a module page whose texts the settings file keeps, as typed.
struct TStoredControls {
    QLineEdit* id;
    QLineEdit* newId;
    QComboBox* rate;
    QComboBox* scale;
    QLineEdit* interval;
    QComboBox* mode;
};

// One configuration command: the stream stopped first, RxMode 0, the question about the
// control's text (a No puts the remembered value back), the port test, the command sent until
// LastFrame holds endPart, then SendSave for the page's ID. Its replies are only logged.
struct TConfigCommand {
    QPushButton* button;
    QWidget* value; // the control whose text is asked about and sent
    protocol::TMessage (*question)(const std::string& value);
    // "<" id " " word " " value ">"; null: the rate's "<" id " SPEED " n ">", and a rate the
    // module has no command for is refused (std::invalid_argument) before anything is done.
    const char* word;
    int waitMs;          // after each send
    int tries;           // 1: sent once, without waiting for an answer
    const char* endPart; // the answer: LastFrame contains it
    // Where the value is remembered when the control's list drops down or it is clicked, its
    // text as a number (rememberedDefault when none); null: a No leaves the control as it is.
    std::int32_t* remembered = nullptr;
    std::int32_t rememberedDefault = 0;
    // Between the sends and SendSave, also after "No answer".
    std::function<void()> afterSends = {};
};

// The commands of one page over the shared link state, with the page's differences as data.
class TModuleCommands {
public:
    TModuleCommands(const TModuleProfile& profile, TModuleControls controls,
                    protocol::LinkState& state, protocol::ITransactionHost& host)
        : profile_(profile), controls_(controls), state_(state), host_(host) {}

    // The click handlers each page had of its own (btACIDFindClick and btGYIDfindClick, ...).
    // "ID Find": the queries of the profile, then Version? and the product check.
    void IdFind();
    // btACVersionClick, btGYVersionClick.
    void Version();
    // btIDchangeClick, btGYNewIDClick; a No puts the remembered new ID back when there is one.
    void IdChange(const std::int32_t* rememberedNewId);
    // The factory reset ("RESTORE"): btACRESTOREClick, btGYRESETClick.
    void Restore();
    // AbColBitBtn3Click, AbColBitBtn4Click.
    void SaveSetting();
    // btACStartClick and btGYSTARTClick, btACStopClick and btGYStopClick: they only name the
    // sequence and arm Timer1 (see protocol::NameSequence).
    void Start();
    void Stop();
    // A row of a page's table: btACBaudrateClick, btACScaleClick, Button7Click, ...
    void Configure(const TConfigCommand& command);
    // The opening of most commands: the stream stopped first, RxMode 0, the question (onNo runs
    // on No) and the port test; false when the command ends there.
    bool StoppedAskedAndOpen(const protocol::TMessage& question,
                             const std::function<void()>& onNo = {});

    // Connects a row's button and rememberer, guarded; the row must outlive its controls.
    void Connect(const TConfigCommand& command, QWidget* context);

    std::string Id() const { return TextOf(controls_.id); }
    protocol::LinkState& State() { return state_; }
    protocol::ITransactionHost& Host() { return host_; }

private:
    const TModuleProfile& profile_;
    TModuleControls controls_;
    protocol::LinkState& state_;
    protocol::ITransactionHost& host_;
};

// Connects button's click to action, guarded, in context.
template <typename Button>
void OnClick(Button* button, const QObject* context, std::function<void()> action) {
    ConnectGuarded(button, &Button::clicked, context, std::move(action));
}

} // namespace kuvar::modules
