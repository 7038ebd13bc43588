#!/usr/bin/python3
# A screen reader's view of the window's run, over AT-SPI: what it is told while a split runs and
# what it finds after. Started by screen_reader_test.cpp with: APPLICATION MODE OUTPUT.
#   during: says "ready" once it listens, then waits to be told of the progress bar's value of 75
#           (the last piece's start), and writes it, the window and the bar.
#   after:  writes the window and any progress bar that shows.
import sys

import pyatspi
from gi.repository import GLib

application, mode, output = sys.argv[1], sys.argv[2], sys.argv[3]
lines = []


def window():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == application:
            return app[0]
    return None


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def describe():
    frame = window()
    if frame is None:
        lines.append("window=none")
        return
    busy = frame.getState().contains(pyatspi.STATE_BUSY)
    lines.append(f"window={frame.getRoleName()}|{frame.name}|busy={busy}")
    for node in walk(frame):
        if node.getRoleName() == "progress bar" and node.getState().contains(pyatspi.STATE_SHOWING):
            value = node.queryValue()
            lines.append(f"bar={node.name}|{int(value.currentValue)}|"
                         f"{int(value.minimumValue)}..{int(value.maximumValue)}")


def told(event):
    # Events already queued still come after the loop is told to stop.
    if any(line.startswith("told=") for line in lines):
        return
    if event.source is None or event.source.getRoleName() != "progress bar":
        return
    # The changes before the last piece's may come before the window has heard of this listener.
    value = int(event.source.queryValue().currentValue)
    if value >= 75:
        lines.append(f"told={value}")
        describe()
        pyatspi.Registry.stop()


def give_up():
    lines.append("timeout")
    pyatspi.Registry.stop()
    return False


if mode == "during":
    pyatspi.Registry.registerEventListener(told, "object:property-change:accessible-value")
    print("ready", flush=True)
    GLib.timeout_add_seconds(30, give_up)
    pyatspi.Registry.start()
else:
    describe()
with open(output, "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")
