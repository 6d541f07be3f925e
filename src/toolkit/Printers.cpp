/*
 * Lists the installed printers and opens an information context for the current one. The setters
 * only record a choice and drop the old context; Handle then resolves the choice through
 * CurrentDevice and keeps the new context until the next setter call.
 */
#include "toolkit/Printers.h"

#include "toolkit/OnDemand.h"

#include <winspool.h>

#include <memory>

const std::vector<std::string>& TPrinter::Printers()
{
    if (printersRead_)
        return printers_;
    constexpr DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD count = 0;
    std::vector<std::string> names;
    try {
        // The first call has no buffer and only reports the size needed; the second fills the
        // buffer. The names it points to lie in that same buffer, so they are copied out before it
        // goes.
        OnDemand::EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count);
        if (needed > 0) {
            std::vector<BYTE> buffer(needed);
            if (OnDemand::EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed,
                                        &count)) {
                const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
                for (DWORD i = 0; i < count; ++i)
                    if (info[i].pPrinterName)
                        names.push_back(Utf8(info[i].pPrinterName));
            }
        }
    } catch (const EOSError&) {
        // No print spooler to ask: no printers.
    }
    printers_ = std::move(names);
    printersRead_ = true;
    return printers_;
}

void TPrinter::SetPrinterIndex(int Value)
{
    if (Value < -1 || Value >= static_cast<int>(Printers().size()))
        throw EPrinter("Printer index out of range");
    printerIndex_ = Value;
    // CurrentDevice looks at device_ before the index, so a name left here would hide the new
    // choice.
    device_.clear();
    ic_.Reset();
}

void TPrinter::SetPrinter(std::string_view Device)
{
    printerIndex_ = -1;
    device_ = Device;
    ic_.Reset();
}

std::string TPrinter::CurrentDevice()
{
    if (!device_.empty())
        return device_;
    // Order of choice: a name set by SetPrinter, then the index, then the system's default. An
    // empty name therefore also leads to the default.
    if (printerIndex_ >= 0)
        return Printers().at(static_cast<size_t>(printerIndex_));
    DWORD size = 0;
    std::wstring name;
    try {
        OnDemand::GetDefaultPrinterW(nullptr, &size);
        if (size == 0)
            throw EPrinter("There is no default printer");
        name.assign(size, L'\0');
        if (!OnDemand::GetDefaultPrinterW(name.data(), &size))
            throw EPrinter("There is no default printer");
    } catch (const EOSError&) {
        throw EPrinter("There is no print spooler");
    }
    // The size counts the closing null: a name of 5 characters gives 6, cut back to 5 here.
    name.resize(name.find(L'\0') == std::wstring::npos ? name.size() : name.find(L'\0'));
    return Utf8(name);
}

HDC TPrinter::Handle()
{
    if (!ic_) {
        const std::string device = CurrentDevice();
        MemoryDCHandle ic(CreateICW(nullptr, Wide(device).c_str(), nullptr, nullptr));
        if (!ic)
            throw EPrinter("Printer \"" + device + "\" cannot be opened");
        ic_ = std::move(ic);
    }
    return ic_.Get();
}

TPrinter* Printer()
{
    static TPrinter printer;
    return &printer;
}
