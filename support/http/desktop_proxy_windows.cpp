/*
 * Returns an empty lookup, so the notice is never called.
 */
#include "support/http/desktop_proxy.h"

namespace zuvo::http {

proxy_lookup desktop_proxy_lookup(long, proxy_fallback_notice) { return {}; }

}  // namespace zuvo::http
