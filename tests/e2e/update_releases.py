"""Test releases for the update tests, built in the test.

A release is a zip holding a recording installer (a shell script named
setup.exe that notes how it was started), signed with the test build's
minisign key by the real minisign tool, and a manifest offering it.
"""

import base64
import io
import json
import re
import subprocess
import zipfile

from update_host import Answer, json_answer

OFFERED_VERSION = "3.0.0"
PACKAGE_PATH = "/pkg.zip"

# Stands in for the NSIS setup program. It records the path it was started as
# and its arguments (one per line; the file appears whole, by a rename), then
# stays until the test lets it end (at most about 10 s), as a real installer
# runs on while the program it replaces has gone.
RECORDING_INSTALLER = """#!/bin/sh
log="$HOME/installer-run"
printf '%s\\n' "$0" > "$log.program"
: > "$log.tmp"
for argument in "$@"; do printf '%s\\n' "$argument" >> "$log.tmp"; done
mv "$log.tmp" "$log.arguments"
tries=0
while [ ! -e "$log.release" ] && [ "$tries" -lt 200 ]; do sleep 0.05; tries=$((tries + 1)); done
exit 0
"""


class InstallerRuns:
    """What the recording installer noted in a private home."""

    def __init__(self, home_root):
        self.prefix = home_root / "installer-run"

    @property
    def arguments_file(self):
        return self.prefix.with_name("installer-run.arguments")

    def started(self):
        return self.arguments_file.exists()

    def arguments(self):
        return self.arguments_file.read_text(encoding="utf-8").splitlines()

    def program(self):
        return self.prefix.with_name("installer-run.program").read_text(encoding="utf-8").strip()

    def release(self):
        """Lets a waiting installer end."""
        self.prefix.with_name("installer-run.release").touch()


def build_platform_key(build_dir):
    """The test build's platform key with its installer-kind suffix, from its generated settings."""
    text = (build_dir / "generated" / "build_settings.h").read_text(encoding="utf-8")

    def setting(name):
        return re.search(rf'{name} = R"zuvo\((.*?)\)zuvo"', text)[1]

    return f"{setting('update_target')}-{setting('update_arch')}-{setting('installer_kind')}"


def recording_installer_zip(entry_name="setup.exe", content=RECORDING_INSTALLER):
    """A zip archive whose one entry is the recording installer (or `content`), marked executable."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        entry = zipfile.ZipInfo(entry_name, date_time=(2026, 1, 1, 0, 0, 0))
        entry.external_attr = (0o100755 << 16)
        entry.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(entry, content)
    return buffer.getvalue()


def tampered(data):
    """The same bytes with one of them changed."""
    changed = bytearray(data)
    changed[len(changed) // 2] ^= 0x01
    return bytes(changed)


class Releases:
    """Signs packages and publishes them on the update host, with a manifest naming them."""

    def __init__(self, folder, keys, host, platform_key, current_version):
        self.folder = folder
        self.current_version = current_version  # the test build's own version
        self.secret_key = keys / "release.key"
        self.host = host
        self.platform_key = platform_key
        self.folder.mkdir(parents=True, exist_ok=True)
        self._count = 0

    def sign(self, data, trusted_comment=f"version:{OFFERED_VERSION}", secret_key=None, legacy=False):
        """The manifest's signature text: Base64 of the .minisig file made by minisign (over the
        BLAKE2b digest of the data, or with `legacy` over the data itself)."""
        self._count += 1
        package = self.folder / f"package-{self._count}"
        package.write_bytes(data)
        signature = package.with_suffix(".minisig")
        subprocess.run(["minisign", "-S", "-s", str(secret_key or self.secret_key), "-m", str(package),
                        "-x", str(signature), "-t", trusted_comment, *(["-l"] if legacy else [])],
                       check=True, capture_output=True, stdin=subprocess.DEVNULL, timeout=30)
        return base64.b64encode(signature.read_bytes()).decode("ascii")

    def other_secret_key(self):
        """A fresh minisign secret key that the program does not trust."""
        secret = self.folder / "other.key"
        if not secret.exists():
            subprocess.run(["minisign", "-G", "-W", "-p", str(self.folder / "other.pub"), "-s", str(secret)],
                           check=True, capture_output=True, stdin=subprocess.DEVNULL, timeout=30)
        return secret

    def manifest(self, signature, version=OFFERED_VERSION, path=PACKAGE_PATH, **extra):
        document = {"version": version,
                    "platforms": {self.platform_key: {"url": self.host.url(path), "signature": signature}}}
        document.update(extra)
        return document

    def publish(self, package, *, version=OFFERED_VERSION, trusted_comment=None, secret_key=None, legacy=False,
                served=None, path=PACKAGE_PATH, **delivery):
        """Signs `package`, serves `served` (default: the package itself) at `path` with the
        `delivery` options of Answer, and the manifest offering it; returns the manifest."""
        signature = self.sign(package, trusted_comment or f"version:{version}", secret_key, legacy)
        self.host.serve(path, Answer(200, package if served is None else served, **delivery))
        manifest = self.manifest(signature, version, path)
        self.host.serve_manifest(json_answer(json.dumps(manifest)))
        return manifest
