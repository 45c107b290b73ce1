#pragma once
// An opt-in diagnostic log of why an update attempt stopped, for finding out what a silent update
// did on a user's machine: with ZUVO_LOG naming the topic "update" (ZUVO_LOG=update, or a list
// such as ZUVO_LOG=update,other), each reason is one line on standard error; without it nothing
// is written. A line never carries a secret: URLs in it lose their user info, query and fragment
// (where tokens travel), and no header or body is logged.
#include <cstddef>
#include <string>
#include <string_view>

namespace zuvo::update {

inline constexpr const char* log_variable = "ZUVO_LOG";
inline constexpr std::string_view log_topic = "update";
inline constexpr std::string_view log_prefix = "zuvo-desktop update: ";
// A reason longer than this (an error quoting what a host sent, say) is cut.
inline constexpr std::size_t log_reason_limit = 400;

// Whether a ZUVO_LOG value names the update topic: a list of topics split by commas or spaces.
bool log_names_update(std::string_view value);

// `text` with the user info, query and fragment of every URL in it removed.
std::string without_url_secrets(std::string_view text);

// The line written for one reason: the prefix, the reason without URL secrets, with control
// characters as spaces and cut at the limit, and a newline.
std::string update_log_line(std::string_view reason);

// Writes update_log_line(reason) to standard error when ZUVO_LOG names the update topic. Never
// throws: it is called from the handlers that end a failed attempt, too.
void log_update_reason(std::string_view reason) noexcept;

}  // namespace zuvo::update
