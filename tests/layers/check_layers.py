#!/usr/bin/env python3
"""Checks that includes point down the layers: shell (src/) -> framework -> support.

- support/ includes only support/;
- the framework's core (framework/*.h|cpp) includes only itself and support/;
- a backend (framework/<backend>/) includes its own folder, the core and support/, and the
  headless test backend also the process services it runs on (POSIX or Windows);
- the shell (src/) includes src/, the core and support/; only the files that pick the backend
  (the GUI module's entry, and the Windows-only files named *_windows.cpp) name one.
Prints every include that breaks a rule and exits 1 when there is one.
"""
import re
import sys
from pathlib import Path

BACKENDS = ("gtk", "posix", "win32", "headless")
BACKEND_EXTRAS = {"headless": ("posix", "win32")}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_of(path):
    """('support'|'framework'|'backend:<name>'|'src') of a path relative to the source root."""
    parts = Path(path).parts
    if parts[0] == "framework" and len(parts) > 2 and parts[1] in BACKENDS:
        return f"backend:{parts[1]}"
    return parts[0]


def allowed(source, target):
    src, tgt = layer_of(source), layer_of(target)
    if src == "support":
        return tgt == "support"
    if src == "framework":
        # The Windows registry and shell rules are pure functions built on every platform.
        return tgt in ("framework", "support") or target.startswith("framework/win32/rules/")
    if src.startswith("backend:"):
        name = src.split(":", 1)[1]
        extras = tuple(f"backend:{b}" for b in BACKEND_EXTRAS.get(name, ()))
        return tgt in (src, "framework", "support") + extras
    if src == "src":
        if tgt.startswith("backend:"):
            name = Path(source).name
            return name.startswith("gui_entry") or name.endswith("_windows.cpp")
        return tgt in ("src", "framework", "support")
    return True


def broken_includes(root):
    for folder in ("support", "framework", "src"):
        for file in sorted((root / folder).rglob("*")):
            if file.suffix not in (".h", ".cpp"):
                continue
            source = file.relative_to(root).as_posix()
            for target in INCLUDE.findall(file.read_text(encoding="utf-8")):
                if target.split("/")[0] in ("support", "framework", "src") and not allowed(source, target):
                    yield source, target


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2])
    broken = list(broken_includes(root))
    for source, target in broken:
        print(f"{source}: includes {target}, against the layers")
    print(f"layers: {len(broken)} include(s) against the layers")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
