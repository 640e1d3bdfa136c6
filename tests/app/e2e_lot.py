#!/usr/bin/python3
"""Checks a lot in the lot window through AT-SPI, as a screen reader user would.

Usage: e2e_lot.py PID LOT.csv REPORT.pdf   (run by e2e_lot.sh). Types an
acceptance band into the band fields, reads the summary and a row marked out of
range through the accessibility bus, exports the report through the File menu
and its file dialog, checks the PDF's text with pdftotext, and closes the
window, which ends the program. Exits 0 on success, 1 with a message otherwise.
"""

import hashlib
import os
import subprocess
import sys

import pyatspi
from e2e_atspi import Failure, application, descendants, key, pump, wait_for


def find(node, role, name):
    for child in descendants(node):
        if child.getRoleName() == role and child.name == name:
            return child
    return None


def expect(what, actual, expected):
    if actual != expected:
        raise Failure(f"{what}:\n  got      {actual!r}\n  expected {expected!r}")


def complete_pdf(path):
    """Whether the PDF at `path` is written to its end: a writer puts the
    trailer's %%EOF last, so a file still being written lacks it."""
    try:
        with open(path, "rb") as file:
            return file.read().rstrip().endswith(b"%%EOF")
    except OSError:
        return False


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)


def label_text(window, name):
    """The summary value a screen reader reads out, described as `name`."""
    for child in descendants(window):
        if child.getRoleName() == "label" and child.description == name:
            return child.name
    return None


def open_menu(app):
    """A popup menu on screen, once the menu bar has opened one."""
    for child in descendants(app):
        if child.getRoleName() == "menu" and child.getState().contains(pyatspi.STATE_SHOWING):
            return child
    return None


def row_cells(table, number):
    """The cells of the table row headed with the file's row `number`."""
    cells = table.queryTable()
    for row in range(cells.nRows):
        header = cells.getRowHeader(row)
        if header is not None and header.name == str(number):
            return [cells.getAccessibleAt(row, column).name for column in range(cells.nColumns)]
    return None


def main():
    pid, lot, report = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    app = wait_for("the program on the accessibility bus", lambda: application(pid))
    caption = "Check a lot: lot.csv"
    window = wait_for("the lot window", lambda: find(app, "frame", caption))
    wait_for("the lot to be read", lambda: label_text(window, "rows read"))
    expect("rows read", label_text(window, "rows read"), "18")

    low = find(window, "text", "Lowest accepted density")
    high = find(window, "text", "Highest accepted density")
    if low is None or high is None:
        raise Failure("no band fields named for a screen reader")
    wait_for("the window to be active", lambda: window.getState().contains(pyatspi.STATE_ACTIVE))
    low.queryComponent().grabFocus()
    wait_for("the focus in the band field", lambda: low.getState().contains(pyatspi.STATE_FOCUSED))
    type_text("360")
    key("Tab")
    type_text("372")
    key("Tab")
    wait_for("the summary to follow the band",
             lambda: label_text(window, "out of range") == "4")
    expect("mean", label_text(window, "mean"), "373.6 g/dm3")
    expect("standard deviation", label_text(window, "standard deviation"), "27.3 g/dm3")
    print("summary read through the accessibility bus:",
          {name: label_text(window, name) for name in ("rows read", "ok", "out of range", "mean")})

    table = find(window, "table", "Packages of the lot")
    if table is None:
        raise Failure("no table named for a screen reader")
    cells = wait_for("row 13 in the table", lambda: row_cells(table, 13))
    expect("row 13's density and status", cells[-2:], ["462.0", "out of range, above the band"])
    cells = row_cells(table, 10)
    expect("row 10's status", cells[-1], "invalid: package_diameter '18O'")
    print("marked rows read through the accessibility bus:", cells[-1], "/",
          row_cells(table, 13)[-1])

    # File > Export report… and its file dialog, from the keyboard.
    key("alt+f")
    try:
        wait_for("the File menu", lambda: open_menu(app), seconds=2)
    except Failure:
        pass  # not every Qt exposes a popup menu; the key still reaches it
    key("r")
    dialog = wait_for("the file dialog", lambda: find(app, "dialog", "Export report"), seconds=30)
    wait_for("the dialog to be active", lambda: dialog.getState().contains(pyatspi.STATE_ACTIVE))
    wait_for("the focus in the dialog's file name",
             lambda: any(c.getRoleName() == "text" and c.getState().contains(pyatspi.STATE_FOCUSED)
                         for c in descendants(dialog)))
    key("ctrl+a")
    type_text(report)
    key("Return")
    wait_for("the report to be written", lambda: complete_pdf(report) and
             find(app, "dialog", "Export report") is None)
    text = subprocess.run(["pdftotext", "-layout", report, "-"], check=True,
                          capture_output=True, text=True).stdout
    with open(lot, "rb") as file:
        digest = hashlib.sha256(file.read()).hexdigest()
    for needed in ("Lot density report", "lot.csv", digest, "360.0 to 372.0 g/dm3",
                   "mean", "373.6 g/dm3", "27.3 g/dm3", "out of range: 4", "462.0",
                   "out of range, above the band", "Grouping: none", "Over the run"):
        if needed not in text and needed.replace(": ", " ") not in " ".join(text.split()):
            raise Failure(f"the report lacks '{needed}':\n{text}")
    pages = subprocess.run(["pdfinfo", report], check=True, capture_output=True,
                           text=True).stdout
    # The histogram and summary, the groups and the run, then the rows: two
    # pages for this lot.
    if "Pages:           2" not in pages or "A4" not in pages:
        raise Failure(f"the report is not two A4 pages:\n{pages}")
    print("report checked with pdftotext: two A4 pages with the file's SHA-256 and the run")

    key("alt+F4")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"e2e: {failure}", file=sys.stderr)
        sys.exit(1)
