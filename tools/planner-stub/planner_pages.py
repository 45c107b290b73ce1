"""HTML pages of the local planner stub.

Planner pages are plain but recognisable (a header, the path in large type, a
text field, links), so a screenshot shows at a glance which page the window is
on. Each page runs one script that reports what the page sees and runs the
snippets a test queues for it; see PAGE_SCRIPT.
"""

import html
import json
import urllib.parse

SIGNIN_STATE_KEY = "zuvo-desktop-signin-state"

NAV_LINKS = (
    ("/dashboard", "Dashboard"),
    ("/plan", "Plan a trip"),
    ("/trips", "Trips"),
    ("/settings", "Settings"),
)

# Provider links let a person start the sign-in road by hand in the demo.
PROVIDER_LINKS = (
    ("https://appleid.apple.com/auth/authorize", "Sign in with Apple"),
    ("https://accounts.google.com/o/oauth2/v2/auth", "Sign in with Google"),
)

STYLE = """
  :root { color-scheme: light; }
  body { margin: 0; font: 16px/1.5 "DejaVu Sans", sans-serif; background: #f4f7f5; color: #0b3a1f; }
  header { background: #1c5c34; color: #fff; padding: 14px 28px; font-size: 22px; font-weight: 700; }
  main { padding: 28px; display: grid; gap: 18px; }
  #path { font-size: 56px; font-weight: 700; margin: 0; word-break: break-all; }
  #search { font-family: "DejaVu Sans Mono", monospace; opacity: .75; }
  nav, .providers { display: flex; gap: 18px; flex-wrap: wrap; }
  a { color: #1c5c34; font-weight: 700; }
  input { font: inherit; padding: 8px 12px; width: 420px; }
  #desktop { opacity: .75; }
  #signin-status { font-size: 28px; font-weight: 700; }
  .ok { color: #1c7c34; } .bad { color: #b0302a; }
"""

# Runs at the end of every planner page. It reports the page's view of itself
# to /__report, then polls /__next for snippets queued by a test and posts each
# outcome to /__result. Posts go out as beacons so they survive a snippet that
# navigates the page away. A snippet is tried first as an expression, then as a
# function body, both inside an async function so that it may use await.
PAGE_SCRIPT = """
(() => {
  const pageId = %(page_id)s;
  const checksSignin = %(checks_signin)s;

  const post = (url, data) => {
    const body = JSON.stringify(data);
    const blob = new Blob([body], {type: "application/json"});
    if (navigator.sendBeacon && navigator.sendBeacon(url, blob)) return;
    fetch(url, {method: "POST", headers: {"Content-Type": "application/json"}, body, keepalive: true})
      .catch(() => {});
  };

  const readSession = () => {
    try {
      const entries = {};
      for (let i = 0; i < sessionStorage.length; i++) {
        const key = sessionStorage.key(i);
        entries[key] = sessionStorage.getItem(key);
      }
      return entries;
    } catch (error) {
      return String(error);
    }
  };

  const checkSignin = () => {
    const query = new URLSearchParams(location.search);
    let stored = null;
    try { stored = sessionStorage.getItem(%(state_key)s); } catch (error) { stored = null; }
    const returned = query.get("state");
    const matches = stored !== null && stored === returned;
    const status = document.getElementById("signin-status");
    status.textContent = matches ? "Signed in" : "Sign-in not confirmed: the state does not match";
    status.className = matches ? "ok" : "bad";
    return {stored, returned, token: query.get("token"), matches};
  };

  const bridge = window.__ZUVO_DESKTOP__;
  if (bridge && bridge.version) {
    document.getElementById("desktop").textContent = "Inside ZUVO Desktop " + bridge.version;
  }
  const report = {
    page: pageId,
    path: location.pathname,
    href: location.href,
    search: location.search,
    userAgent: navigator.userAgent,
    bridge: bridge === undefined ? null : bridge,
    session: readSession(),
    historyLength: history.length,
    referrer: document.referrer,
  };
  if (checksSignin) report.signin = checkSignin();
  post("/__report", report);

  const AsyncFunction = (async () => {}).constructor;
  const compile = (js) => {
    try {
      return new AsyncFunction("return (" + js.replace(/[;\\s]+$/, "") + "\\n);");
    } catch (error) {
      return new AsyncFunction(js);
    }
  };
  const asJson = (value) => {
    if (value === undefined) return null;
    try { return JSON.parse(JSON.stringify(value)); } catch (error) { return String(value); }
  };
  const run = async (job) => {
    try {
      const value = await compile(job.js)();
      post("/__result", {id: job.id, ok: true, value: asJson(value)});
    } catch (error) {
      post("/__result", {id: job.id, ok: false, error: String(error)});
    }
  };
  const poll = async () => {
    try {
      const response = await fetch("/__next?page=" + encodeURIComponent(pageId), {cache: "no-store"});
      if (response.status === 200) run(await response.json());
    } catch (error) {
      // The stub may be restarting; keep polling.
    }
    setTimeout(poll, 100);
  };
  if (%(takes_snippets)s) poll();
})();
"""


def planner_page(path, query, page_id, checks_signin, takes_snippets=True):
    """A planner page for `path`; `checks_signin` adds the completion check, `takes_snippets` the
    polling for a test's snippets."""
    links = "\n".join(f'<a href="{href}">{html.escape(label)}</a>' for href, label in NAV_LINKS)
    providers = "\n".join(f'<a href="{href}">{html.escape(label)}</a>' for href, label in PROVIDER_LINKS)
    search = f"?{query}" if query else ""
    signin = '<div id="signin-status"></div>' if checks_signin else ""
    script = PAGE_SCRIPT % {
        "page_id": json.dumps(page_id),
        "checks_signin": "true" if checks_signin else "false",
        "takes_snippets": "true" if takes_snippets else "false",
        "state_key": json.dumps(SIGNIN_STATE_KEY),
    }
    return f"""<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>ZUVO planner {html.escape(path)}</title>
<style>{STYLE}</style>
</head>
<body>
<header>ZUVO planner</header>
<main>
<h1 id="path">{html.escape(path)}</h1>
<div id="search">{html.escape(search)}</div>
{signin}
<nav>
{links}
</nav>
<label>Notes <input id="field" type="text" autocomplete="off"></label>
<div class="providers">
{providers}
</div>
<div id="desktop"></div>
</main>
<script>{script}</script>
</body>
</html>
"""


def desktop_login_page(state):
    """The page a system browser shows for the desktop sign-in.

    A real planner would run the provider sign-in here; the stub offers the
    completion link at once, carrying the state it was given.
    """
    link = "zuvo-desktop://auth?" + urllib.parse.urlencode({"token": "demo-token", "state": state})
    return f"""<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>ZUVO sign-in</title>
<style>{STYLE}</style>
</head>
<body>
<header>ZUVO planner</header>
<main>
<h1>Sign in to ZUVO Desktop</h1>
<p>In the real planner you would now sign in with Apple or Google in this browser.
This stand-in skips that step: the link below hands the result back to the desktop
program, which opens the planner's completion page in its window.</p>
<p>State received: <code id="state">{html.escape(state)}</code></p>
<p><a id="complete" href="{html.escape(link)}">Return to ZUVO Desktop</a></p>
</main>
</body>
</html>
"""


def manifest():
    """The web app manifest that the start-up page probes."""
    return {
        "name": "ZUVO planner",
        "short_name": "ZUVO",
        "start_url": "/dashboard",
        "display": "standalone",
        "background_color": "#FEF2D8",
        "theme_color": "#1c5c34",
    }
