/*
 * Looks up a built-in page by scanning the packed table and decompresses its bytes into a new
 * string on each call, so nothing is cached or shared between lookups. An unknown key and data
 * that does not decompress give the caller the same empty result.
 */
#include "src/config/asset_table.h"

#include <brotli/decode.h>

#include "src/config/packed_file.h"

namespace zuvo::config {

extern const packed_file builtin_assets[];
extern const unsigned long builtin_assets_count;

namespace {

std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size) {
    BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!decoder) return std::nullopt;
    std::string out;
    std::size_t available_in = size;
    const uint8_t* next_in = data;
    BrotliDecoderResult state = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    // All the input is handed over at the start, so wanting more output room is the one reason to
    // go round again. A request for more input means the data was cut short; it ends the loop and
    // is refused below like an error.
    while (state == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        uint8_t chunk[16384];
        std::size_t available_out = sizeof chunk;
        uint8_t* next_out = chunk;
        state = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out, &next_out, nullptr);
        // What the decoder left unused is subtracted from the chunk size: a 20000-byte page is
        // appended as 16384 bytes, then 3616.
        out.append(reinterpret_cast<const char*>(chunk), sizeof chunk - available_out);
    }
    BrotliDecoderDestroyInstance(decoder);
    if (state != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> find_asset(std::string_view key) {
    for (unsigned long i = 0; i < builtin_assets_count; ++i)
        if (key == builtin_assets[i].key) return brotli_decompress(builtin_assets[i].data, builtin_assets[i].size);
    return std::nullopt;
}

}  // namespace zuvo::config
