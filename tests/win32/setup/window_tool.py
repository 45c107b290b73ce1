"""The window tool (win32_window_tool.exe) from Python: a program's message box read and
answered with OK, a top-level window waited for or closed with WM_CLOSE, as a user would. `run`
runs a Windows program to its end under the right Wine prefix: run(program, *arguments,
timeout=...) -> (exit code, standard output, standard error)."""

import json


class WindowTool:
    def __init__(self, tool, run):
        self.tool = tool
        self.run = run

    def _ask(self, *arguments, timeout_ms):
        code, out, err = self.run(self.tool, *arguments, timeout=timeout_ms / 1000 + 60)
        if code == 1:
            return None
        assert code == 0, f"window tool {arguments}: {code} {out} {err}"
        return json.loads(out.splitlines()[-1])

    def message_box(self, title, timeout_ms=60000):
        """{"text", "buttons", "pressed", ...} of the message box titled `title`, once it shows,
        after pressing its OK button; None when none showed within the time."""
        return self._ask("message-box", title, str(timeout_ms), timeout_ms=timeout_ms)

    def wait_window(self, title, timeout_ms=60000):
        """{"window", "title", "class", "visible", "process"} of a visible top-level window, or None."""
        return self._ask("wait-window", title, str(timeout_ms), timeout_ms=timeout_ms)

    def close(self, title_or_handle, timeout_ms=60000):
        """Posts WM_CLOSE to the window (a title, or a handle as an int); its description, or None."""
        target = f"#{title_or_handle}" if isinstance(title_or_handle, int) else title_or_handle
        return self._ask("close", target, str(timeout_ms), timeout_ms=timeout_ms)

    def windows(self):
        code, out, err = self.run(self.tool, "list", timeout=60)
        assert code == 0, out + err
        return [json.loads(line) for line in out.splitlines() if line.strip()]
