#pragma once
// A picture file's bytes, kept after the first decode so that a larger window can have them
// decoded again: the file may have changed or gone since. Large files go to a private temporary
// copy rather than staying in memory.

#include "toolkit/Handles.h"

#include <cstddef>
#include <vector>

class TKeptBytes {
public:
    explicit TKeptBytes(std::vector<unsigned char>&& Bytes);

    // The kept bytes, or those of the copy read into Buffer. Raises EOSError or EInvalidGraphic
    // when the copy cannot be read back.
    const std::vector<unsigned char>& Bytes(std::vector<unsigned char>& Buffer) const;

private:
    std::size_t size_;
    std::vector<unsigned char> bytes_;
    KernelHandle copy_;
};
