#pragma once
// Shared helpers of the in-process Win32 tests: the application object, steps run by a modal
// loop, a 24-bit DIB to paint into and read back, and watching for message boxes. The window,
// wait and input helpers come with it.

#include "support/WindowTest.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Creates the program's application object once per test process; fixtures call it first.
void EnsureApplication();

// Runs the steps on the GUI thread one per timer tick (40 ms apart) in whatever message loop runs
// next, a modal form's say, so that what one step posts is handled by that loop before the next.
void RunSteps(std::vector<std::function<void()>> steps);
// The same with steps that wait: a step that returns false runs again at the next tick (a nested
// loop, a common dialog's say, may run the ticks meanwhile).
void RunStepsWhen(std::vector<std::function<bool()>> steps);

// A top-down 24-bit DIB section selected into a memory DC; pixels read back as COLORREF.
class Dib24 {
public:
    Dib24(int width, int height);
    ~Dib24();
    Dib24(const Dib24&) = delete;
    Dib24& operator=(const Dib24&) = delete;

    HDC DC() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    COLORREF Pixel(int x, int y) const;
    void Fill(COLORREF color);
    // How many pixels have exactly this colour.
    int Count(COLORREF color) const;

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    unsigned char* bits_ = nullptr;
    int width_;
    int height_;
    int stride_;
};

// Watches, on a background thread, for a message box titled `title` owned by this process,
// records its text and presses its default button.
class MessageBoxWatcher {
public:
    explicit MessageBoxWatcher(std::string title);
    ~MessageBoxWatcher();
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    int Count() const;
    std::string LastText() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// UTF-8 test literal as code page 932 bytes, for comparing with the settings file's bytes.
std::string Cp932(const char8_t* utf8);
