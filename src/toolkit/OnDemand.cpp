#include "toolkit/OnDemand.h"

#include "toolkit/SysUtils.h"

#include <string>

FARPROC TOnDemandLibrary::Address(const char* Name)
{
    if (!module_) {
        module_ = LibraryHandle(LoadLibraryW(Wide(name_).c_str()));
        if (!module_)
            RaiseLastOSError(std::string("LoadLibraryW ") + name_);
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

BOOL GetOpenFileNameW(OPENFILENAMEW* Dialog)
{
    return CommonDialogLibrary().Function<decltype(&::GetOpenFileNameW)>("GetOpenFileNameW")(
        Dialog);
}

BOOL ChooseColorW(CHOOSECOLORW* Dialog)
{
    return CommonDialogLibrary().Function<decltype(&::ChooseColorW)>("ChooseColorW")(Dialog);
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
