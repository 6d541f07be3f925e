#pragma once
// The printer object: the installed printers and an information context for the current one, for
// asking it about its fonts and metrics without starting a print job.

#include "toolkit/Classes.h"
#include "toolkit/Handles.h"
#include "toolkit/SysUtils.h"

#include <string>
#include <string_view>
#include <vector>

// The current printer cannot be opened.
class EPrinter : public Exception {
public:
    using Exception::Exception;
};

class TPrinter : public TObject {
public:
    // The installed printers (local ones and printer connections), read on first use.
    const std::vector<std::string>& Printers();
    // The current printer by its place in Printers(); -1 for the system's default printer.
    int PrinterIndex() const { return printerIndex_; }
    void SetPrinterIndex(int Value);
    // Makes a printer current by its device name, listed or not.
    void SetPrinter(std::string_view Device);

    // An information context for the current printer, opened on first use and owned by the
    // printer object. Raises EPrinter when there is no such printer or it cannot be opened.
    HDC Handle();

private:
    std::string CurrentDevice();

    std::vector<std::string> printers_;
    bool printersRead_ = false;
    int printerIndex_ = -1;
    std::string device_;
    MemoryDCHandle ic_;
};

// The program's printer object, made on first use.
TPrinter* Printer();
