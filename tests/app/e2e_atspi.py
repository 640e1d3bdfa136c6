"""What the end-to-end scripts share for reading the program over AT-SPI."""

import subprocess
import time

import pyatspi
from gi.repository import GLib


class Failure(Exception):
    pass


def pump(seconds):
    """Lets AT-SPI events arrive for `seconds`."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def wait_for(what, find, seconds=15):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            found = find()
        except Exception:  # a node may go away while it is read
            found = None
        if found:
            return found
        pump(0.1)
    raise Failure(f"timed out waiting for {what}")


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def key(*keys):
    subprocess.run(["xdotool", "key", *keys], check=True)
