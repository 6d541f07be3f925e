// Worker threads: Execute on a thread of its own, the completion on the GUI thread while the worker
// waits, errors handed to the application's error handler, self-freeing, and ending safely.
#include "support/QimTest.h"
#include "toolkit/Forms.h"
#include "toolkit/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

namespace {

using namespace std::chrono_literals;

// Runs a function as its Execute; starts at once.
class TWorker final : public TThread {
public:
    TWorker(std::function<void(TWorker&)> Work, bool FreeSelf, TNotifyEvent Done,
            std::atomic<bool>* Destroyed = nullptr)
        : work_(std::move(Work)), destroyed_(Destroyed)
    {
        SetFreeOnTerminate(FreeSelf);
        OnTerminate = std::move(Done);
        Start();
    }
    ~TWorker() override
    {
        // Execute uses work_: stop the thread before it goes.
        if (!FreeOnTerminate()) {
            Terminate();
            WaitFor();
        }
        if (destroyed_)
            *destroyed_ = true;
    }
    using TThread::SetReturnValue;

protected:
    void Execute() override { work_(*this); }

private:
    std::function<void(TWorker&)> work_;
    std::atomic<bool>* destroyed_;
};

// Made suspended and left so unless the test starts it.
class TIdle final : public TThread {
public:
    explicit TIdle(std::atomic<int>& Runs) : runs_(Runs) {}

protected:
    void Execute() override { ++runs_; }

private:
    std::atomic<int>& runs_;
};

// Loops until terminated; uses none of its own members once running, so the base destructor may
// stop it.
class TLooper final : public TThread {
public:
    explicit TLooper(std::atomic<bool>& Looping) : looping_(Looping) {}

protected:
    void Execute() override
    {
        looping_ = true;
        while (!Terminated())
            Sleep(5);
    }

private:
    std::atomic<bool>& looping_;
};

// Records what reaches the application's error handler, and on which thread.
class ErrorCapture {
public:
    ErrorCapture()
    {
        EnsureApplication();
        saved_ = Application->OnException;
        Application->OnException = [this](TObject*, const std::string& Message) {
            messages.push_back(Message);
            threads.push_back(GetCurrentThreadId());
        };
    }
    ~ErrorCapture() { Application->OnException = saved_; }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    std::vector<std::string> messages;
    std::vector<DWORD> threads;

private:
    TExceptionEvent saved_;
};

TEST(ThreadsTest, CompletionRunsOnGuiThreadWhileWorkerWaitsThenFreesItself)
{
    std::atomic<DWORD> executeThread{0};
    std::atomic<bool> destroyed{false};
    DWORD completionThread = 0;
    bool workerAliveDuringCompletion = false;
    bool finishedDuringCompletion = false;
    int completions = 0;
    new TWorker([&](TWorker&) { executeThread = GetCurrentThreadId(); }, true,
                [&](TObject* Sender) {
                    auto* thread = static_cast<TThread*>(Sender);
                    ++completions;
                    completionThread = GetCurrentThreadId();
                    workerAliveDuringCompletion =
                        WaitForSingleObject(thread->Handle(), 0) == WAIT_TIMEOUT;
                    finishedDuringCompletion = thread->Finished();
                },
                &destroyed);

    ASSERT_TRUE(PumpUntil([&] { return destroyed.load(); }, 10s));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completionThread, GetCurrentThreadId());
    EXPECT_EQ(completionThread, MainThreadID());
    EXPECT_NE(executeThread.load(), 0u);
    EXPECT_NE(executeThread.load(), completionThread);
    EXPECT_TRUE(workerAliveDuringCompletion);
    EXPECT_TRUE(finishedDuringCompletion);
}

TEST(ThreadsTest, WaitForOnGuiThreadRunsCompletionAndReturnsValue)
{
    // Sits in the queue while WaitFor waits.
    constexpr UINT Unrelated = WM_APP + 77;
    PostThreadMessageA(GetCurrentThreadId(), Unrelated, 0, 0);
    bool completed = false;
    TWorker worker(
        [](TWorker& self) {
            Sleep(100);
            self.SetReturnValue(42);
        },
        false, [&](TObject*) { completed = true; });
    // No message pump here: WaitFor itself must let the completion through.
    EXPECT_EQ(worker.WaitFor(), 42);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(worker.Finished());
    EXPECT_FALSE(worker.FatalException());
    // Waiting dispatched the completion and nothing else.
    MSG message;
    EXPECT_TRUE(PeekMessageA(&message, nullptr, Unrelated, Unrelated, PM_REMOVE));
}

TEST(ThreadsTest, ErrorInExecuteGoesToErrorHandlerOnGuiThread)
{
    ErrorCapture errors;
    bool completed = false;
    TWorker worker([](TWorker&) { throw EInvalidOperation("worker failed"); }, false,
                   [&](TObject*) { completed = true; });
    worker.WaitFor();
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], "worker failed");
    EXPECT_EQ(errors.threads[0], MainThreadID());
    EXPECT_TRUE(completed);
    EXPECT_TRUE(worker.FatalException());
}

TEST(ThreadsTest, ErrorInCompletionGoesToErrorHandlerAndThreadStillFreesItself)
{
    ErrorCapture errors;
    std::atomic<bool> destroyed{false};
    new TWorker([](TWorker&) {}, true,
                [](TObject*) { throw EInvalidOperation("completion failed"); }, &destroyed);
    ASSERT_TRUE(PumpUntil([&] { return destroyed.load(); }, 10s));
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], "completion failed");
}

TEST(ThreadsTest, DestroyingRunningThreadTerminatesAndWaitsWithoutCompletion)
{
    std::atomic<bool> looping{false};
    bool completed = false;
    auto* looper = new TLooper(looping);
    looper->OnTerminate = [&](TObject*) { completed = true; };
    looper->Start();
    ASSERT_TRUE(PumpUntil([&] { return looping.load(); }, 10s));
    HANDLE copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), looper->Handle(), GetCurrentProcess(), &copy,
                                0, FALSE, DUPLICATE_SAME_ACCESS));
    delete looper;
    EXPECT_EQ(WaitForSingleObject(copy, 0), WAIT_OBJECT_0);
    CloseHandle(copy);
    // The object was half gone when the worker ended: its completion is not run.
    EXPECT_FALSE(completed);
}

TEST(ThreadsTest, DeletingThreadInItsOwnCompletionDoesNotDeadlock)
{
    std::atomic<bool> destroyed{false};
    new TWorker([](TWorker&) {}, false, [](TObject* Sender) { delete Sender; }, &destroyed);
    EXPECT_TRUE(PumpUntil([&] { return destroyed.load(); }, 10s));
}

TEST(ThreadsTest, SuspendedThreadRunsOnlyWhenStartedAndCanBeDropped)
{
    std::atomic<int> runs{0};
    {
        TIdle never(runs);
        EXPECT_THROW(never.WaitFor(), EInvalidOperation);
    }
    EXPECT_EQ(runs.load(), 0);

    TIdle once(runs);
    once.Start();
    EXPECT_THROW(once.Start(), EInvalidOperation);
    once.WaitFor();
    EXPECT_EQ(runs.load(), 1);
}

// The child half of the next test: leaves one worker sleeping and one whose completion waits for a
// GUI thread that never pumps again, then lets the process end.
void LeaveThreadsRunning()
{
    new TWorker([](TWorker&) { Sleep(20000); }, true, [](TObject*) {});
    std::atomic<bool> executed{false};
    new TWorker([&executed](TWorker&) { executed = true; }, true, [](TObject*) {});
    WaitUntil([&] { return executed.load(); }, std::chrono::seconds(10));
    Sleep(100);
}

TEST(ThreadsTest, ProcessEndsCleanlyWhileThreadsRun)
{
    constexpr char ChildVariable[] = "QIM_THREADS_TEST_CHILD";
    if (GetEnvironmentVariableA(ChildVariable, nullptr, 0) != 0) {
        LeaveThreadsRunning();
        return;
    }
    char exe[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameA(nullptr, exe, MAX_PATH), 0u);
    std::string command =
        std::string("\"") + exe + "\" --gtest_filter=ThreadsTest.ProcessEndsCleanlyWhileThreadsRun";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nul =
        CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    PROCESS_INFORMATION child{};
    SetEnvironmentVariableA(ChildVariable, "1");
    const BOOL created = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &child);
    SetEnvironmentVariableA(ChildVariable, nullptr);
    CloseHandle(nul);
    ASSERT_TRUE(created);
    // Far less than the sleeping worker's 20 s: the process does not wait for its threads.
    const DWORD waited = WaitForSingleObject(child.hProcess, 15000);
    DWORD exitCode = 0;
    GetExitCodeProcess(child.hProcess, &exitCode);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(child.hProcess, 1);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0);
    EXPECT_EQ(exitCode, 0u);
}

} // namespace
