"""Installing and removing the package with the system's tools."""

import os
import subprocess
from pathlib import Path

PACKAGE = "zuvo-desktop"


def as_root(command):
    return command if os.geteuid() == 0 else ["sudo", "-n", *command]


def apt(*arguments):
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    return subprocess.run(as_root(["apt-get", "-o", "DPkg::Lock::Timeout=900", "-y", "-q", *arguments]),
                          capture_output=True, text=True, env=env, timeout=1800)


def package_status():
    finished = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Status}", PACKAGE], capture_output=True, text=True)
    return finished.stdout.strip() if finished.returncode == 0 else "not-installed"


class Install:
    """The package installed with apt-get from its file; `paths` lists what dpkg installed."""

    def __init__(self, package_file):
        done = apt("install", "--no-install-recommends", str(Path(package_file).resolve()))
        assert done.returncode == 0, done.stdout + done.stderr
        listed = subprocess.run(["dpkg-query", "-L", PACKAGE], capture_output=True, text=True, check=True)
        self.paths = [Path(line) for line in listed.stdout.splitlines() if line.strip() and line != "/."]

    def remove(self):
        """Removes the package with apt-get; returns the paths of it still there: files and links,
        and folders that no other package owns."""
        removed = apt("remove", PACKAGE)
        assert removed.returncode == 0, removed.stdout + removed.stderr
        left = []
        for path in self.paths:
            if not os.path.lexists(path):
                continue
            if path.is_dir() and not path.is_symlink() and owned_by_a_package(path):
                continue
            left.append(path)
        return left


def owned_by_a_package(path):
    return subprocess.run(["dpkg-query", "-S", str(path)], capture_output=True).returncode == 0
