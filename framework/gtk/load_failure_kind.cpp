#include "framework/gtk/load_failure_kind.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

namespace zuvo::fw::gtk {

namespace {

load_failure of_webkit_network_error(int code) {
    switch (code) {
    case WEBKIT_NETWORK_ERROR_CANCELLED:
        return load_failure::cancelled;
    // The transport failed, or failed in a way the engine does not name further.
    case WEBKIT_NETWORK_ERROR_TRANSPORT:
    case WEBKIT_NETWORK_ERROR_FAILED:
        return load_failure::unreachable;
    default:  // an unknown protocol, a missing file
        return load_failure::other;
    }
}

load_failure of_io_error(int code) {
    switch (code) {
    case G_IO_ERROR_CANCELLED:
        return load_failure::cancelled;
    case G_IO_ERROR_TIMED_OUT:
        return load_failure::timed_out;
    case G_IO_ERROR_CONNECTION_REFUSED:
    case G_IO_ERROR_HOST_NOT_FOUND:
    case G_IO_ERROR_HOST_UNREACHABLE:
    case G_IO_ERROR_NETWORK_UNREACHABLE:
    case G_IO_ERROR_CONNECTION_CLOSED:  // also a broken pipe: the same code
    case G_IO_ERROR_NOT_CONNECTED:
    case G_IO_ERROR_PARTIAL_INPUT:  // the connection ended before the answer did
    case G_IO_ERROR_PROXY_FAILED:
    case G_IO_ERROR_PROXY_AUTH_FAILED:
    case G_IO_ERROR_PROXY_NEED_AUTH:
    case G_IO_ERROR_PROXY_NOT_ALLOWED:
        return load_failure::unreachable;
    default:
        return load_failure::other;
    }
}

}  // namespace

load_failure load_failure_of(const GError* error) {
    if (!error) return load_failure::other;
    if (error->domain == WEBKIT_NETWORK_ERROR) return of_webkit_network_error(error->code);
    if (error->domain == WEBKIT_POLICY_ERROR) return load_failure::policy;
    if (error->domain == WEBKIT_PLUGIN_ERROR) return load_failure::plugin;
    if (error->domain == WEBKIT_DOWNLOAD_ERROR) return load_failure::download;
    if (error->domain == G_IO_ERROR) return of_io_error(error->code);
    // The name could not be resolved, for good or for now.
    if (error->domain == G_RESOLVER_ERROR) return load_failure::unreachable;
    if (error->domain == G_TLS_ERROR) return load_failure::tls;
    return load_failure::other;
}

}  // namespace zuvo::fw::gtk
