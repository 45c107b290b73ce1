#pragma once
// A file compiled into the program by the asset packer.
#include <cstddef>

namespace zuvo::config {

struct packed_file {
    const char* key;
    const unsigned char* data;
    std::size_t size;
};

}  // namespace zuvo::config
