#!/usr/bin/python3
"""What the screen reader Orca speaks while a user computes the worked example.

Usage: e2e_orca.py PID ORCA_LOG   (run by e2e_orca.sh, which starts the buses,
the speech server, openbox, Orca with its debug log, and the program). Drives
the cylindrical calculator from the keyboard as a blind user does and waits,
after each step, for Orca to speak what that step must make heard: the fields'
whole values as they get the focus, the density with its unit after "=", and
"no result" with its reason. Exits 0 on success, 1 with a message otherwise.
"""

import re
import subprocess
import sys
import time

SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\s*\{")


class Failure(Exception):
    pass


class OrcaLog:
    """Orca's debug log, read as it grows; each step looks only at what Orca
    spoke after the step began."""

    def __init__(self, path):
        self.path = path
        self.offset = 0

    def spoken(self):
        with open(self.path, encoding="utf-8", errors="replace") as log:
            log.seek(self.offset)
            return [m.group(1) for m in SPOKEN.finditer(log.read())]

    def mark(self):
        try:
            with open(self.path, "rb") as log:
                log.seek(0, 2)
                self.offset = log.tell()
        except FileNotFoundError:
            self.offset = 0

    def wait_for(self, what, phrase, seconds=15):
        end = time.monotonic() + seconds
        heard = []
        while time.monotonic() < end:
            try:
                heard = self.spoken()
            except FileNotFoundError:
                heard = []
            if any(phrase in utterance for utterance in heard):
                print(f"    {what}: heard {phrase!r}")
                return heard
            time.sleep(0.1)
        raise Failure(f"{what}: Orca did not say {phrase!r}; it said {heard}")


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "120", *keys], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "120", text], check=True)


def step(log, what, phrase, action, *args):
    log.mark()
    action(*args)
    return log.wait_for(what, phrase)


def main():
    pid = int(sys.argv[1])
    log = OrcaLog(sys.argv[2])
    log.wait_for("start-up", "Varlo Package Density Calculator frame", seconds=30)
    # The focus is on the first button; Orca may not have been listening yet
    # when it got there.
    time.sleep(1)

    step(log, "opening the calculator", "Outside diameter of the package text", key, "Return")
    for value, next_field in [("180", "Outside diameter of the dye tube text"),
                              ("60", "Average winding traverse text"),
                              ("150", "Yarn weight (without the tube) text"),
                              ("1250", "Calculate density push button")]:
        type_text(value)
        step(log, f"after typing {value}", next_field, key, "Tab")

    heard = step(log, "pressing =",
                 "Average winding density 368.4 grams per cubic decimetre", key, "Return")
    print(f"    after = Orca said: {heard}")

    # Focused values are spoken whole, the last digit included. One key at a
    # time, each step waiting for Orca to present its outcome.
    button = "Calculate density push button"
    step(log, "back to the yarn weight", "1250.0 selected", key, "shift+Tab")
    step(log, "on to =", button, key, "Tab")
    step(log, "on to the result", "368.4 selected", key, "Tab")
    spoken = " | ".join(log.spoken())
    if "read only" not in spoken:
        raise Failure(f"the result field is not said to be read-only: {spoken}")

    # No yarn weight, then no room for yarn: each said, the second one twice.
    step(log, "back to =", button, key, "shift+Tab")
    step(log, "back to the yarn weight", "Yarn weight (without the tube) text", key, "shift+Tab")
    step(log, "erasing the yarn weight", "Selection deleted", key, "BackSpace")
    step(log, "on to =", button, key, "Tab")
    step(log, "= without yarn weight", "No result: no yarn weight", key, "Return")
    step(log, "back to the yarn weight", "Yarn weight (without the tube) text", key, "shift+Tab")
    step(log, "back to the traverse", "Average winding traverse text", key, "shift+Tab")
    step(log, "erasing the traverse", "Selection deleted", key, "BackSpace")
    step(log, "on to the yarn weight", "Yarn weight (without the tube) text", key, "Tab")
    step(log, "on to =", button, key, "Tab")
    step(log, "= without traverse", "No result: no room for yarn", key, "Return")
    step(log, "= again", "No result: no room for yarn", key, "Return")

    step(log, "closing the calculator", "Varlo Package Density Calculator frame", key, "alt+F4")
    key("alt+F4")
    end = time.monotonic() + 10
    while time.monotonic() < end:
        if subprocess.run(["kill", "-0", str(pid)], stderr=subprocess.DEVNULL).returncode:
            return
        time.sleep(0.1)
    raise Failure("the program did not end on Alt+F4")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"e2e: {failure}", file=sys.stderr)
        sys.exit(1)
