/*
 * Builds the parameter text for the two installer types from one request. Pieces are gathered in
 * order and joined with single spaces, so an argument that itself holds spaces must be quoted
 * before it joins the list. Relaunch arguments pass through the quoting function of their
 * installer type, while installer arguments go in untouched and must already be in command-line
 * form.
 */
#include "src/update/installer_command.h"

namespace zuvo::update {
namespace {

std::string join(const std::vector<std::string>& pieces) {
    std::string out;
    for (const auto& piece : pieces) {
        if (!out.empty()) out += ' ';
        out += piece;
    }
    return out;
}

}  // namespace

std::string quote_nsis_argument(std::string_view argument) {
    const bool quoted = argument.empty() || argument.find_first_of(" \t/") != std::string_view::npos;
    std::string out;
    if (quoted) out += '"';
    // Length of the backslash run just before the current character. For `C:\my dir\` the run is 1
    // when the loop ends, so one more is added and the closing quote follows two backslashes.
    // Without quoting, trailing backslashes stay as they are.
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
        } else {
            // n backslashes before a quote become 2n+1: n already written, n+1 more.
            if (c == '"') out.append(backslashes + 1, '\\');
            backslashes = 0;
        }
        out += c;
    }
    if (quoted) {
        // The closing quote must not be escaped by the argument's own trailing backslashes.
        out.append(backslashes, '\\');
        out += '"';
    }
    return out;
}

std::string quote_msi_property(std::string_view argument) {
    // An opening and a closing pair with nothing between them, so that an empty argument keeps its
    // place in the list.
    if (argument.empty()) return R"("""")";
    if (argument.find_first_of(" \"") == std::string_view::npos) return std::string(argument);
    std::string escaped;
    for (const char c : argument) {
        if (c == '"') escaped += R"("""")";
        else escaped += c;
    }
    // For an option with a value only the value is quoted: `--dir=C:\my dir` becomes
    // `--dir=""C:\my dir""`. Escaping adds nothing but quotes, so the first '=' is still the
    // argument's own. `front()` is valid because empty arguments have returned above.
    const std::size_t equals = escaped.find('=');
    if (escaped.front() == '-' && equals != std::string::npos) {
        return escaped.substr(0, equals) + R"(="")" + escaped.substr(equals + 1) + R"("")";
    }
    return R"("")" + escaped + R"("")";
}

std::string nsis_parameters(const installer_request& request) {
    std::vector<std::string> pieces;
    if (request.mode == install_mode::quiet) pieces.emplace_back("/S");
    if (request.mode == install_mode::passive) pieces.emplace_back("/P");
    pieces.emplace_back("/UPDATE");
    // Passive mode with the relaunch arguments `--open` and `a b` gives `/P /UPDATE /R /ARGS
    // --open "a b"`. Installer arguments follow after these.
    if (request.relaunch) {
        if (request.mode != install_mode::basic_ui) pieces.emplace_back("/R");
        pieces.emplace_back("/ARGS");
        for (const auto& argument : request.relaunch_arguments) pieces.push_back(quote_nsis_argument(argument));
    }
    for (const auto& argument : request.installer_arguments) pieces.push_back(argument);
    return join(pieces);
}

std::string msi_parameters(const std::string& msi_path, const installer_request& request) {
    std::vector<std::string> pieces;
    pieces.emplace_back("/i");
    pieces.push_back("\"" + msi_path + "\"");
    switch (request.mode) {
        case install_mode::basic_ui: pieces.emplace_back("/qb+"); break;
        case install_mode::quiet: pieces.emplace_back("/quiet"); break;
        case install_mode::passive: pieces.emplace_back("/passive"); break;
    }
    pieces.emplace_back("/promptrestart");
    for (const auto& argument : request.installer_arguments) pieces.push_back(argument);
    if (request.relaunch) {
        pieces.emplace_back("AUTOLAUNCHAPP=True");
        std::vector<std::string> quoted;
        for (const auto& argument : request.relaunch_arguments) quoted.push_back(quote_msi_property(argument));
        // The outer quotes make the joined list one property value, which is why quotes inside it
        // are doubled. The single argument `a b` gives `LAUNCHAPPARGS="""a b"""`, and an empty
        // list gives `LAUNCHAPPARGS=""`.
        pieces.push_back("LAUNCHAPPARGS=\"" + join(quoted) + "\"");
    }
    return join(pieces);
}

std::string msiexec_file(const std::optional<std::string>& systemroot) {
    if (!systemroot) return "msiexec.exe";
    return *systemroot + "\\System32\\msiexec.exe";
}

}  // namespace zuvo::update
