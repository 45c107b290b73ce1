#include "tests/win32/standin/control_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/win32/standin/engine.h"
#include "tests/win32/standin/text.h"

namespace standin {

namespace {

using json = nlohmann::json;
using call = std::function<json(const json&)>;

// A request line longer than this ends the connection: a client cannot make the DLL hold more.
constexpr std::size_t longest_line_bytes = 1 << 20;

std::string base64(const std::string& bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = std::min<std::size_t>(3, bytes.size() - i);
        unsigned value = 0;
        for (std::size_t k = 0; k < 3; ++k)
            value = value << 8 | (k < left ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) out.push_back(k <= left ? digits[(value >> (18 - 6 * k)) & 63] : '=');
    }
    return out;
}

// The body both ways: as text (bytes that are not UTF-8 replaced) and exactly, in Base64.
json to_json(const served_response& served) {
    return {{"answered", served.answered}, {"status", served.status},   {"reason", served.reason},
            {"headers", served.headers},   {"content_type", served.content_type}, {"body", served.body},
            {"body_base64", base64(served.body)}};
}

const std::map<std::string, call>& calls() {
    static const std::map<std::string, call> table = {
        {"set_runtime_installed", [](const json& a) { set_runtime_installed(a.at("installed").get<bool>()); return json(); }},
        {"set_unreachable",
         [](const json& a) {
             set_unreachable(a.at("url_prefix").get<std::string>(),
                             static_cast<COREWEBVIEW2_WEB_ERROR_STATUS>(a.at("status").get<int>()));
             return json();
         }},
        {"set_environment_failure",
         [](const json& a) {
             set_environment_failure(static_cast<HRESULT>(a.at("code").get<std::int64_t>()), a.value("in_handler", false));
             return json();
         }},
        {"set_controller_failure",
         [](const json& a) { set_controller_failure(static_cast<HRESULT>(a.at("code").get<std::int64_t>())); return json(); }},
        {"set_redirect",
         [](const json& a) {
             set_redirect(a.at("from_url").get<std::string>(), a.at("to_url").get<std::string>());
             return json();
         }},
        {"reset", [](const json&) { reset(); return json(); }},
        {"pump", [](const json&) { pump(); return json(); }},
        {"raise_navigation",
         [](const json& a) {
             const auto outcome = raise_navigation(a.at("url").get<std::string>(), a.value("frame_id", 0),
                                                   a.value("user_initiated", false));
             return json{{"cancelled", outcome.cancelled}, {"completed", outcome.completed},
                         {"success", outcome.success}, {"status", static_cast<int>(outcome.status)}};
         }},
        {"create_frame", [](const json& a) { return json(create_frame(a.at("name").get<std::string>(), a.value("parent_frame_id", 0))); }},
        {"destroy_frame", [](const json& a) { destroy_frame(a.at("frame_id").get<int>()); return json(); }},
        {"raise_new_window",
         [](const json& a) {
             const auto outcome = raise_new_window(a.at("url").get<std::string>(), a.value("user_initiated", false));
             return json{{"raised", outcome.raised}, {"handled", outcome.handled}, {"new_window_set", outcome.new_window_set}};
         }},
        {"post_web_message",
         [](const json& a) {
             return json(post_web_message(a.at("document_url").get<std::string>(), a.at("json").get<std::string>(),
                                          a.value("frame_id", 0)));
         }},
        {"raise_process_failed",
         [](const json& a) {
             raise_process_failed(static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(a.at("kind").get<int>()));
             return json();
         }},
        {"raise_script_dialog",
         [](const json& a) {
             const auto outcome = raise_script_dialog(static_cast<COREWEBVIEW2_SCRIPT_DIALOG_KIND>(a.at("kind").get<int>()),
                                                      a.at("page_url").get<std::string>(), a.at("message").get<std::string>());
             return json{{"raised", outcome.raised}, {"accepted", outcome.accepted}, {"result_text", outcome.result_text}};
         }},
        {"raise_download",
         [](const json& a) {
             const auto outcome = raise_download(a.at("page_url").get<std::string>(), a.at("download_url").get<std::string>());
             return json{{"raised", outcome.raised}, {"cancelled", outcome.cancelled}, {"handled", outcome.handled}};
         }},
        {"raise_permission",
         [](const json& a) {
             return json(static_cast<int>(raise_permission(a.at("page_url").get<std::string>(),
                                                           static_cast<COREWEBVIEW2_PERMISSION_KIND>(a.at("kind").get<int>()),
                                                           a.value("user_initiated", false))));
         }},
        {"set_document_title", [](const json& a) { set_document_title(a.at("title").get<std::string>()); return json(); }},
        {"fetch",
         [](const json& a) {
             return to_json(fetch(a.at("url").get<std::string>(),
                                  static_cast<COREWEBVIEW2_WEB_RESOURCE_CONTEXT>(
                                      a.value("context", static_cast<int>(COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL))),
                                  a.value("frame_id", 0)));
         }},
        {"navigations_asked",
         [](const json&) {
             json out = json::array();
             for (const auto& each : navigations_asked()) out.push_back({{"url", each.url}, {"reload", each.reload}});
             return out;
         }},
        {"document_scripts",
         [](const json&) {
             json out = json::array();
             for (const auto& each : document_scripts())
                 out.push_back({{"id", each.id}, {"script", each.script}, {"removed", each.removed}});
             return out;
         }},
        {"document_script_runs",
         [](const json&) {
             json out = json::array();
             for (const auto& each : document_script_runs())
                 out.push_back({{"script_id", each.script_id}, {"document_url", each.document_url}, {"frame_id", each.frame_id}});
             return out;
         }},
        {"executed_scripts",
         [](const json&) {
             json out = json::array();
             for (const auto& each : executed_scripts())
                 out.push_back({{"script", each.script}, {"document_url", each.document_url}, {"frame_id", each.frame_id}});
             return out;
         }},
        {"posted_messages",
         [](const json&) {
             json out = json::array();
             for (const auto& each : posted_messages())
                 out.push_back({{"text", each.text}, {"json", each.json}, {"document_url", each.document_url},
                                {"frame_id", each.frame_id}, {"delivered", each.delivered}});
             return out;
         }},
        {"user_agent", [](const json&) { return json(user_agent()); }},
        {"settings",
         [](const json&) {
             const auto s = settings();
             return json{{"script_enabled", s.script_enabled},
                         {"web_message_enabled", s.web_message_enabled},
                         {"default_script_dialogs_enabled", s.default_script_dialogs_enabled},
                         {"status_bar_enabled", s.status_bar_enabled},
                         {"dev_tools_enabled", s.dev_tools_enabled},
                         {"default_context_menus_enabled", s.default_context_menus_enabled},
                         {"zoom_control_enabled", s.zoom_control_enabled},
                         {"built_in_error_page_enabled", s.built_in_error_page_enabled},
                         {"host_objects_allowed", s.host_objects_allowed}};
         }},
        {"resource_filters",
         [](const json&) {
             json out = json::array();
             for (const auto& each : resource_filters()) out.push_back({{"uri", each.uri}, {"context", static_cast<int>(each.context)}});
             return out;
         }},
        {"served", [](const json& a) { return to_json(served(a.at("url").get<std::string>())); }},
        {"controller_bounds",
         [](const json&) {
             const RECT r = controller_bounds();
             return json{{"left", r.left}, {"top", r.top}, {"right", r.right}, {"bottom", r.bottom}};
         }},
        {"controller_visible", [](const json&) { return json(controller_visible()); }},
        {"controller_zoom_factor", [](const json&) { return json(controller_zoom_factor()); }},
        {"parent_position_notifications", [](const json&) { return json(parent_position_notifications()); }},
        {"parent_window", [](const json&) { return json(reinterpret_cast<std::uintptr_t>(parent_window())); }},
        {"closed", [](const json&) { return json(closed()); }},
        {"current_source", [](const json&) { return json(current_source()); }},
        {"environments_created", [](const json&) { return json(environments_created()); }},
        {"controllers_created", [](const json&) { return json(controllers_created()); }},
        {"live_objects", [](const json&) { return json(live_objects()); }},
        {"held_handlers", [](const json&) { return json(held_handlers()); }},
    };
    return table;
}

json answer(const std::string& line) {
    const json request = json::parse(line, nullptr, false);
    if (request.is_discarded() || !request.is_object() || !request.contains("call") || !request["call"].is_string())
        return {{"error", "not a call: one JSON object per line, {\"call\": \"<name>\", ...}"}};
    const auto found = calls().find(request["call"].get<std::string>());
    if (found == calls().end()) return {{"error", "no such call: " + request["call"].get<std::string>()}};
    json reply;
    const bool ran = the_engine().queue.run_on_ui_thread([&] {
        try {
            reply = {{"result", found->second(request)}};
        } catch (const std::exception& error) {
            reply = {{"error", std::string("bad arguments: ") + error.what()}};
        }
    });
    if (!ran) return {{"error", "the UI thread cannot be reached"}};
    return reply;
}

bool send_all(SOCKET client, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const int now = send(client, text.data() + sent, static_cast<int>(text.size() - sent), 0);
        if (now <= 0) return false;
        sent += static_cast<std::size_t>(now);
    }
    return true;
}

void serve_client(SOCKET client) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const int received = recv(client, buffer, sizeof buffer, 0);
        if (received <= 0) return;
        pending.append(buffer, static_cast<std::size_t>(received));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            // Text that is not UTF-8 (a page's bytes, a script) is replaced, never a failure.
            const std::string reply = answer(line).dump(-1, ' ', false, json::error_handler_t::replace);
            if (!send_all(client, reply + "\n")) return;
        }
        if (pending.size() > longest_line_bytes) {
            send_all(client, json{{"error", "request line too long"}}.dump() + "\n");
            return;
        }
    }
}

void serve(SOCKET listener) {
    for (;;) {
        const SOCKET client = accept(listener, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;
        serve_client(client);
        closesocket(client);
    }
}

bool write_port_file(const std::wstring& file, int port) {
    // Whole or not at all: written beside it, then moved into place.
    const std::wstring partial = file + L".partial";
    HANDLE out = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    const std::string text = std::to_string(port) + "\n";
    DWORD written = 0;
    const bool ok = WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(out);
    return ok && MoveFileExW(partial.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

void start_control_server_once() {
    static bool started = false;
    if (started) return;
    started = true;
    wchar_t file[MAX_PATH * 2];
    const DWORD length = GetEnvironmentVariableW(L"ZUVO_STANDIN_CONTROL", file, static_cast<DWORD>(std::size(file)));
    if (length == 0 || length >= std::size(file)) return;
    the_engine().queue.attach_to_this_thread();
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int size = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 4) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        !write_port_file(file, ntohs(address.sin_port))) {
        closesocket(listener);
        return;
    }
    std::thread(serve, listener).detach();
}

}  // namespace standin
