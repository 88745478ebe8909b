// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/win32_backend.h"

#include "serial/va_format.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <shared_mutex>

// Last: its macros (EV_RXCHAR, CE_RXOVER, ...) carry the same values as the component's constants
// and would otherwise rename them.
#include <windows.h>

namespace kuvar::serial {

namespace {

// The longest a read wait trusts WaitCommEvent alone: after it the driver's queue is looked at
// anyway, so that an event the driver never signals (drivers differ in how they report bytes that
// arrived while no wait was pending) delays a read by at most this much and never stalls it.
constexpr DWORD kQueueLookMs = 50;
// The longest a read of bytes the driver said it holds may take before it is cut short.
constexpr DWORD kReadCompletionMs = 200;

// "A device which does not exist was specified": newer SDKs name it ERROR_NO_SUCH_DEVICE.
constexpr int kErrorNoSuchDevice = 433;

int LastError() {
    return static_cast<int>(::GetLastError());
}

class TVaWin32Port final : public ISerialPort {
public:
    explicit TVaWin32Port(HANDLE handle)
        : h_(handle), stop_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)),
          commEvent_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)),
          readEvent_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)),
          writeEvent_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

    ~TVaWin32Port() override {
        Shutdown();
        for (HANDLE e : {stop_, commEvent_, readEvent_, writeEvent_})
            if (e)
                ::CloseHandle(e);
    }

    bool Valid() const { return stop_ && commEvent_ && readEvent_ && writeEvent_; }

    int SetState(const TVaDcb& v) override {
        std::shared_lock lk(use_);
        if (down_.load())
            return ERROR_INVALID_HANDLE;
        // The whole block comes from the component, as the device is to have it; nothing is read
        // back first (a driver may hold a rate it cannot name, which GetCommState refuses).
        DCB d{};
        d.DCBlength = sizeof d;
        d.BaudRate = v.BaudRate;
        d.fBinary = v.fBinary;
        d.fParity = v.fParity;
        d.fOutxCtsFlow = v.fOutxCtsFlow;
        d.fOutxDsrFlow = v.fOutxDsrFlow;
        d.fDtrControl = v.fDtrControl;
        d.fDsrSensitivity = v.fDsrSensitivity;
        d.fTXContinueOnXoff = v.fTXContinueOnXoff;
        d.fOutX = v.fOutX;
        d.fInX = v.fInX;
        d.fErrorChar = v.fErrorChar;
        d.fNull = v.fNull;
        d.fRtsControl = v.fRtsControl;
        d.fAbortOnError = v.fAbortOnError;
        d.XonLim = v.XonLim;
        d.XoffLim = v.XoffLim;
        d.ByteSize = v.ByteSize;
        d.Parity = v.Parity;
        d.StopBits = v.StopBits;
        d.XonChar = v.XonChar;
        d.XoffChar = v.XoffChar;
        d.ErrorChar = v.ErrorChar;
        d.EofChar = v.EofChar;
        d.EvtChar = v.EvtChar;
        return ::SetCommState(h_, &d) ? 0 : LastError();
    }

    int SetupQueues(std::uint32_t readSize, std::uint32_t writeSize) override {
        std::shared_lock lk(use_);
        if (down_.load())
            return ERROR_INVALID_HANDLE;
        return ::SetupComm(h_, readSize, writeSize) ? 0 : LastError();
    }

    int SetImmediateReads() override {
        std::shared_lock lk(use_);
        if (down_.load())
            return ERROR_INVALID_HANDLE;
        // A read completes at once with what has been received; a write has no time limit.
        COMMTIMEOUTS t{};
        t.ReadIntervalTimeout = MAXDWORD;
        return ::SetCommTimeouts(h_, &t) ? 0 : LastError();
    }

    int SetEventMask(std::uint32_t mask) override {
        std::shared_lock lk(use_);
        if (down_.load())
            return ERROR_INVALID_HANDLE;
        return ::SetCommMask(h_, mask) ? 0 : LastError();
    }

    int Escape(TVaEscape function) override {
        std::shared_lock lk(use_);
        if (down_.load())
            return ERROR_INVALID_HANDLE;
        DWORD f = SETDTR;
        switch (function) {
        case TVaEscape::SetDtr: f = SETDTR; break;
        case TVaEscape::ClrDtr: f = CLRDTR; break;
        case TVaEscape::SetRts: f = SETRTS; break;
        case TVaEscape::ClrRts: f = CLRRTS; break;
        }
        return ::EscapeCommFunction(h_, f) ? 0 : LastError();
    }

    int ClearError(std::uint32_t& errors, TVaComStat& stat) override {
        std::shared_lock lk(use_);
        errors = 0;
        stat = TVaComStat{};
        COMSTAT cs{};
        if (int e = Status(&cs))
            return e;
        std::lock_guard g(statusLock_);
        errors = pendingErrors_;
        pendingErrors_ = 0;
        stat.cbInQue = cs.cbInQue;
        stat.cbOutQue = cs.cbOutQue;
        stat.fCtsHold = cs.fCtsHold;
        return 0;
    }

    int QueueCounts(std::uint32_t& in, std::uint32_t& out) override {
        std::shared_lock lk(use_);
        in = out = 0;
        COMSTAT cs{};
        if (int e = Status(&cs))
            return e;
        in = cs.cbInQue;
        out = cs.cbOutQue;
        return 0;
    }

    int GetLineState(TVaLineState& state) override {
        std::shared_lock lk(use_);
        state = TVaLineState{};
        COMSTAT cs{};
        if (int e = Status(&cs))
            return e;
        {
            std::lock_guard g(statusLock_);
            state = counters_;
        }
        state.haveCounters = true;
        DWORD lines = 0;
        state.haveModem = !noModem_.load() && ::GetCommModemStatus(h_, &lines);
        if (!state.haveModem) {
            const int e = LastError();
            if (!noModem_.load() && IsDeviceGoneError(e))
                return e;
            noModem_.store(true); // an adapter without modem lines does not grow them
        } else {
            state.cts = lines & MS_CTS_ON;
            state.dsr = lines & MS_DSR_ON;
            state.ring = lines & MS_RING_ON;
            state.rlsd = lines & MS_RLSD_ON;
        }
        return 0;
    }

    TVaIoResult Read(void* buffer, std::size_t count) override {
        std::shared_lock lk(use_);
        if (down_.load())
            return {0, ERROR_INVALID_HANDLE};
        std::lock_guard g(readLock_);
        // Only what the driver holds is asked for. The time-outs make a read return at once with
        // what has arrived, even nothing; some drivers (Wine's among them) leave a read for more
        // than they hold pending until more comes, which would hold the caller.
        COMSTAT cs{};
        if (int e = Status(&cs))
            return {0, e};
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>({count, cs.cbInQue, 1u << 30}));
        if (ask == 0)
            return {0, 0};
        OVERLAPPED ov{};
        ov.hEvent = readEvent_;
        ::ResetEvent(readEvent_);
        DWORD n = 0;
        if (::ReadFile(h_, buffer, ask, &n, &ov))
            return {n, 0};
        const int e = LastError();
        if (e != ERROR_IO_PENDING)
            return {0, e};
        HANDLE events[2] = {readEvent_, stop_};
        if (::WaitForMultipleObjects(2, events, FALSE, kReadCompletionMs) != WAIT_OBJECT_0) {
            // Not done when it should have been, or closing: what it got is taken, the rest
            // read later. The block must outlive the read, so the cancel is waited for.
            ::CancelIoEx(h_, &ov);
        }
        if (!::GetOverlappedResult(h_, &ov, &n, TRUE)) {
            const int failed = LastError();
            return failed == ERROR_OPERATION_ABORTED && !down_.load() ? TVaIoResult{n, 0}
                                                                      : TVaIoResult{n, failed};
        }
        return {n, 0};
    }

    TVaIoResult Write(const void* data, std::size_t count) override {
        std::shared_lock lk(use_);
        if (down_.load())
            return {0, ERROR_INVALID_HANDLE};
        std::lock_guard g(writeLock_);
        OVERLAPPED ov{};
        ov.hEvent = writeEvent_;
        ::ResetEvent(writeEvent_);
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
        if (::WriteFile(h_, data, ask, &n, &ov))
            return {n, 0};
        const int e = LastError();
        if (e != ERROR_IO_PENDING)
            return {0, e};
        HANDLE events[2] = {stop_, writeEvent_};
        if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0) {
            // Closing: the block must outlive the write, so it is cancelled and waited for.
            ::CancelIoEx(h_, &ov);
        }
        if (!::GetOverlappedResult(h_, &ov, &n, TRUE))
            return {n, LastError()};
        return {n, 0};
    }

    TVaWaitResult Wait(bool forRead, bool forWrite, int timeoutMs) override {
        TVaWaitResult r;
        std::shared_lock lk(use_);
        if (down_.load()) {
            r.status = TVaWaitStatus::Stopped;
            return r;
        }
        if (!forRead) {
            // Writes complete whole (or fail), so the device never refuses more for now.
            if (forWrite) {
                r.status = TVaWaitStatus::Ready;
                r.writable = true;
                return r;
            }
            const DWORD w = ::WaitForSingleObject(stop_, timeoutMs < 0 ? INFINITE : timeoutMs);
            r.status = w == WAIT_OBJECT_0 ? TVaWaitStatus::Stopped : TVaWaitStatus::TimedOut;
            return r;
        }
        std::lock_guard g(waitLock_);
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        for (;;) {
            bool signalled = false;
            if (!waitPending_) {
                waitOv_ = OVERLAPPED{};
                waitOv_.hEvent = commEvent_;
                ::ResetEvent(commEvent_);
                waitMask_ = 0;
                if (::WaitCommEvent(h_, &waitMask_, &waitOv_)) {
                    signalled = true;
                } else {
                    const int e = LastError();
                    if (e == ERROR_IO_PENDING)
                        waitPending_ = true;
                    else if (IsDeviceGoneError(e))
                        return HangUp(r, e);
                    // Any other refusal: the queue is looked at below and the wait issued
                    // again after the look's pause, never at once.
                }
            }
            // Bytes that were there before the wait was issued raise no event, so the queue is
            // looked at after issuing it: a byte that comes in between raises the event.
            COMSTAT cs{};
            if (int e = Status(&cs))
                return IsDeviceGoneError(e) ? HangUp(r, e) : Failed(r, e);
            if (cs.cbInQue > 0 || signalled) {
                r.status = TVaWaitStatus::Ready;
                r.readable = cs.cbInQue > 0;
                return r;
            }
            DWORD slice = kQueueLookMs;
            if (timeoutMs >= 0) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                        .count();
                if (left <= 0) {
                    r.status = TVaWaitStatus::TimedOut;
                    return r;
                }
                slice = std::min<DWORD>(slice, static_cast<DWORD>(left));
            }
            HANDLE events[2] = {stop_, commEvent_};
            const DWORD w = ::WaitForMultipleObjects(waitPending_ ? 2 : 1, events, FALSE, slice);
            if (w == WAIT_OBJECT_0) {
                r.status = TVaWaitStatus::Stopped;
                return r;
            }
            if (w == WAIT_OBJECT_0 + 1) {
                waitPending_ = false;
                DWORD unused = 0;
                if (!::GetOverlappedResult(h_, &waitOv_, &unused, FALSE)) {
                    const int e = LastError();
                    if (IsDeviceGoneError(e))
                        return HangUp(r, e);
                    continue;
                }
                // A line event: the caller reads the line's state and the queue.
                if (int e = Status(&cs))
                    return IsDeviceGoneError(e) ? HangUp(r, e) : Failed(r, e);
                r.status = TVaWaitStatus::Ready;
                r.readable = cs.cbInQue > 0;
                return r;
            }
            if (w == WAIT_FAILED)
                return Failed(r, LastError());
        }
    }

    void Shutdown() override {
        if (down_.exchange(true))
            return;
        ::SetEvent(stop_);
        std::unique_lock lk(use_);
        // A pending event wait ends when the mask changes; its block is a member and must not be
        // released before the system is done with it.
        ::SetCommMask(h_, 0);
        ::CancelIoEx(h_, nullptr);
        if (waitPending_) {
            DWORD unused = 0;
            ::GetOverlappedResult(h_, &waitOv_, &unused, TRUE);
            waitPending_ = false;
        }
        ::CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    static TVaWaitResult& HangUp(TVaWaitResult& r, int error) {
        r.status = TVaWaitStatus::Ready;
        r.hangUp = true;
        r.error = error;
        return r;
    }
    static TVaWaitResult& Failed(TVaWaitResult& r, int error) {
        r.status = TVaWaitStatus::Failed;
        r.error = error;
        return r;
    }

    // ClearCommError: the only call that gives the queue counts also clears the error flags, so
    // they are kept here until ClearError hands them on, and counted for GetLineState. Caller
    // holds use_.
    int Status(COMSTAT* cs) {
        if (down_.load())
            return ERROR_INVALID_HANDLE;
        DWORD errors = 0;
        if (!::ClearCommError(h_, &errors, cs))
            return LastError();
        if (errors != 0) {
            std::lock_guard g(statusLock_);
            pendingErrors_ |= errors;
            counters_.bufOverrun += (errors & CE_RXOVER) ? 1 : 0;
            counters_.overrun += (errors & CE_OVERRUN) ? 1 : 0;
            counters_.parity += (errors & CE_RXPARITY) ? 1 : 0;
            counters_.frame += (errors & CE_FRAME) ? 1 : 0;
            counters_.brk += (errors & CE_BREAK) ? 1 : 0;
        }
        return 0;
    }

    HANDLE h_;
    HANDLE stop_;
    HANDLE commEvent_;
    HANDLE readEvent_;
    HANDLE writeEvent_;
    std::atomic<bool> down_{false};
    std::atomic<bool> noModem_{false};
    // Shared by every call on the device, taken alone by Shutdown: the handle is never closed
    // under a call in progress.
    std::shared_mutex use_;
    std::mutex readLock_, writeLock_;
    // The event wait outlives a Wait that timed out: the next Wait takes it up again.
    std::mutex waitLock_;
    OVERLAPPED waitOv_{};
    DWORD waitMask_ = 0;
    bool waitPending_ = false;
    std::mutex statusLock_;
    DWORD pendingErrors_ = 0;
    TVaLineState counters_;
};

bool IsComName(const std::string& name) {
    if (name.size() < 4 || _strnicmp(name.c_str(), "COM", 3) != 0)
        return false;
    return std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           name[3] != '0';
}

} // namespace

bool IsDeviceGoneError(int error) {
    switch (error) {
    case ERROR_OPERATION_ABORTED:   // the driver ended every request: the adapter was pulled
    case ERROR_NOT_READY:           // the device is there no more
    case ERROR_ACCESS_DENIED:       // the next call on a handle whose device went away
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_INVALID_HANDLE:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
    case kErrorNoSuchDevice:
        return true;
    default:
        return false;
    }
}

std::string Win32DevicePath(const std::string& portName) {
    // The name pattern may already carry the device namespace, once or twice.
    std::string name = portName;
    static const std::string ns = "\\\\.\\";
    while (name.rfind(ns, 0) == 0)
        name.erase(0, ns.size());
    if (IsComName(name))
        return ns + name;
    return portName;
}

std::shared_ptr<ISerialPort> TVaWin32Backend::Open(const std::string& portName, int& error) {
    error = 0;
    const std::string path = Win32DevicePath(portName);
    // Overlapped and without sharing: no other program can hold the port meanwhile.
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = LastError();
        return nullptr;
    }
    auto port = std::make_shared<TVaWin32Port>(h);
    if (!port->Valid()) {
        error = LastError();
        return nullptr; // the port closes the handle
    }
    return port;
}

std::string TVaWin32Backend::DeviceFile(const std::string& portName) {
    return Win32DevicePath(portName);
}

std::string TVaWin32Backend::ErrorText(int code) {
    char buf[256] = {};
    const DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, static_cast<DWORD>(code), 0, buf, sizeof buf, nullptr);
    if (n == 0)
        return "Unknown error " + std::to_string(code);
    return TrimErrorText(std::string_view(buf, n));
}

std::shared_ptr<ISerialBackend> DefaultSerialBackend() {
    static const auto backend = std::make_shared<TVaWin32Backend>();
    return backend;
}

} // namespace kuvar::serial
