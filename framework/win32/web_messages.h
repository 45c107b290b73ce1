#pragma once
// The command channel's messages on this engine. A top document's host function posts
// {id, cmd, args}; the answer goes back to that document as {id, ok: true, value} or
// {id, ok: false, error}. Only the top document's messages are read: frames get no channel.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace zuvo::fw::win32 {

// Longer messages are not read: no call of the program's needs more.
inline constexpr std::size_t max_message_bytes = 1 << 20;
inline constexpr std::size_t max_call_id_bytes = 128;

struct posted_call {
    std::string id;
    std::string command;  // "" when the message names none (the host refuses it)
    nlohmann::json args = nlohmann::json::object();
};

// Reads a message's JSON text; nothing for one that is not a call (no answer can reach it).
std::optional<posted_call> read_posted_call(std::string_view json_text);

// "scheme://authority" of an address as the engine writes it, or the whole text for one with no
// authority ("about:blank", "data:..."): enough to tell whether an answer's document is still of
// the caller's origin.
std::string origin_text(std::string_view url);

// The JSON text of the answer to the call `id`.
std::string answer_text(const std::string& id, const result<nlohmann::json>& answer);

}  // namespace zuvo::fw::win32
