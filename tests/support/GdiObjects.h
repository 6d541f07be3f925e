#pragma once
// Counting the GDI objects, DCs and icons that the code under test really makes and frees, however
// it makes them (through the toolkit's owners or by a raw call): once a watch starts, this
// program's imports of the calls that create and free them are redirected for the rest of the run.

// Records what is made while it lives; what was made before it is not its business.
class GdiObjectWatch {
public:
    GdiObjectWatch();
    ~GdiObjectWatch();
    GdiObjectWatch(const GdiObjectWatch&) = delete;
    GdiObjectWatch& operator=(const GdiObjectWatch&) = delete;

    // Objects made since the watch started and not freed since.
    int Live() const;
};
