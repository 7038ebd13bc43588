#!/usr/bin/python3
"""Prints the objects of the running orindel window as a screen reader reads them over AT-SPI:
one line per object, its role and its name, and last the seconds the reading took."""
import sys
import time

import pyatspi


def walk(node, found):
    found.append((node.getRoleName(), node.name or ""))
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, found)


def main():
    started = time.monotonic()
    found = []
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        application = desktop.getChildAtIndex(i)
        if application is not None and application.name == "orindel":
            walk(application, found)
    took = time.monotonic() - started
    for role, name in found:
        print(f"{role}\t{name}")
    print(f"took\t{took:.3f}")
    return 0 if found else 1


if __name__ == "__main__":
    sys.exit(main())
