"""The update path follows the desktop's proxy settings, as the web view does: GIO's proxy resolver
is asked for every address the update helper fetches, and its answer is taken as it is.

The settings are GNOME's (org.gnome.system.proxy), written through GSettings' keyfile backend into
the test's home; on a desktop that GIO does not take for GNOME its resolver reads the proxy
variables. The proxy is a loopback CONNECT proxy that counts the tunnels it opened to each target.
"""

import json
import subprocess
from pathlib import Path

import pytest

from connect_proxy import ConnectProxy
from harness.waiting import wait_until
from update_host import MANIFEST_PATH, json_answer
from update_releases import PACKAGE_PATH, InstallerRuns, recording_installer_zip

# The update_host and releases fixtures.
pytest_plugins = ["update_fixtures"]

LOG_PREFIX = "zuvo-desktop update: "


def gnome_proxy_keyfile(mode, proxy_port=None, ignore_hosts=()):
    """GSettings' keyfile for org.gnome.system.proxy (path /system/proxy/): the mode and, for
    "manual", the proxy of HTTPS requests."""
    hosts = ", ".join(f"'{host}'" for host in ignore_hosts)
    text = f"[system/proxy]\nmode='{mode}'\nignore-hosts=[{hosts}]\n"
    if proxy_port is not None:
        text += f"\n[system/proxy/https]\nhost='127.0.0.1'\nport={proxy_port}\n"
    return text


# desktop: XDG_CURRENT_DESKTOP (GIO takes GNOME's settings only on GNOME); settings: the keyfile,
# given the proxy's port; variable: https_proxy names the proxy; package_host: where the manifest
# says the package is; tunnelled: the requests expected through the proxy.
CASES = [
    pytest.param("GNOME", lambda port: gnome_proxy_keyfile("manual", port), False, "localhost",
                 [MANIFEST_PATH, PACKAGE_PATH], id="gnome-manual-proxy-check-and-download"),
    # The desktop's exceptions hold per address: the package's host is one of them.
    pytest.param("GNOME", lambda port: gnome_proxy_keyfile("manual", port, ["127.0.0.1"]), False, "127.0.0.1",
                 [MANIFEST_PATH], id="gnome-manual-proxy-download-host-ignored"),
    # GNOME says no proxy: the variables the desktop ignores are ignored here too.
    pytest.param("GNOME", lambda port: gnome_proxy_keyfile("none"), True, "localhost", [],
                 id="gnome-no-proxy-over-a-proxy-variable"),
    pytest.param(None, None, False, "localhost", [], id="no-proxy-anywhere"),
    # Outside GNOME, GIO's resolver reads the variables itself.
    pytest.param(None, None, True, "localhost", [MANIFEST_PATH, PACKAGE_PATH], id="proxy-variable-elsewhere"),
]


@pytest.mark.parametrize("desktop, settings_for, variable, package_host, tunnelled", CASES)
def test_the_update_takes_the_route_the_desktop_gives_each_address(
        app, stub, home, settings, update_host, releases, desktop, settings_for, variable, package_host, tunnelled):
    manifest = releases.publish(recording_installer_zip())
    (entry,) = manifest["platforms"].values()
    entry["url"] = entry["url"].replace("//localhost:", f"//{package_host}:")
    update_host.serve_manifest(json_answer(json.dumps(manifest)))
    temp = home.root / "tmp"
    temp.mkdir()
    runs = InstallerRuns(home.root)

    with ConnectProxy() as proxy:
        env = {"TMPDIR": str(temp), "XDG_CURRENT_DESKTOP": desktop, "GSETTINGS_BACKEND": "keyfile",
               "ZUVO_LOG": "update"}
        if settings_for:
            keyfile = home.config_home / "glib-2.0" / "settings" / "keyfile"
            keyfile.parent.mkdir(parents=True)
            keyfile.write_text(settings_for(proxy.port))
        if variable:
            env["https_proxy"] = f"http://127.0.0.1:{proxy.port}"
        run = app.start(env_extra=env)

        # The update arrives: its installer is started and the program ends for it.
        assert run.wait() == 0, run.stderr_text()
        wait_until(runs.started, 10, "the installer to record its arguments")
        assert [request["path"] for request in update_host.requests] == [MANIFEST_PATH, PACKAGE_PATH]
        update_target = f"localhost:{settings.update_port}"
        by_path = {MANIFEST_PATH: update_target, PACKAGE_PATH: f"{package_host}:{settings.update_port}"}
        update_tunnels = [target for target in proxy.targets() if target.endswith(f":{settings.update_port}")]
        assert update_tunnels == [by_path[path] for path in tunnelled]
    # Every lookup had an answer the helper could take: nothing fell back to the variables.
    assert [line for line in run.stderr_text().splitlines() if line.startswith(LOG_PREFIX)] == []


def test_a_proxy_lookup_that_never_answers_leaves_the_update_to_the_proxy_variables(
        app, stub, home, settings, update_host, releases):
    # GNOME's automatic proxy configuration asks GLib's PAC runner on the session bus, which here
    # takes the question and never answers (the bus would give up after 25 s). The package's
    # address carries a token in its query.
    manifest = releases.publish(recording_installer_zip())
    (entry,) = manifest["platforms"].values()
    entry["url"] += "?token=s3cret"
    update_host.serve_manifest(json_answer(json.dumps(manifest)))
    keyfile = home.config_home / "glib-2.0" / "settings" / "keyfile"
    keyfile.parent.mkdir(parents=True)
    keyfile.write_text("[system/proxy]\nmode='auto'\nautoconfig-url='http://127.0.0.1:9/proxy.pac'\nignore-hosts=[]\n")
    temp = home.root / "tmp"
    temp.mkdir()
    env = {"TMPDIR": str(temp), "XDG_CURRENT_DESKTOP": "GNOME", "GSETTINGS_BACKEND": "keyfile", "ZUVO_LOG": "update"}
    runner = subprocess.Popen(["/usr/bin/python3", str(Path(__file__).with_name("stalled_pac_runner.py"))],
                              env=app.env(env), stdout=subprocess.PIPE, text=True)
    try:
        assert runner.stdout.readline().strip() == "ready"
        run = app.start(env_extra=env)
        # Each lookup is given up after 10 s; with no proxy variable the update then comes directly.
        assert run.wait(timeout=90) == 0, run.stderr_text()
    finally:
        runner.kill()
        asked = runner.communicate()[0].splitlines()
    wait_until(InstallerRuns(home.root).started, 10, "the installer to record its arguments")
    assert [request["path"] for request in update_host.requests] == [MANIFEST_PATH, PACKAGE_PATH]
    lines = [line for line in run.stderr_text().splitlines() if line.startswith(LOG_PREFIX)]
    assert lines == [f"{LOG_PREFIX}the desktop's proxy settings gave no route for {update_host.url(path)} "
                     "(no answer within 10000 ms): the proxy variables apply"
                     for path in (MANIFEST_PATH, PACKAGE_PATH)]
    assert "s3cret" not in run.stderr_text()
    # The resolver, and the proxy script through it, learn the update host and nothing of the path
    # or the query. (The web view asks about the planner's pages too.)
    update_lookups = [line for line in asked if f":{settings.update_port}" in line]
    assert update_lookups == [f"http://127.0.0.1:9/proxy.pac https://localhost:{settings.update_port}/"] * 2


def test_without_a_proxy_resolver_module_the_proxy_variables_apply(app, stub, home, settings, update_host, releases):
    # No GIO module (glib-networking) to read the desktop's settings: GIO's stand-in would answer
    # "direct://" to everything, which says nothing of the desktop.
    releases.publish(recording_installer_zip())
    temp = home.root / "tmp"
    temp.mkdir()
    with ConnectProxy() as proxy:
        run = app.start(env_extra={"TMPDIR": str(temp), "GIO_MODULE_DIR": str(home.root / "no-modules"),
                                   "https_proxy": f"http://127.0.0.1:{proxy.port}", "ZUVO_LOG": "update"})
        assert run.wait(timeout=60) == 0, run.stderr_text()
        wait_until(InstallerRuns(home.root).started, 10, "the installer to record its arguments")
        update_target = f"localhost:{settings.update_port}"
        assert [target for target in proxy.targets() if target == update_target] == [update_target] * 2
    lines = [line for line in run.stderr_text().splitlines() if line.startswith(LOG_PREFIX)]
    assert lines == [f"{LOG_PREFIX}the desktop's proxy settings gave no route for {update_host.url(path)} "
                     "(no proxy resolver is installed): the proxy variables apply"
                     for path in (MANIFEST_PATH, PACKAGE_PATH)]
