#pragma once
// Threads: a worker thread whose completion runs on the GUI thread.

#include "toolkit/Classes.h"
#include "toolkit/Handles.h"

#include <windows.h>

#include <atomic>
#include <exception>
#include <memory>

// A worker that runs Execute on a thread of its own. When Execute has returned, OnTerminate runs on
// the GUI thread (the program's main thread), where the message loop dispatches it like any posted
// message, while the worker waits; a thread that frees itself is then deleted by its worker.
//
// The thread is made suspended and runs once Start is called. A base constructor cannot start it:
// Execute would run on an object whose derived part is not built yet. A class whose objects run at
// once calls Start at the end of its own constructor, and is final.
class TThread : public TObject {
public:
    TThread();
    // Asks a running thread to end and waits for it; OnTerminate is not run for a thread that is
    // being destroyed. A thread may be deleted by its own OnTerminate. A thread that frees itself
    // is never deleted by anyone else. A derived class whose Execute uses its own members stops the
    // thread in its destructor (Terminate, WaitFor), before those members go.
    ~TThread() override;

    void Start();
    // Sets Terminated; Execute is expected to look at it and return.
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    bool Finished() const { return finished_; }

    // Deletes the object once OnTerminate has run; set it before Start.
    bool FreeOnTerminate() const { return freeOnTerminate_; }
    void SetFreeOnTerminate(bool Value) { freeOnTerminate_ = Value; }

    HANDLE Handle() const { return handle_.Get(); }
    DWORD ThreadID() const { return threadId_; }
    int ReturnValue() const { return returnValue_; }
    // What left Execute, if anything; it has also gone to the application's error handler.
    std::exception_ptr FatalException() const { return fatalException_; }

    // Waits until the thread has ended, OnTerminate included, and returns ReturnValue. On the GUI
    // thread the completion is run while waiting, so this cannot deadlock with it.
    int WaitFor();

    TNotifyEvent OnTerminate;

protected:
    virtual void Execute() = 0;
    void SetReturnValue(int Value) { returnValue_ = Value; }

private:
    static unsigned __stdcall ThreadProc(void* Parameter);
    static LRESULT CALLBACK SyncProcedure(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);
    void Run();
    // The GUI thread's half of the completion.
    void Complete() noexcept;
    void WaitForHandle();

    KernelHandle handle_;
    DWORD threadId_ = 0;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> abandoned_{false};
    std::atomic<bool> destroying_{false};
    std::atomic<bool> completing_{false};
    // Set by the GUI thread once the completion has run; shared, because OnTerminate may delete
    // the object while the worker still waits for it.
    std::shared_ptr<const KernelHandle> completed_;
    bool freeOnTerminate_ = false;
    int returnValue_ = 0;
    std::exception_ptr fatalException_;
};

// The thread that runs completions: the one that started the program.
DWORD MainThreadID();
