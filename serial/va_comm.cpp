// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/va_comm.h"

#include "serial/rx_step_rule.h"
#include "serial/va_format.h"

#include <cerrno>
#include <chrono>

namespace kuvar::serial {

namespace {
// Thrown by CheckClosed when a setting that is fixed while the device is open is changed during a
// session.
constexpr const char* kPortIsOpen = "Can't perform this operation while port is open";
// Thrown when the write worker's queue does not take the data within the buffers' WriteTimeout.
constexpr const char* kBufferFull = "Output buffer is full. Please check comm status.";
} // namespace

// link_ is handed to every session so workers can reach this component through its owner pointer,
// which the destructor clears.
TVaCustomComm::TVaCustomComm(std::shared_ptr<IUiThread> ui, std::shared_ptr<ISerialBackend> backend)
    : ui_(std::move(ui)), backend_(std::move(backend)), link_(std::make_shared<TVaCommLink>()) {
    link_->owner = this;
    // Event-character and flow-control changes go to the device at once; WriteDcb does nothing
    // while closed or with updateDcb_ off.
    eventChars_.SetOnChange([this] { WriteDcb(); });
    flowControl_.SetOnChange([this] { WriteDcb(); });
    // Buffer sizes are fixed for a session: changing them while the port is open throws
    // kPortIsOpen from this callback.
    buffers_.SetOnChange([this] { CheckClosed(); });
}

TVaCustomComm::~TVaCustomComm() {
    // Set before Close so that closing from the destructor raises no OnClose on a component being
    // destroyed.
    destroying_ = true;
    try {
        Close();
    } catch (...) {
        // Nothing raised here may leave a destructor; the device is released either way.
    }
    // Cleared last: a session a worker still holds can keep link_ alive past this object.
    link_->owner = nullptr;
}

// Opens only when autoOpen_ is set; an exception from Open leaves this method.
void TVaCustomComm::Loaded() {
    if (autoOpen_)
        Open();
}

// ---- errors

void TVaCustomComm::CheckClosed() const {
    if (Active())
        throw EVaCommError(kPortIsOpen);
}

// The pattern gets the code for %d and the back end's text for %s, for example "Read error (%d),
// %s" with EIO becomes "Read error (5), " followed by that text.
void TVaCustomComm::RaiseCommError(const char* pattern, int code) const {
    throw EVaCommError(
        FormatCommMessage(pattern, {static_cast<long long>(code), backend_->ErrorText(code)}));
}

void TVaCustomComm::CheckCommResult(int code, const char* pattern) const {
    if (code != 0)
        RaiseCommError(pattern, code);
}

void TVaCustomComm::ReportException(const std::exception& e) {
    if (ExceptionHandler)
        ExceptionHandler(e);
}

// Routes any exception from f to ExceptionHandler, and drops it when none is set, so no handler's
// exception leaves a UI step.
template <typename F> void TVaCustomComm::Guarded(F f) {
    try {
        f();
    } catch (const std::exception& e) {
        ReportException(e);
    } catch (...) {
        ReportException(EVaCommError("Unknown exception"));
    }
}

// ---- properties

std::string TVaCustomComm::PortName() const {
    // A non-empty devicePath_ wins over deviceName_ and portNum_.
    return devicePath_.empty() ? FormatPortName(deviceName_, portNum_) : devicePath_;
}

bool TVaCustomComm::DeviceLost() const {
    // False while closed, since there is no session to ask.
    return session_ && session_->lost.load();
}

void TVaCustomComm::SetBaudrate(TVaBaudrate v) {
    if (line_.baudrate == v)
        return;
    line_.baudrate = v;
    // Picking a standard rate drops the user rate; SetUserBaudrate, in turn, always switches to
    // brUser.
    if (v != brUser)
        line_.userBaudrate = 0;
    WriteDcb();
}

void TVaCustomComm::SetUserBaudrate(std::int32_t v) {
    // Negative rates are clamped, so -5 stores 0.
    const auto rate = static_cast<std::uint32_t>(v < 0 ? 0 : v);
    if (line_.userBaudrate == rate)
        return;
    line_.userBaudrate = rate;
    line_.baudrate = brUser;
    WriteDcb();
}

void TVaCustomComm::SetParity(TVaParity v) {
    if (line_.parity == v)
        return;
    line_.parity = v;
    WriteDcb();
}

void TVaCustomComm::SetDatabits(TVaDatabits v) {
    if (line_.databits == v)
        return;
    line_.databits = v;
    WriteDcb();
}

void TVaCustomComm::SetStopbits(TVaStopbits v) {
    if (line_.stopbits == v)
        return;
    line_.stopbits = v;
    WriteDcb();
}

void TVaCustomComm::SetOptions(TVaCommOptions v) {
    if (line_.options == v)
        return;
    line_.options = v;
    WriteDcb();
}

void TVaCustomComm::SetPortNum(std::int32_t v) {
    CheckClosed();
    portNum_ = v < 0 ? 0 : v;
}

void TVaCustomComm::SetDeviceName(const std::string& v) {
    CheckClosed();
    deviceName_ = v;
}

void TVaCustomComm::SetDevicePath(const std::string& v) {
    CheckClosed();
    devicePath_ = v;
}

void TVaCustomComm::SetMonitorEvents(TVaCommEvents v) {
    CheckClosed();
    monitorEvents_ = v;
}

void TVaCustomComm::SetBuffers(const TVaBuffers& v) {
    CheckClosed();
    buffers_.Assign(v);
}

void TVaCustomComm::SetDirectWrite(bool v) {
    CheckClosed();
    directWrite_ = v;
}

void TVaCustomComm::SetUpdateDCB(bool v) {
    CheckClosed();
    updateDcb_ = v;
}

// ---- open and close

void TVaCustomComm::Open() {
    // Steps run in this order with the device already open; if any step throws, the workers are
    // stopped and the device released before rethrowing, so the port stays closed. OnOpen runs
    // only after success, and its exceptions are reported rather than thrown.
    CheckClosed();
    OpenDevice();
    try {
        WriteDcb();
        SetupBuffers();
        SetupTimeouts();
        SetupEventMask();
        StartWorkers();
    } catch (...) {
        StopWorkers();
        ReleaseHandle();
        throw;
    }
    if (OnOpen)
        Guarded([&] { OnOpen(this); });
}

void TVaCustomComm::OpenDevice() {
    const std::string name = PortName();
    int error = 0;
    std::shared_ptr<ISerialPort> port = backend_->Open(name, error);
    if (!port) {
        // When the back end maps the name to another file, both are shown, for example "COM1, "
        // followed by the file it opens.
        if (error == ENOENT) {
            // A COMn name also says which device file it stands for here.
            const std::string file = backend_->DeviceFile(name);
            const std::string shown = file.empty() || file == name ? name : name + ", " + file;
            throw EVaCommError(FormatCommMessage("Specified device not found (%s).", {shown}));
        }
        // Other failures read "Can't open specified device NAME (Error CODE, TEXT)".
        throw EVaCommError(FormatCommMessage("Can't open specified device %s", {name}) +
                           FormatCommMessage(" (Error %d, %s)", {static_cast<long long>(error),
                                                                 backend_->ErrorText(error)}));
    }
    auto session = std::make_shared<TVaCommSession>();
    // Every later call goes through a read-ahead wrapper with a kReadAheadBytes (1 MiB) receive
    // queue.
    session->port = std::make_shared<TVaReadAheadPort>(std::move(port), TRxStepRule::kReadAheadBytes);
    session->ui = ui_;
    session->link = link_;
    // The session carries the UI thread and link so that workers can run steps for this component.
    session_ = std::move(session);
}

void TVaCustomComm::WriteDcb() {
    if (!Active() || !updateDcb_)
        return;
    // The whole state is rebuilt from line settings, flow control, event characters and buffers on
    // every change.
    const TVaDcb dcb = BuildDcb(line_, flowControl_, eventChars_, buffers_);
    CheckCommResult(session_->port->SetState(dcb), "Error writing dcb (%d), %s");
}

void TVaCustomComm::SetupBuffers() {
    CheckCommResult(session_->port->SetupQueues(static_cast<std::uint32_t>(buffers_.ReadSize()),
                                                static_cast<std::uint32_t>(buffers_.WriteSize())),
                    "Error initializing buffers (%d), %s");
}

void TVaCustomComm::SetupTimeouts() {
    CheckCommResult(session_->port->SetImmediateReads(), "Error setting timeouts (%d), %s");
}

void TVaCustomComm::SetupEventMask() {
    eventMask_ = EventMaskOf(monitorEvents_, directWrite_);
    CheckCommResult(session_->port->SetEventMask(eventMask_), " Error setting EventMask (%d), %s");
}

void TVaCustomComm::StartWorkers() {
    // The event worker starts only when some event is watched; the write worker runs only in
    // queued mode, with a queue of WriteSize bytes.
    if (eventMask_ != 0) {
        TVaCommEventThread::Start(session_, eventMask_);
        eventWorkerRunning_ = true;
    }
    if (!directWrite_)
        writeWorker_ =
            TVaCommWriteThread::Start(session_, static_cast<std::size_t>(buffers_.WriteSize()));
}

void TVaCustomComm::Close() {
    if (!Active())
        return;
    {
        // Stopping under readLock_ waits for any ReadData or ReadStatus in progress.
        std::lock_guard g(readLock_);
        StopWorkers();
    }
    ReleaseHandle();
    // OnClose is not guarded: its exception leaves Close after the device is already released.
    if (OnClose && !destroying_)
        OnClose(this);
}

void TVaCustomComm::StopWorkers() {
    // The event worker is only told to stop here; Shutdown in ReleaseHandle wakes its waits. Only
    // the write worker is stopped and dropped here.
    if (session_)
        session_->stop.store(true);
    eventWorkerRunning_ = false;
    if (writeWorker_) {
        writeWorker_->Stop();
        writeWorker_.reset();
    }
}

// Wakes every wait of the stopped workers and releases the device; a worker still blocked in a
// UI step keeps the session alive until it returns.
void TVaCustomComm::ReleaseHandle() {
    // session_ is emptied before Shutdown, so steps already queued by workers find a different
    // session and return.
    std::shared_ptr<TVaCommSession> session = std::move(session_);
    session_.reset();
    if (session)
        session->port->Shutdown();
}

// ---- modem lines and status

void TVaCustomComm::SetDtr(bool state) {
    // The flow-control check throws even while closed; a closed port otherwise ignores the call.
    if (flowControl_.ControlDtr() == dtrHandshake)
        throw EVaCommError("DTR line updates not allowed when flowcontrol is set to Handshake.");
    if (!Active())
        return;
    CheckCommResult(session_->port->Escape(state ? TVaEscape::SetDtr : TVaEscape::ClrDtr),
                    "Error calling comm function (%d), %s");
}

void TVaCustomComm::SetRts(bool state) {
    const TVaControlRts mode = flowControl_.ControlRts();
    if (mode == rtsHandshake || mode == rtsToggle)
        throw EVaCommError(
            "RTS line updates not allowed when flowcontrol is set to Handshake or Toggle.");
    if (!Active())
        return;
    CheckCommResult(session_->port->Escape(state ? TVaEscape::SetRts : TVaEscape::ClrRts),
                    "Error calling comm function (%d), %s");
}

void TVaCustomComm::ReadStatus(std::uint32_t& errors, TVaComStat& stat) {
    std::lock_guard g(readLock_);
    // Zeroed first, so a closed port reports no errors and empty queues.
    errors = 0;
    stat = TVaComStat{};
    if (!Active())
        return;
    CheckCommResult(session_->port->ClearError(errors, stat),
                    "Error retrieving statistics (%d), %s");
}

// Goes through ClearError, so it also clears any pending CE_* flags.
int TVaCustomComm::InQueueCount() {
    if (!Active())
        return 0;
    std::uint32_t errors = 0;
    TVaComStat stat;
    ReadStatus(errors, stat);
    return static_cast<int>(stat.cbInQue);
}

// ---- receive and transmit

int TVaCustomComm::ReadData(void* buffer, int count) {
    // EINTR is retried, EAGAIN means nothing to read and returns 0, and any other error throws;
    // readLock_ is taken only after the Active check.
    if (!Active() || count <= 0)
        return 0;
    std::lock_guard g(readLock_);
    for (;;) {
        const TVaIoResult r = session_->port->Read(buffer, static_cast<std::size_t>(count));
        if (r.error == 0) {
            session_->bytesRead.fetch_add(r.count);
            return static_cast<int>(r.count);
        }
        if (r.error == EINTR)
            continue;
        if (r.error == EAGAIN)
            return 0;
        RaiseCommError("Read error (%d), %s", r.error);
    }
}

std::string TVaCustomComm::ReadText() {
    const int n = InQueueCount();
    if (n <= 0)
        return {};
    // Sized to the counted bytes, then shrunk to what Read returned: 10 counted and 7 read gives 7
    // characters.
    std::string text(static_cast<std::size_t>(n), '\0');
    text.resize(static_cast<std::size_t>(ReadData(text.data(), n)));
    return text;
}

bool TVaCustomComm::WriteText(const std::string& text) {
    // True only when every byte was taken.
    const int count = static_cast<int>(text.size());
    return WriteData(text.data(), count) == count;
}

int TVaCustomComm::WriteData(const void* data, int count) {
    if (!Active() || count < 0)
        return 0;
    // Once the device has gone nothing would ever be sent: say so rather than queue.
    if (session_->lost.load())
        RaiseCommError("Write error (%d), %s", EIO);
    session_->written.store(true);
    if (directWrite_)
        return WriteDirect(static_cast<const char*>(data), count);
    // Queued mode reports the whole count as soon as the data is queued.
    if (!writeWorker_->Enqueue(data, static_cast<std::size_t>(count), buffers_.WriteTimeout()))
        throw EVaCommError(kBufferFull);
    return count;
}

int TVaCustomComm::WriteDirect(const char* data, int count) {
    std::lock_guard g(writeLock_);
    ISerialPort& port = *session_->port;
    // One deadline covers every retry of this call.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(buffers_.WriteTimeout());
    int written = 0;
    do {
        const TVaIoResult r = port.Write(data + written, static_cast<std::size_t>(count - written));
        if (r.error == 0) {
            written += static_cast<int>(r.count);
            continue;
        }
        if (r.error == EINTR)
            continue;
        if (r.error != EAGAIN)
            RaiseCommError("Write error (%d), %s", r.error);
        // On EAGAIN it waits for writable for the time left; when the deadline has passed, it
        // returns the partial count.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // One millisecond is added because the cast rounds down: 3.6 ms left gives 3, so the wait
        // is 4 and does not wake just before the deadline.
        const TVaWaitResult w = port.Wait(false, true, static_cast<int>(left.count()) + 1);
        if (w.hangUp)
            RaiseCommError("Write error (%d), %s", EIO);
        if (w.status == TVaWaitStatus::Failed && w.error != EINTR)
            RaiseCommError("Write error (%d), %s", w.error);
    } while (written < count);
    // Set after a partial write as well.
    session_->txPending.store(true);
    return written;
}

// ---- steps run on the UI thread for the workers

void TVaCustomComm::RunEventStep(const TVaCommSession& session, std::uint32_t bits) {
    // A step queued before Close (or before a new Open) belongs to a port that is gone.
    if (session_.get() != &session)
        return;
    // Received bytes go to HandleRxChar and the other bits to HandleEvents, each guarded on its
    // own so that an exception in one does not skip the other.
    if (bits & EV_RXCHAR) {
        Guarded([&] { HandleRxChar(); });
        bits &= ~EV_RXCHAR;
    }
    if (bits != 0)
        Guarded([&] { HandleEvents(bits); });
}

void TVaCustomComm::RunWriteStep(std::uint32_t bits) {
    // Unlike event steps, this does not compare sessions.
    Guarded([&] { HandleEvents(bits); });
}

void TVaCustomComm::RunDeviceLost(const TVaCommSession& session) {
    // A port closed or opened again meanwhile is not the one that was lost.
    if (session_.get() != &session || !OnError)
        return;
    // A lost device reaches OnError as CE_IOE.
    Guarded([&] { OnError(this, static_cast<int>(CE_IOE)); });
}

void TVaCustomComm::HandleRxChar() {
    const int count = InQueueCount();
    // A step whose bytes were already read raises no OnRxChar.
    if (count <= 0)
        return;
    if (OnRxChar)
        OnRxChar(this, count);
}

void TVaCustomComm::HandleError() {
    std::uint32_t errors = 0;
    TVaComStat stat;
    ReadStatus(errors, stat);
    // OnError runs only when flags were pending; ReadStatus failures throw to the caller's
    // Guarded.
    if (errors != 0 && OnError)
        Guarded([&] { OnError(this, static_cast<int>(errors)); });
}

void TVaCustomComm::HandleEvents(std::uint32_t mask) {
    auto raise = [&](std::uint32_t bit, const TNotifyEvent& handler) {
        if ((mask & bit) && handler)
            handler(this);
    };
    // An exception from one handler skips those after it; the caller's Guarded reports it.
    if (mask & EV_ERR)
        HandleError();
    raise(EV_RXFLAG, OnRxFlag);
    raise(EV_CTS, OnCts);
    raise(EV_DSR, OnDsr);
    raise(EV_RING, OnRing);
    raise(EV_RLSD, OnRlsd);
    raise(EV_TXEMPTY, OnTxEmpty);
    raise(EV_BREAK, OnBreak);
    raise(EV_PERR, OnPErr);
    raise(EV_RX80FULL, OnRx80Full);
    raise(EV_EVENT1, OnEvent1);
    raise(EV_EVENT2, OnEvent2);
}

} // namespace kuvar::serial
