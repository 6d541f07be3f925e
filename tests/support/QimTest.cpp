/*
 * Supports tests that run inside the program's own process. The two step runners keep their
 * sequence in static storage and let a thread timer work through it from whatever loop dispatches
 * messages. Dib24 pairs GDI drawing with direct reads of the pixel memory, and the message box
 * watcher polls on its own thread and hands over its results under a mutex.
 */
#include "support/QimTest.h"

#include "toolkit/Forms.h"

#include <atomic>
#include <mutex>
#include <thread>

void EnsureApplication()
{
    static std::unique_ptr<TApplication> application;
    if (!Application)
        application = std::make_unique<TApplication>();
}

void RunStepsWhen(std::vector<std::function<bool()>> steps)
{
    static std::vector<std::function<bool()>> sequence;
    static bool running = false;
    sequence = std::move(steps);
    // Without a window, SetTimer ignores the id passed and makes up a new one; the callback gets
    // that id and needs it to stop its own timer.
    SetTimer(nullptr, 0, 40, [](HWND, UINT, UINT_PTR id, DWORD) {
        // A step that opened a nested loop is still running when the next tick comes.
        if (running)
            return;
        if (sequence.empty()) {
            KillTimer(nullptr, id);
            return;
        }
        running = true;
        const bool done = sequence.front()();
        running = false;
        if (done && !sequence.empty())
            sequence.erase(sequence.begin());
    });
}

void RunSteps(std::vector<std::function<void()>> steps)
{
    static std::vector<std::function<void()>> sequence;
    sequence = std::move(steps);
    SetTimer(nullptr, 0, 40, [](HWND, UINT, UINT_PTR id, DWORD) {
        if (sequence.empty()) {
            KillTimer(nullptr, id);
            return;
        }
        // Taken out of the sequence before it is called, so that when a step opens a modal loop,
        // the ticks inside that loop go on with the steps after it.
        auto step = std::move(sequence.front());
        sequence.erase(sequence.begin());
        step();
    });
}

Dib24::Dib24(int width, int height) : width_(width), height_(height)
{
    // DIB rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    stride_ = (width * 3 + 3) & ~3;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height stores the top row first, so Pixel can use y as the row index directly.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<unsigned char*>(bits);
    dc_ = CreateCompatibleDC(nullptr);
    previous_ = SelectObject(dc_, bitmap_);
}

Dib24::~Dib24()
{
    // A bitmap must not be deleted while it is selected into a DC, so the DC gets its first one
    // back.
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
}

COLORREF Dib24::Pixel(int x, int y) const
{
    // GDI may batch drawing calls; the flush brings them into the memory before it is read. Each
    // pixel there is blue, green, red.
    GdiFlush();
    const unsigned char* p = bits_ + y * stride_ + x * 3;
    return RGB(p[2], p[1], p[0]);
}

void Dib24::Fill(COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    RECT all{0, 0, width_, height_};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
    GdiFlush();
}

int Dib24::Count(COLORREF color) const
{
    int count = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            count += Pixel(x, y) == color;
    return count;
}

struct MessageBoxWatcher::State {
    std::string title;
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;
    int count = 0;
    std::string lastText;
    std::thread thread;
};

MessageBoxWatcher::MessageBoxWatcher(std::string title) : state_(std::make_shared<State>())
{
    state_->title = std::move(title);
    state_->thread = std::thread([state = state_] {
        const DWORD process = GetCurrentProcessId();
        while (!state->stop) {
            if (HWND box = FindProcessWindow(process, "#32770", state->title.c_str())) {
                wchar_t text[1024] = {};
                HWND label = GetDlgItem(box, 0xFFFF);
                if (label)
                    GetWindowTextW(label, text, static_cast<int>(std::size(text)));
                {
                    std::lock_guard lock(state->mutex);
                    ++state->count;
                    state->lastText = Utf8(text);
                }
                // Posted only after the text has been read, since the command closes the box.
                PostMessageA(box, WM_COMMAND, IDOK, 0);
                // Gives the box time to close; one still visible at the next poll would be counted
                // again.
                Sleep(100);
            }
            Sleep(20);
        }
    });
}

MessageBoxWatcher::~MessageBoxWatcher()
{
    // The thread tests the flag once a round, so the join may last as long as that round's sleeps.
    state_->stop = true;
    state_->thread.join();
}

int MessageBoxWatcher::Count() const
{
    std::lock_guard lock(state_->mutex);
    return state_->count;
}

std::string MessageBoxWatcher::LastText() const
{
    std::lock_guard lock(state_->mutex);
    return state_->lastText;
}

std::string Cp932(const char8_t* utf8)
{
    return ToCp932(Utf8(utf8));
}
