"""How the Debian package is built: lintian finds nothing that applies to it, the programs in it
carry Debian's hardening (read from the files themselves), and the same tree packs into the same
bytes again, with no path of the build machine inside.
"""

import hashlib
import io
import os
import re
import subprocess
import tarfile
from pathlib import Path

import pytest

SOURCE = Path(__file__).resolve().parents[2]

# The tags the package overrides (packaging/linux/lintian-overrides says why at length); lintian
# must report no other.
ACCEPTED_TAGS = {
    # The executable lives beside the GUI module in the program's private folder; it is the
    # user's command (/usr/bin links to it), not a helper for /usr/libexec.
    "executable-in-usr-lib",
    # The executable's checkable calls are all proved safe at build time or have no known size.
    "hardening-no-fortify-functions",
}

# The two programs of the package, in its private folder, and whether the compiler left calls in
# it for the C library to check at run time (__*_chk): the executable's calls are all proved at
# build time or have no size the compiler can know.
PROGRAMS = [
    pytest.param("libzuvo-desktop-gui.so", True, id="gui-module"),
    pytest.param("zuvo-desktop", False, id="executable"),
]

# A tag line: "E: zuvo-desktop: malformed-contact Maintainer Zuvo"; "O:" for an overridden one.
TAG_LINE = re.compile(r"^([EWIPXCO]): [^:]+: (\S+)(.*)$")


def sha256(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def archive_members(package, part):
    """The members of the package's data (part "fsys") or control ("ctrl") archive, in order."""
    tar_bytes = subprocess.run(["dpkg-deb", f"--{part}-tarfile", str(package)], capture_output=True,
                               check=True).stdout
    with tarfile.open(fileobj=io.BytesIO(tar_bytes)) as archive:
        return archive.getmembers()


def source_date_epoch():
    """What the build takes for the package's time: the builder's SOURCE_DATE_EPOCH, else the
    time of the last commit."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    return int(subprocess.run(["git", "-C", str(SOURCE), "log", "-1", "--format=%ct"], capture_output=True,
                              text=True, check=True).stdout)


@pytest.fixture(scope="module")
def unpacked(release, tmp_path_factory):
    """The package's files, unpacked by dpkg-deb."""
    folder = tmp_path_factory.mktemp("unpacked")
    subprocess.run(["dpkg-deb", "-x", str(release.package), str(folder)], check=True)
    return folder


def program_file(unpacked, name):
    found = list(unpacked.glob(f"usr/lib/*/zuvo-desktop/{name}"))
    assert len(found) == 1, found
    return found[0]


def test_lintian_reports_nothing_that_applies(release):
    linted = subprocess.run(["lintian", "--pedantic", "--display-info", "--display-experimental", "--show-overrides",
                             "--tag-display-limit", "0", str(release.package)], capture_output=True, text=True,
                            timeout=600)
    tags = [match.groups() for match in map(TAG_LINE.match, linted.stdout.splitlines()) if match]
    assert [tag for tag in tags if tag[0] != "O"] == [], linted.stdout + linted.stderr
    assert {tag[1] for tag in tags if tag[0] == "O"} <= ACCEPTED_TAGS, linted.stdout
    assert linted.returncode == 0, linted.stdout + linted.stderr


@pytest.mark.parametrize("name, run_time_checks", PROGRAMS)
def test_the_programs_carry_the_hardening_flags(unpacked, name, run_time_checks):
    program = program_file(unpacked, name)
    dynamic = subprocess.run(["readelf", "--wide", "--dynamic", str(program)], capture_output=True, text=True,
                             check=True).stdout
    headers = subprocess.run(["readelf", "--wide", "--program-headers", str(program)], capture_output=True,
                             text=True, check=True).stdout
    symbols = subprocess.run(["readelf", "--wide", "--dyn-syms", str(program)], capture_output=True, text=True,
                             check=True).stdout
    # "... UND __stack_chk_fail@GLIBC_2.4 (3)": the name without its version.
    imported = {symbol.split("@")[0] for symbol in re.findall(r"\bUND (\S+)", symbols)}

    # Full RELRO: the relocations are read-only after they are all resolved at load time.
    assert "GNU_RELRO" in headers
    assert re.search(r"\(FLAGS\)\s+.*\bBIND_NOW\b", dynamic), dynamic
    # -fstack-protector-strong and -D_FORTIFY_SOURCE=2.
    assert "__stack_chk_fail" in imported, sorted(imported)
    checked_calls = {symbol for symbol in imported if re.fullmatch(r"__\w+_chk", symbol)} - {"__stack_chk_fail"}
    if run_time_checks:
        assert checked_calls, sorted(imported)
    # Debian's own checker agrees, position-independent code included. Debian 12 builds without
    # control-flow protection (dpkg-buildflags); nothing for Fortify to find is no failure.
    options = ["--nocfprotection"] + ([] if run_time_checks else ["--nofortify"])
    checked = subprocess.run(["hardening-check", "--quiet", *options, str(program)], capture_output=True, text=True)
    assert checked.returncode == 0, checked.stdout + checked.stderr


def test_a_second_package_run_gives_the_same_bytes(release, tmp_path):
    again = subprocess.run(["cpack", "-G", "DEB", "-B", str(tmp_path)], cwd=release.build, capture_output=True,
                           text=True, timeout=600, stdin=subprocess.DEVNULL)
    assert again.returncode == 0, again.stdout + again.stderr
    repeated = tmp_path / release.package.name
    assert sha256(repeated) == sha256(release.package)

    # Because every file has the tree's time, whenever and wherever it was packed, and the files
    # come in name order (the control archive's two in the packager's fixed order).
    epoch = source_date_epoch()
    for part in ("fsys", "ctrl"):
        assert {member.mtime for member in archive_members(release.package, part)} == {epoch}, part
    names = [member.name for member in archive_members(release.package, "fsys")]
    assert names == sorted(names)


def test_no_path_of_the_build_is_in_the_package(release, unpacked):
    build_paths = {str(SOURCE).encode(), str(release.build.resolve()).encode()}
    files = [path for path in unpacked.rglob("*") if path.is_file() and not path.is_symlink()]
    assert files
    # Nor in the programs before they were stripped: their build ids cover the debugging
    # information, so a path there would change the ids, and the package, from one tree to another.
    files += [release.build / "zuvo-desktop", release.build / "libzuvo-desktop-gui.so"]
    for path in files:
        content = path.read_bytes()
        assert not [build for build in build_paths if build in content], path
