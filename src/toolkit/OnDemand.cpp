#include "toolkit/OnDemand.h"

#include "toolkit/SysUtils.h"

#include <string>

FARPROC TOnDemandLibrary::Address(const char* Name)
{
    if (!module_) {
        module_ = LibraryHandle(LoadLibraryA(name_));
        if (!module_)
            RaiseLastOSError(std::string("LoadLibraryA ") + name_);
    }
    FARPROC address = GetProcAddress(module_.Get(), Name);
    if (!address)
        RaiseLastOSError(std::string("GetProcAddress ") + Name);
    return address;
}

TOnDemandLibrary& CommonDialogLibrary()
{
    static TOnDemandLibrary library("comdlg32.dll");
    return library;
}

namespace OnDemand {

BOOL GetOpenFileNameA(OPENFILENAMEA* Dialog)
{
    return CommonDialogLibrary().Function<decltype(&::GetOpenFileNameA)>("GetOpenFileNameA")(
        Dialog);
}

BOOL ChooseColorA(CHOOSECOLORA* Dialog)
{
    return CommonDialogLibrary().Function<decltype(&::ChooseColorA)>("ChooseColorA")(Dialog);
}

DWORD CommDlgExtendedError()
{
    // Nothing was asked of a library that is not loaded, so nothing can have failed.
    if (!CommonDialogLibrary().Loaded())
        return 0;
    return CommonDialogLibrary().Function<decltype(&::CommDlgExtendedError)>(
        "CommDlgExtendedError")();
}

} // namespace OnDemand
