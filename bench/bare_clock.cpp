// The bare clock as a program: the baseline for start-up, memory and idle figures.
#include "BareClock.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // Shown as the clock shows itself, whatever the starter asked for.
    if (!bareclock::Create(instance, SW_SHOWNORMAL))
        return 1;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    DeleteObject(bareclock::state.font);
    return static_cast<int>(message.wParam);
}
