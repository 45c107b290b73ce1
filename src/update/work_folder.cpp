/*
 * Makes a fresh folder under the temporary folder by drawing random names until one is free. The
 * suffix source is a parameter, so a caller can supply its own sequence of names.
 */
#include "src/update/work_folder.h"

#include <random>

namespace zuvo::update {

std::string draw_random_suffix() {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // One generator per thread, seeded on that thread's first call, so concurrent callers share no
    // state and need no lock.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    // Both bounds are included, hence the minus one: 62 characters give indexes 0 to 61.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string suffix;
    for (std::size_t i = 0; i < work_folder_random_chars; ++i) suffix += alphabet[pick(generator)];
    return suffix;
}

result<std::filesystem::path> create_work_folder(const std::filesystem::path& temp_folder, std::string_view product_name,
                                                 std::string_view version,
                                                 const std::function<std::string()>& draw_suffix) {
    std::error_code ec;
    // The program later accepts only an absolute folder whose parent is the absolute temporary
    // folder, so a relative base would not do.
    const std::filesystem::path base = std::filesystem::absolute(temp_folder, ec);
    if (ec) return fail("cannot resolve the temporary folder: " + ec.message());
    const std::string prefix = std::string(product_name) + "-" + std::string(version) + "-updater-";
    for (int draw = 0; draw < work_folder_max_draws; ++draw) {
        const std::filesystem::path candidate = base / (prefix + draw_suffix());
        // A real failure ends the search at once; only a name already taken leads to another draw.
        auto made = files::create_private_folder(candidate);
        if (!made) return made.failure();
        if (*made == files::folder_creation::created) return candidate;
    }
    return fail("too many temporary folders named " + prefix + "* exist in " + base.string());
}

}  // namespace zuvo::update
