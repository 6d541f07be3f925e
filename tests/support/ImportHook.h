#pragma once
// Redirecting this test program's own import table entries. The program is linked statically, so
// every call that the toolkit, the controls and the forms make into a system DLL goes through them.

#include <windows.h>

// Points the entry of `function` imported from `dll` at `replacement` and returns what it held
// before (nullptr when the program does not import it).
void* RedirectImport(const char* dll, const char* function, void* replacement);

// Redirects one import for the life of the object, then puts the original back.
template <class F>
class ImportHook {
public:
    ImportHook(const char* dll, const char* function, F replacement)
        : dll_(dll), function_(function), original_(reinterpret_cast<F>(RedirectImport(
                                              dll, function, reinterpret_cast<void*>(replacement))))
    {
    }
    ~ImportHook()
    {
        if (original_)
            RedirectImport(dll_, function_, reinterpret_cast<void*>(original_));
    }
    ImportHook(const ImportHook&) = delete;
    ImportHook& operator=(const ImportHook&) = delete;

    F Original() const { return original_; }

private:
    const char* dll_;
    const char* function_;
    F original_;
};
