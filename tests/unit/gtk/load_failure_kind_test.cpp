// The engine's errors of a failed main-frame load, read into the window's load failure kinds: the
// network's (which the start-up page's notice stands in for) against everything else.
#include "framework/gtk/load_failure_kind.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <vector>

namespace zuvo::fw::gtk {
namespace {

struct error_row {
    GQuark domain;
    int code;
    load_failure kind;
};

TEST(load_failure_of, reads_the_engine_s_and_gio_s_errors) {
    const std::vector<error_row> rows = {
        // What the engine's network stack reports for a host it cannot reach.
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, load_failure::unreachable},
        {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, load_failure::unreachable},
        {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, load_failure::unreachable},
        {G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND, load_failure::unreachable},
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, load_failure::unreachable},
        {G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT, load_failure::unreachable},
        {G_IO_ERROR, G_IO_ERROR_PROXY_FAILED, load_failure::unreachable},
        {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, load_failure::unreachable},
        {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, load_failure::unreachable},
        {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, load_failure::timed_out},
        {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, load_failure::tls},
        {G_TLS_ERROR, G_TLS_ERROR_HANDSHAKE, load_failure::tls},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, load_failure::unreachable},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, load_failure::unreachable},
        // A load replaced or stopped, and the engine's own answers.
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, load_failure::cancelled},
        {G_IO_ERROR, G_IO_ERROR_CANCELLED, load_failure::cancelled},
        {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, load_failure::policy},
        {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, load_failure::policy},
        {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT, load_failure::policy},
        {WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD, load_failure::plugin},
        {WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION, load_failure::download},
        // Everything else keeps the engine's page.
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, load_failure::other},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, load_failure::other},
        {G_IO_ERROR, G_IO_ERROR_NOT_FOUND, load_failure::other},
        {g_quark_from_static_string("soup-session-error-quark"), 3, load_failure::other},
    };
    for (const auto& row : rows) {
        g_autoptr(GError) error = g_error_new_literal(row.domain, row.code, "failed");
        EXPECT_EQ(load_failure_of(error), row.kind) << g_quark_to_string(row.domain) << " " << row.code;
    }
    EXPECT_EQ(load_failure_of(nullptr), load_failure::other);
}

}  // namespace
}  // namespace zuvo::fw::gtk
