#include "toolkit/Threads.h"

#include "toolkit/SysUtils.h"

#include <process.h>

namespace {

// Static initialisation runs on the thread that starts the program.
const DWORD mainThreadId = GetCurrentThreadId();

constexpr UINT CM_THREADDONE = WM_APP + 0x101;
constexpr char SyncClassName[] = "TThreadSyncWindow";

// The hidden window on the GUI thread that workers post their completions to. Workers read the
// handle without a lock; it is cleared before the window goes at process end, and a worker that
// ends after that, or whose completion is never dispatched, waits until the process is gone.
// Posting rather than sending keeps completions to the GUI thread's dispatch points: a sent message
// would also run inside any cross-thread SendMessage that the GUI thread happens to be making.
std::atomic<HWND> syncWindow{nullptr};

struct SyncWindowOwner {
    // Cleared in the body, so before the member destroys the window.
    ~SyncWindowOwner() { syncWindow = nullptr; }
    WindowHandle window;
} syncWindowOwner;

} // namespace

DWORD MainThreadID()
{
    return mainThreadId;
}

LRESULT CALLBACK TThread::SyncProcedure(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg != CM_THREADDONE)
        return DefWindowProcW(Window, Msg, WParam, LParam);
    reinterpret_cast<TThread*>(LParam)->Complete();
    return 0;
}

TThread::TThread()
{
    // Made here, on the GUI thread, before any worker can need it.
    if (!syncWindow.load()) {
        if (GetCurrentThreadId() != mainThreadId)
            throw EInvalidOperation("The first thread must be made on the GUI thread");
        syncWindowOwner.window =
            NewHiddenWindow(SyncClassName, &TThread::SyncProcedure, HWND_MESSAGE, 0, 0);
        syncWindow = syncWindowOwner.window.Get();
    }
    auto completed =
        std::make_shared<const KernelHandle>(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!*completed)
        RaiseLastOSError("CreateEventW");
    completed_ = std::move(completed);
    unsigned id = 0;
    handle_ = KernelHandle(reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, &TThread::ThreadProc, this, CREATE_SUSPENDED, &id)));
    if (!handle_)
        RaiseLastOSError("_beginthreadex");
    threadId_ = id;
}

TThread::~TThread()
{
    if (GetCurrentThreadId() != threadId_) {
        terminated_ = true;
        destroying_ = true;
        if (!started_.exchange(true)) {
            // Never started: let the thread end without running Execute.
            abandoned_ = true;
            ResumeThread(handle_.Get());
        }
        // Inside its own OnTerminate the worker is waiting for us; it touches nothing afterwards.
        if (!completing_)
            WaitForHandle();
    }
}

void TThread::Start()
{
    if (started_.exchange(true))
        throw EInvalidOperation("Cannot start a thread that has already started");
    if (ResumeThread(handle_.Get()) == static_cast<DWORD>(-1)) {
        // Still suspended: the destructor must not wait for it.
        started_ = false;
        RaiseLastOSError("ResumeThread");
    }
}

unsigned __stdcall TThread::ThreadProc(void* Parameter)
{
    static_cast<TThread*>(Parameter)->Run();
    return 0;
}

void TThread::Run()
{
    if (abandoned_)
        return;
    // Nothing may leave the thread function; the error goes to the GUI thread with the completion.
    try {
        Execute();
    } catch (...) {
        fatalException_ = std::current_exception();
    }
    const bool freeSelf = freeOnTerminate_;
    const std::shared_ptr<const KernelHandle> completed = completed_;
    finished_ = true;
    HWND window = syncWindow.load();
    if (window && PostMessageW(window, CM_THREADDONE, 0, reinterpret_cast<LPARAM>(this)))
        WaitForSingleObject(completed->Get(), INFINITE);
    // Unless it frees itself, the object may be gone once the completion has run.
    if (freeSelf)
        delete this;
}

void TThread::Complete() noexcept
{
    const std::shared_ptr<const KernelHandle> completed = completed_;
    if (fatalException_)
        Guarded(0, [this]() -> int { std::rethrow_exception(fatalException_); });
    if (!destroying_ && OnTerminate) {
        completing_ = true;
        Guarded(0, [this] {
            const TNotifyEvent handler = OnTerminate;
            handler(this);
            return 0;
        });
    }
    // The handler may have deleted a thread that does not free itself: only the event is left.
    SetEvent(completed->Get());
}

int TThread::WaitFor()
{
    if (freeOnTerminate_)
        throw EInvalidOperation("Cannot wait for a thread that frees itself");
    if (GetCurrentThreadId() == threadId_)
        throw EInvalidOperation("A thread cannot wait for itself");
    if (!started_)
        throw EInvalidOperation("Cannot wait for a thread that has not started");
    // From its own OnTerminate: the worker is done with everything but handing back.
    if (!completing_)
        WaitForHandle();
    return returnValue_;
}

void TThread::WaitForHandle()
{
    HWND window = syncWindow.load();
    if (GetCurrentThreadId() != mainThreadId || !window) {
        WaitForSingleObject(handle_.Get(), INFINITE);
        return;
    }
    // The worker waits for its completion on this thread: run completions while waiting, and no
    // other posted message.
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, window, CM_THREADDONE, CM_THREADDONE, PM_REMOVE))
            DispatchMessageW(&message);
        const HANDLE thread = handle_.Get();
        const DWORD result =
            MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_POSTMESSAGE | QS_SENDMESSAGE);
        if (result != WAIT_OBJECT_0 + 1)
            return;
    }
}
