#!/usr/bin/python3
"""Checks that each lot window named on the command line has read its lot.

Usage: e2e_open_with.py PID CAPTION...   (run by e2e_open_with.sh). Each
window must show all 18 packages of the example lot as read, and no message
about a fault. Exits 0 on success, 1 with a message otherwise.
"""

import sys

from e2e_atspi import Failure, application, descendants, wait_for
from e2e_lot import expect, find, label_text


def main():
    pid, captions = int(sys.argv[1]), sys.argv[2:]
    app = wait_for("the program on the accessibility bus", lambda: application(pid))
    for caption in captions:
        window = wait_for(caption, lambda: find(app, "frame", caption))
        wait_for(f"the lot of '{caption}' to be read", lambda: label_text(window, "rows read"))
        expect(f"rows read in '{caption}'", label_text(window, "rows read"), "18")
    dialogs = [child.name for child in descendants(app) if child.getRoleName() in ("dialog", "alert")]
    if dialogs:
        raise Failure(f"unexpected messages: {dialogs}")
    print(f"{len(captions)} lots read, each in its own window")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"e2e: {failure}", file=sys.stderr)
        sys.exit(1)
