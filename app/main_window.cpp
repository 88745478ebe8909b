// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "app/app_exception.h"
#include "app/chart_export_choice.h"
#include "app/chart_preferences.h"
#include "app/paint_pacer.h"
#include "app/port_list.h"
#include "app/tab_order.h"
#include "app/user_preferences.h"
#include "app/window_place.h"
#include "app/window_shortcuts.h"
#include "charts/export_dialog.h"
#include "charts/history_file.h"
#include "modules/control_text.h"
#include "modules/page_builder.h"
#include "modules/page_events.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

// Q_INIT_RESOURCE declares the resource's function in the namespace it is used in.
static void InitAppResource() {
    Q_INIT_RESOURCE(app);
}

namespace kuvar {

namespace {
// The client size of the window's design; kClientHeight also sets the status bar's height in
// BuildStatusBar.
constexpr int kClientWidth = 1133;
constexpr int kClientHeight = 700;

// One picture for each size, so that the platform can take the nearest one.
QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/app/kuvar-%1.png").arg(size), QSize(size, size));
    return icon;
}
} // namespace

TfKUVAR::TfKUVAR(const TAppPaths& paths, QWidget* parent)
    : QWidget(parent), paths_(paths),
      preferences_(std::make_unique<TUserPreferences>(paths.preferencesFile)) {
    // The app resource is registered before ProgramIcon and the rest of construction read anything
    // under ":/app/".
    InitAppResource();
    setObjectName(QStringLiteral("fKUVAR"));
    setWindowTitle(tr("KUVAR 통합프로그램 Ver2.6"));
    setWindowIcon(ProgramIcon());
    QFont windowFont(QStringLiteral("NanumGothic"));
    windowFont.setPointSize(8);
    setFont(windowFont);

    // Build order: the canvas and its surface, then the top panel, the left column and the pages
    // on that surface, then the status bar; the layout then stacks the canvas over the status bar.
    Canvas = new TWindowCanvas(this);
    QWidget* surface = Canvas->Surface();
    TopPanel.Build(surface);
    LeftColumn.Build(surface);
    BuildPages(surface);
    BuildStatusBar();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Canvas, 1);
    layout->addWidget(StatusBar1);
    // The top panel stretches with the window's width, the pages with its height.
    Canvas->StretchWidth(TopPanel.SCPanel1);
    Canvas->StretchHeight(PageControl1);
    SetTabOrder();
    resize(kClientWidth, kClientHeight);
    setMinimumSize(320, 200);

    // Order matters here. The log and the views exist before Link, which takes this window as its
    // view. Recorder and LogSaver take the link, and LogSaver's constructor calls applyOptions at
    // once, which reaches Link->SetLogOptions, so Link must already exist.
    receiveLog_ = std::make_unique<TReceiveLog>(LeftColumn.Memo1);
    Views = std::make_unique<modules::TMeasurementViews>(AcPage, GyPage);
    Link = std::make_unique<TLinkController>(*this, Views.get(), nullptr);
    Ports = std::make_unique<TPortCombo>(TopPanel.ePortNo, SystemPortInfo());
    Recorder = std::make_unique<TRecorder>(
        *Link, *preferences_, TopPanel.btRecord, TopPanel.lbRecord, TopPanel.lbRecordInfo, this,
        [this] { return PageControl1->currentIndex() == 3; },
        [this](const QString& text) { ShowStatus0(text); });
    // A raw pointer: the saver's parent is Memo1, which deletes it.
    LogSaver = new TLogSaver(
        LeftColumn.Memo1, *preferences_, [this] { receiveLog_->Flush(); },
        [this](const TLogOptions& options) { Link->SetLogOptions(options); },
        [this](const QString& text) { ShowStatus0(text); });
    // The replay's hooks: the log options of the link; whether the port is busy (open, or awaiting
    // its device); clearing both charts and the AC samples; showing the GY or AC page through the
    // same handlers as the buttons; and the folder of the recorder's suggested path.
    Replay = std::make_unique<TReplayControl>(
        TReplayHooks{*this, *Views, [this] { return Link->LogOptions(); },
                     [this] { return Link->PortOpen() || Link->AwaitingDevice(); },
                     [this] {
                         AcPage.Chart().ClearClick();
                         GyPage.Chart().ClearClick();
                         Views->AcView.Samples.Clear();
                     },
                     [this](bool gy) { gy ? btGYClick() : btACClick(); },
                     [this] { return QFileInfo(Recorder->SuggestedPath()).absolutePath(); }, this,
                     TopPanel.btRecord});
    // The connections need Link, Views and the built pages, so they come after all of these.
    ConnectHandlers();
    PaintPacer = new TPaintPacer(this);

    // Reconnecting is on when the preference is absent.
    Link->SetReconnect(preferences_->Value(QStringLiteral("Link/Reconnect"), true).toBool());
    // The charts' history on disk, at most this many megabytes (also bounded by the free space).
    charts::THistoryFile::Shared()->SetMaxBytes(
        preferences_->Value(QStringLiteral("History/MaxMegabytes"), 0).toLongLong() << 20);
    RestoreWindowPlace(*this, *preferences_);
    // FormCreate comes last, since it installs the exception handler and fills the built controls
    // from the settings file.
    FormCreate();
}

TfKUVAR::~TfKUVAR() {
    // The recorder holds a reference to the link, so it goes first. The exception handler captures
    // this, so it is cleared before the window is gone.
    Recorder.reset();
    Link.reset();
    SetAppExceptionHandler(nullptr);
}

void TfKUVAR::BuildPages(QWidget* surface) {
    PageControl1 = new QStackedWidget(surface);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The design's place and size of the page area on the surface.
    PageControl1->setGeometry(294, 72, 838, 609);
    const char* names[4] = {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4"};
    QWidget* sheets[4];
    for (int i = 0; i < 4; ++i) {
        sheets[i] = new QWidget;
        sheets[i]->setObjectName(QString::fromLatin1(names[i]));
        PageControl1->addWidget(sheets[i]);
    }
    // Only sheets 2 and 3 get module pages; sheets 0 and 1 stay plain widgets, shown by
    // AbColBitBtn1Click and AbColBitBtn2Click.
    AcPage.Build(sheets[2]);
    GyPage.Build(sheets[3]);
    // The KUVAR-AC page is the design's initial page, shown whatever start-up does.
    PageControl1->setCurrentIndex(2);
}

void TfKUVAR::BuildStatusBar() {
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Fixed widths of panels 0, 1 and 2, in pixels.
    const int widths[3] = {300, 600, 50};
    static constexpr const char* kPanelRoles[3] = {
        "Status panel 0: progress and errors", "Status panel 1: last frame sent", "Status panel 2"};
    for (int i = 0; i < 3; ++i) {
        statusPanels_[i] = new QLabel(StatusBar1);
        statusPanels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The panel's text is its accessible name; the description says what it is.
        statusPanels_[i]->setAccessibleDescription(QString::fromLatin1(kPanelRoles[i]));
        statusPanels_[i]->setFixedWidth(widths[i]);
        statusPanels_[i]->setFrameShape(QFrame::Panel);
        statusPanels_[i]->setFrameShadow(QFrame::Sunken);
        // Latin text from a face that draws U+005C as a backslash (\\.\COM3), Korean from
        // the window's face: NanumGothic draws the backslash as a won sign.
        QFont panelFont = font();
        panelFont.setFamilies({QStringLiteral("DejaVu Sans"), font().family()});
        statusPanels_[i]->setFont(panelFont);
        StatusBar1->addWidget(statusPanels_[i]);
    }
    // The design's status bar: the 700-pixel client area less the surface above it.
    StatusBar1->setFixedHeight(kClientHeight - TWindowCanvas::kDesignHeight);
}

void TfKUVAR::ConnectHandlers() {
    const TTopPanel& top = TopPanel;
    const TLeftColumn& left = LeftColumn;
    // Each control is tied to a handler of this window. The three Send buttons pass their line
    // number 1..3, which ManualLineText turns into index 0..2.
    ConnectGuarded(top.btClose, &TAbColBitBtn::clicked, this, [this] { btCloseClick(); });
    ConnectGuarded(top.btAC, &TAbColBitBtn::clicked, this, [this] { btACClick(); });
    ConnectGuarded(top.btGY, &TAbColBitBtn::clicked, this, [this] { btGYClick(); });
    ConnectGuarded(top.AbColBitBtn1, &TAbColBitBtn::clicked, this, [this] { AbColBitBtn1Click(); });
    ConnectGuarded(top.AbColBitBtn2, &TAbColBitBtn::clicked, this, [this] { AbColBitBtn2Click(); });
    ConnectGuarded(top.btConnect, &TAbColBitBtn::clicked, this, [this] { btConnectClick(); });
    ConnectGuarded(top.btRecord, &TAbColBitBtn::clicked, this, [this] { btRecordClick(); });
    ConnectGuarded(left.bt360Send1, &QPushButton::clicked, this, [this] { bt360SendClick(1); });
    ConnectGuarded(left.bt360Send2, &QPushButton::clicked, this, [this] { bt360SendClick(2); });
    ConnectGuarded(left.bt360Send3, &QPushButton::clicked, this, [this] { bt360SendClick(3); });
    ConnectGuarded(left.btClear, &QPushButton::clicked, this, [this] { btClearClick(); });
    // Enter in a manual line presses its Send button.
    ConnectGuarded(left.edSend1, &QLineEdit::returnPressed, this,
                   [this] { LeftColumn.bt360Send1->click(); });
    ConnectGuarded(left.edSend2, &QLineEdit::returnPressed, this,
                   [this] { LeftColumn.bt360Send2->click(); });
    ConnectGuarded(left.edSend3, &QLineEdit::returnPressed, this,
                   [this] { LeftColumn.bt360Send3->click(); });
    // Ctrl+Q goes through btCloseClick, and so through closeEvent's saving, like the Close button.
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quit->setObjectName(QStringLiteral("scQuit"));
    ConnectGuarded(quit, &QShortcut::activated, this, [this] { btCloseClick(); });
    AddWindowShortcuts(*this);
    // F7 and the AC page's spectrum button both toggle the spectrum dialog; the tooltip names the
    // key as the platform writes it.
    auto* spectrum = new QShortcut(QKeySequence(Qt::Key_F7), this);
    spectrum->setObjectName(QStringLiteral("scSpectrum"));
    ConnectGuarded(spectrum, &QShortcut::activated, this, [this] { btACSpectrumClick(); });
    ConnectGuarded(AcPage.SpectrumButton(), &QPushButton::clicked, this,
                   [this] { btACSpectrumClick(); });
    AcPage.SpectrumButton()->setToolTip(
        tr("Amplitude spectrum of the three axes (%1)")
            .arg(spectrum->key().toString(QKeySequence::NativeText)));
    // Both pages' commands run against the link's shared state, with the link as their host.
    Link->ConnectPage(AcPage);
    Link->ConnectPage(GyPage);
    Views->Connect();
    // Each time a page is shown, its Show handler refreshes its chart and the module labels.
    modules::OnPageShown(AcPage.Sheet(), [this] { TabSheet3Show(); });
    modules::OnPageShown(GyPage.Sheet(), [this] { TabSheet4Show(); });
    ConnectGuarded(AcPage.ChartSaveButton(), &TAbColBitBtn::clicked, this,
                   [this] { ShowChartExport(AcPage.Chart().Chart(), this, *preferences_); });
    ConnectGuarded(GyPage.ChartSaveButton(), &TAbColBitBtn::clicked, this,
                   [this] { ShowChartExport(GyPage.Chart().Chart(), this, *preferences_); });
    // Each chart's preferences are kept in the shared preferences object.
    KeepChartPreferences(AcPage.Chart(), *preferences_);
    KeepChartPreferences(GyPage.Chart(), *preferences_);
}

// A toggle: a visible dialog is closed. Otherwise the dialog is made on first use and shown. It is
// a child of this window and is kept after closing, so its point count and hold state last for the
// run.
void TfKUVAR::btACSpectrumClick() {
    if (AcSpectrum && AcSpectrum->isVisible()) {
        AcSpectrum->close();
        return;
    }
    if (!AcSpectrum) {
        AcSpectrum = new modules::TAcSpectrumDialog(Views->AcView.Samples, this);
        // The point count comes from the preferences, or kDefaultPoints when absent; each change
        // of the box is written to the file at once.
        AcSpectrum->SetPoints(preferences_
                                  ->Value(QStringLiteral("Spectrum/Points"),
                                          modules::TAcSpectrumDialog::kDefaultPoints)
                                  .toInt());
        ConnectGuarded(AcSpectrum->PointsBox, &QComboBox::currentIndexChanged, this, [this] {
            preferences_->SetValue(QStringLiteral("Spectrum/Points"), AcSpectrum->Points());
            preferences_->Save();
        });
        // The chart's Hold holds the spectrum too.
        charts::TChartNavigation& chart = AcPage.Chart().Navigation();
        AcSpectrum->SetChartHeld(chart.Held());
        // AcSpectrum is the receiver, so the connection goes away with the dialog.
        ConnectGuarded(&chart, &charts::TChartNavigation::HeldChanged, AcSpectrum,
                       [this](bool held) { AcSpectrum->SetChartHeld(held); });
    }
    AcSpectrum->show();
    AcSpectrum->raise();
}

void TfKUVAR::SetTabOrder() {
    // The top panel, then the left column, then the page shown.
    std::vector<QWidget*> chain = TabControlsIn(TopPanel.SCPanel1);
    const TLeftColumn& l = LeftColumn;
    for (QWidget* w : InReadingOrder({l.edSend1, l.bt360Send1, l.edSend2, l.bt360Send2, l.edSend3,
                                      l.bt360Send3, l.btClear, l.Memo1}))
        chain.push_back(w);
    for (int i = 0; i < PageControl1->count(); ++i) {
        const std::vector<QWidget*> page = TabControlsIn(PageControl1->widget(i));
        chain.insert(chain.end(), page.begin(), page.end());
    }
    SetTabChain(chain);
}

void TfKUVAR::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The frame's real size is known only once the window is on the screen.
    if (!event->spontaneous())
        QTimer::singleShot(0, this, [this] { Guarded([this] { KeepWindowOnScreen(*this); }); });
}

void TfKUVAR::SetStatusText(int panel, const QString& text) {
    // The panel may be too narrow for its text: the tooltip shows it whole.
    statusPanels_[panel]->setText(text);
    // The same text goes to the tooltip, so a panel too narrow for its text still shows it whole.
    statusPanels_[panel]->setToolTip(text);
}

QString TfKUVAR::StatusText(int panel) const {
    return statusPanels_[panel]->text();
}

void TfKUVAR::ShowAppException(QObject*, const std::exception& e) {
    // The local time is added to the error, and the text is kept in lastErrorText_ for
    // CloseWithoutSaving's question.
    lastErrorText_ = QString::fromUtf8(e.what()) + QStringLiteral(" - ") +
                     QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    SetStatusText(0, lastErrorText_);
}

void TfKUVAR::FormCreate() {
    // The handler is installed first, so failures in the steps that follow show in panel 0.
    SetAppExceptionHandler([this](const std::exception& e) { ShowAppException(this, e); });
    // The closed-port picture of the window's design; a picture that does not load is an error
    // line and no reason to skip the rest of start-up.
    Guarded([this] { ShowPortState(false); });
    // A failing step is shown and skips the rest of start-up.
    Guarded([this] {
        const TUserSetLoad load = [this] {
            try {
                // A short settings file sets leaveSettingsFile_ before the error goes on, so
                // FormClose will not write over that file at closing.
                return LoadUserSet(paths_.settingsFile, UserSetRecord);
            } catch (const EShortSettingsFile&) {
                leaveSettingsFile_ = true;
                throw;
            }
        }();
        // Someone else's file given as the settings file: shown with the defaults, never written.
        leaveSettingsFile_ = load == TUserSetLoad::NotASettingsFile;
        if (leaveSettingsFile_) {
            SetStatusText(0, QStringLiteral("Not a settings file, will not be changed: %1")
                                 .arg(paths_.settingsFile));
        }
        ControlsFromRecord();
        // Any result but Read resets the chart ranges, after the controls have been set from the
        // record.
        if (load != TUserSetLoad::Read) {
            // A new user's charts start from the ranges of the window's design.
            AcPage.Chart().ResetRangeBoxes();
            GyPage.Chart().ResetRangeBoxes();
        }
        // Replies go back to log-only, the ports are listed, and the AC page is shown through
        // btACClick, as its button does.
        Link->ResetRxMode();
        ListPorts();
        btACClick();
    });
}

void TfKUVAR::closeEvent(QCloseEvent* event) {
    bool saved = false;
    // saved is true only when FormClose returns without throwing.
    Guarded([&] {
        FormClose();
        saved = true;
    });
    // A failed save is in panel 0; the window still goes unless the operator chooses to stay.
    if (!saved && !CloseWithoutSaving()) {
        // The operator chose to stay: the close is refused, and the place, the link and closed_
        // stay as they were.
        event->ignore();
        return;
    }
    SaveWindowPlace(*this, *preferences_);
    // The link is told only once the close is certain, and Closed is emitted last; QuitWhenClosed
    // turns it into the application's quit.
    Link->WindowClosing();
    closed_ = true;
    event->accept();
    emit Closed();
}

bool TfKUVAR::CloseWithoutSaving() {
    // An unattended close does not ask: the error goes to stderr and the window closes.
    if (unattendedClose_) {
        std::fprintf(stderr, "kuvar: closing without saving the settings: %s\n",
                     qPrintable(lastErrorText_));
        return true;
    }
    QMessageBox box(QMessageBox::Warning, windowTitle(),
                    tr("설정을 저장하지 못했습니다. 저장하지 않고 닫겠습니까?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("CloseUnsaved"));
    box.setInformativeText(lastErrorText_);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    // While the box is open, CloseUnattended can answer it through this pointer. The pointer is
    // cleared after exec, because the box lives on this stack.
    unsavedQuestion_ = &box;
    const bool close = box.exec() == QMessageBox::Yes;
    unsavedQuestion_ = nullptr;
    // A quit signal that arrives while the box is open sets unattendedClose_, which also makes the
    // answer "close".
    return close || unattendedClose_;
}

void TfKUVAR::CloseUnattended() {
    // A quit signal after the window has closed does nothing.
    if (closed_)
        return;
    unattendedClose_ = true;
    // Already closing and asking about the failed save: the answer is to close.
    if (unsavedQuestion_) {
        unsavedQuestion_->done(QMessageBox::Yes);
        return;
    }
    close();
}

void TfKUVAR::ListPorts() {
    const QString denied = Ports->Refresh();
    // The dialout advice is shown only when no port could be listed and Refresh named a denied
    // one; a list with any port shows nothing.
    if (TopPanel.ePortNo->count() == 0 && !denied.isEmpty()) {
        SetStatusText(
            0,
            QStringLiteral("No permission for %1: add your user to the dialout group").arg(denied));
    }
}

void TfKUVAR::FormClose() {
    // The record is always refreshed from the controls; the file is written unless it must be left
    // as found.
    RecordFromControls();
    if (!leaveSettingsFile_)
        SaveUserSet(paths_.settingsFile, UserSetRecord);
}

namespace {

// A control of a module page that the settings file keeps: one of its stored controls, or a box
// of its chart.
template <auto Member> QWidget* StoredControl(const modules::TModulePage& page) {
    // The member of the page's stored controls that Member points to; ChartBox calls the chart
    // accessor that Box names.
    return page.Stored().*Member;
}
template <auto Box> QWidget* ChartBox(const modules::TModulePage& page) {
    return (page.Chart().*Box)();
}

// The settings record's fields of a module page: the field of the KUVAR-AC page, the field of the
// KUVAR-GY page and the control of that role on the page, in record order.
struct TPageField {
    UserSetField ac;
    UserSetField gy;
    QWidget* (*control)(const modules::TModulePage& page);
};

using F = UserSetField;
using S = modules::TStoredControls;
// Nine rows, each giving the AC field, the GY field and the control that both pages hold in that
// role.
const TPageField kPageFields[] = {
    {F::AcId, F::GyId, StoredControl<&S::id>},
    {F::AcNewId, F::GyNewId, StoredControl<&S::newId>},
    {F::AcBaudrate, F::GyBaudrate, StoredControl<&S::rate>},
    {F::AcScale, F::GyScale, StoredControl<&S::scale>},
    {F::AcInterval, F::GyInterval, StoredControl<&S::interval>},
    {F::AcMode, F::GyMode, StoredControl<&S::mode>},
    {F::Chart1LeftMax, F::Chart2LeftMax, ChartBox<&charts::TStripChart::LeftMaxBox>},
    {F::Chart1LeftMin, F::Chart2LeftMin, ChartBox<&charts::TStripChart::LeftMinBox>},
    {F::AcDataQuantity, F::GyDataQuantity, ChartBox<&charts::TStripChart::DataQuantityBox>},
};

} // namespace

std::vector<TfKUVAR::TSettingsRow> TfKUVAR::SettingsTable() const {
    // In record order, which is the order of start-up.
    std::vector<TSettingsRow> rows{{UserSetField::PortNo, TopPanel.ePortNo},
                                   {UserSetField::Baudrate, TopPanel.cbBaudrate}};
    for (const TPageField& f : kPageFields)
        rows.push_back({f.ac, f.control(AcPage)});
    rows.push_back({UserSetField::Send1, LeftColumn.edSend1});
    rows.push_back({UserSetField::Send2, LeftColumn.edSend2});
    rows.push_back({UserSetField::Send3, LeftColumn.edSend3});
    for (const TPageField& f : kPageFields)
        rows.push_back({f.gy, f.control(GyPage)});
    return rows;
}

void TfKUVAR::ControlsFromRecord() {
    // The radio pair comes after the GY mode, as it lies in the record.
    for (const TSettingsRow& row : SettingsTable()) {
        // While loading, the angle display is set just before the Chart2LeftMax row, that is,
        // right after the GY mode row, where it lies in the record. RecordFromControls sets it
        // after all the rows.
        if (row.field == UserSetField::Chart2LeftMax)
            GyPage.SetAngleDisplay(UserSetRecord.AngleDisplay());
        modules::SetControlText(row.control, UserSetRecord.Text(row.field));
    }
}

void TfKUVAR::RecordFromControls() {
    for (const TSettingsRow& row : SettingsTable())
        UserSetRecord.SetText(row.field, modules::ControlText(row.control));
    UserSetRecord.SetAngleDisplay(GyPage.AngleDisplay());
}

void TfKUVAR::btCloseClick() {
    close();
}

void TfKUVAR::ShowPage(int index) {
    PageControl1->setCurrentIndex(index);
}

void TfKUVAR::btACClick() {
    // Replies go back to log-only before the page changes; btGYClick does the same for page 3.
    Link->ResetRxMode();
    ShowPage(2);
}

void TfKUVAR::btGYClick() {
    Link->ResetRxMode();
    ShowPage(3);
}

void TfKUVAR::AbColBitBtn1Click() {
    ShowPage(0);
}

void TfKUVAR::AbColBitBtn2Click() {
    ShowPage(1);
}

void TfKUVAR::SetModuleLabels(QLabel* active) {
    // The active module's label turns lime and the other three green; null lights none.
    for (QLabel* label : {TopPanel.lbAC, TopPanel.lbGY, TopPanel.lbIN360, TopPanel.lbIN})
        modules::SetLabelColour(label, label == active ? kLime : kGreen);
}

void TfKUVAR::TabSheet3Show() {
    AcPage.Chart().PageShown();
    SetModuleLabels(TopPanel.lbAC);
    // Each showing of the AC page also resets the AC view's offsets.
    Views->AcView.ResetAcOffsets();
}

void TfKUVAR::TabSheet4Show() {
    GyPage.Chart().PageShown();
    SetModuleLabels(TopPanel.lbGY);
}

void TfKUVAR::btConnectClick() {
    // A replay and a live port are not mixed.
    if (!Link->PortOpen() && !Replay->EndForPort())
        return;
    Link->btConnectClick();
}

void TfKUVAR::bt360SendClick(int line) {
    Link->ManualSend(line);
}

void TfKUVAR::btClearClick() {
    receiveLog_->Clear();
}

void TfKUVAR::btRecordClick() {
    Recorder->btRecordClick();
}

// The link's view of the controls.

QString TfKUVAR::PortText() const {
    return modules::ControlText(TopPanel.ePortNo);
}

QString TfKUVAR::BaudrateText() const {
    return modules::ControlText(TopPanel.cbBaudrate);
}

void TfKUVAR::SetPortText(const QString& text) {
    modules::SetControlText(TopPanel.ePortNo, text);
}

void TfKUVAR::ShowPortState(bool open) {
    // The file is on.bmp or off.bmp in the picture folder. It is loaded before anything changes,
    // so a failed load throws EInOutError and leaves the picture and the colour as they were.
    const QString path = QDir(paths_.pictureDir)
                             .filePath(open ? QStringLiteral("on.bmp") : QStringLiteral("off.bmp"));
    QPixmap picture;
    if (!picture.load(path))
        throw EInOutError(QStringLiteral("Cannot load %1").arg(path).toStdString());
    TopPanel.imConnect->setPixmap(picture);
    // The label takes the picture's own size.
    TopPanel.imConnect->resize(picture.size());
    modules::SetLabelColour(TopPanel.lbComOpen, open ? kLime : kGreen);
}

void TfKUVAR::ShowSentFrame(const QString& frame) {
    SetStatusText(1, frame);
    LeftColumn.leSendMessage->setText(frame);
}

void TfKUVAR::ShowStatus0(const QString& text) {
    SetStatusText(0, text);
}

bool TfKUVAR::Ask(const QString& question) {
    // A modal question owned by this window: exec blocks until it is answered, and only Yes
    // returns true.
    QMessageBox box(QMessageBox::Question, windowTitle(), question,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("Question"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TfKUVAR::ShowMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("Message"));
    box.exec();
}

void TfKUVAR::AppendLog(const QString& line) {
    receiveLog_->Add(line);
}

void TfKUVAR::FlushLog() {
    receiveLog_->Flush();
}

QString TfKUVAR::ModuleIdText(protocol::Page page) const {
    return page == protocol::Page::Ac ? AcPage.IdText() : GyPage.IdText();
}

QString TfKUVAR::ManualLineText(int line) const {
    const QLineEdit* lines[] = {LeftColumn.edSend1, LeftColumn.edSend2, LeftColumn.edSend3};
    // line must be 1..3, which gives index 0..2.
    return modules::ControlText(lines[line - 1]);
}

protocol::IModuleReplies* TfKUVAR::ModuleReplies(protocol::ModulePage page) {
    // Only the Ac and Gy pages have a module page; any other value gives null.
    switch (page) {
    case protocol::ModulePage::Ac:
        return &AcPage;
    case protocol::ModulePage::Gy:
        return &GyPage;
    default:
        return nullptr;
    }
}

void QuitWhenClosed(TfKUVAR& window) {
    // Closing the last window does not quit by itself, so the application ends only through
    // Closed, and a refused close keeps it running. The queued connection lets closeEvent return
    // before quit runs.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&window, &TfKUVAR::Closed, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
}

} // namespace kuvar
