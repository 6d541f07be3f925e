#include "app/StartupTrace.h"

#ifdef QIM_STARTUP_TRACE

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Mark {
    LONGLONG counter;
    const char* step;
};

// Kept in memory and written at exit, so the trace costs the start-up nothing measurable. The
// counter is the machine's, so the starter can subtract its own reading at CreateProcess.
class Trace {
public:
    Trace() { Add("static initialisation"); }
    ~Trace()
    {
        std::wstring path(MAX_PATH, L'\0');
        DWORD length = 0;
        // Grown until the name fits: a folder's path can be longer than MAX_PATH.
        while ((length = GetModuleFileNameW(nullptr, path.data(),
                                            static_cast<DWORD>(path.size()))) == path.size())
            path.resize(path.size() * 2);
        path.resize(length);
        if (FILE* file = _wfopen((path + L".trace").c_str(), L"w")) {
            for (const Mark& mark : marks_)
                std::fprintf(file, "%lld %s\n", mark.counter, mark.step);
            std::fclose(file);
        }
    }
    void Add(const char* step)
    {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        marks_.push_back({now.QuadPart, step});
    }

private:
    std::vector<Mark> marks_;
};

// Made before the other units' state, so its first mark is the start of static initialisation.
Trace trace __attribute__((init_priority(101)));

} // namespace

void StartupMark(const char* Step)
{
    trace.Add(Step);
}

#endif
