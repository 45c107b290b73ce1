/*
 * Picks the path a desktop entry can start the program by. A program path without '%' comes back
 * unchanged; otherwise program_link works out where a link belongs, point_link_at brings it up to
 * date, and the link's path is returned.
 */
#include "framework/gtk/entry_program.h"

namespace zuvo::fw::gtk {
namespace {

// A file name holding '%' gives way to the identifier: /opt/50%/app gets a link named app, while
// /opt/app% gets one named after the identifier.
std::filesystem::path program_link(const std::filesystem::path& data_home, const std::string& identifier,
                                   const std::filesystem::path& program) {
    const std::string name = program.filename().string();
    return data_home / identifier / "program" / (name.find('%') == std::string::npos ? name : identifier);
}

result<void> point_link_at(const std::filesystem::path& link, const std::filesystem::path& program) {
    std::error_code ec;
    if (std::filesystem::is_symlink(link, ec) && std::filesystem::read_symlink(link, ec) == program && !ec) return {};
    std::filesystem::create_directories(link.parent_path(), ec);
    if (ec) return fail("cannot create " + link.parent_path().string() + ": " + ec.message());
    // A new link renamed over the old one: the entry's name never leads nowhere in between.
    const auto fresh = link.parent_path() / (link.filename().string() + ".new");
    // Clears a leftover from an interrupted run, since create_symlink fails on an existing name;
    // that call then sets ec afresh.
    std::filesystem::remove(fresh, ec);
    std::filesystem::create_symlink(program, fresh, ec);
    if (!ec) std::filesystem::rename(fresh, link, ec);
    if (ec) {
        // A separate code keeps the cleanup from overwriting the error reported below.
        std::error_code ignored;
        std::filesystem::remove(fresh, ignored);
        return fail("cannot link " + link.string() + " to the program: " + ec.message());
    }
    return {};
}

}  // namespace

result<std::filesystem::path> entry_program(const std::filesystem::path& data_home, const std::string& identifier,
                                            const std::filesystem::path& program) {
    const auto link = program_link(data_home, identifier, program);
    std::error_code ec;
    if (program.string().find('%') == std::string::npos) {
        // Left by a start from a folder with a '%': no longer named by the entry.
        if (std::filesystem::is_symlink(link, ec)) std::filesystem::remove(link, ec);
        return program;
    }
    // A '%' in the file name has already been replaced, so one found here comes from the data
    // folder or the identifier.
    if (link.string().find('%') != std::string::npos)
        return fail("no path without '%' leads to " + program.string() + ", and no desktop entry can start it");
    if (auto linked = point_link_at(link, program); !linked) return linked.failure();
    return link;
}

}  // namespace zuvo::fw::gtk
