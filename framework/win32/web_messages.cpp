/*
 * Turns the text a page posts into a checked call, and a call's result into the text posted back.
 * Both directions carry the id, by which the page can match an answer to its call.
 */
#include "framework/win32/web_messages.h"

#include "support/json/strict_json.h"

namespace zuvo::fw::win32 {

std::optional<posted_call> read_posted_call(std::string_view json_text) {
    // Tested before parsing, so an oversized text costs no parse.
    if (json_text.size() > max_message_bytes) return std::nullopt;
    auto parsed = json::parse_strict_json(json_text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const nlohmann::json& message = *parsed;
    auto id = message.find("id");
    if (id == message.end() || !id->is_string() || id->get_ref<const std::string&>().size() > max_call_id_bytes)
        return std::nullopt;
    // Only the id is required: {"id":"7","cmd":5} still gives call "7", with an empty command and
    // empty arguments.
    posted_call call{id->get<std::string>(), {}, nlohmann::json::object()};
    if (auto command = message.find("cmd"); command != message.end() && command->is_string())
        call.command = command->get<std::string>();
    if (auto args = message.find("args"); args != message.end() && args->is_object()) call.args = *args;
    return call;
}

std::string origin_text(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return std::string(url);
    const auto authority_end = url.find_first_of("/?#", scheme_end + 3);
    return std::string(url.substr(0, authority_end));
}

std::string answer_text(const std::string& id, const result<nlohmann::json>& answer) {
    nlohmann::json reply = {{"id", id}, {"ok", answer.ok()}};
    if (answer)
        reply["value"] = *answer;
    else
        reply["error"] = answer.message();
    // A text the host wrote with broken UTF-8 reaches the page with U+FFFD, not as an exception.
    return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zuvo::fw::win32
