#!/usr/bin/python3
"""Prints the window of Simple Kinsmith as a screen reader sees it on the desktop's
accessibility bus (AT-SPI), after one Generate pressed through that bus.

Run by tools/accessibility-tree inside its own X server and session bus:
    accessibility-tree.py PROGRAM
"""
import os
import subprocess
import sys
import time

import pyatspi

APPLICATION = "Simple Kinsmith"


def wait_for(find, what, timeout=20):
    end = time.time() + timeout
    while time.time() < end:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    sys.exit("no %s on the accessibility bus" % what)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == APPLICATION:
            return app
    return None


def descendants(node):
    for child in node:
        if child is not None:
            yield child
            yield from descendants(child)


def shown_text(node, name):
    try:
        text = node.queryText().getText(0, -1)
    except NotImplementedError:
        return ""
    if not text or text == name:
        return ""
    shortened = text if len(text) <= 60 else text[:57] + "..."
    return " | text: %r" % shortened


def relations(node):
    kinds = {pyatspi.RELATION_LABELLED_BY: "labelled by", pyatspi.RELATION_LABEL_FOR: "label for"}
    found = []
    for relation in node.getRelationSet():
        kind = kinds.get(relation.getRelationType())
        if kind:
            for i in range(relation.getNTargets()):
                found.append('%s "%s"' % (kind, relation.getTarget(i).name))
    return found


def line(node, depth):
    name = node.name
    text = "  " * depth + node.getRoleName() + (' "%s"' % name if name else "")
    if node.description:
        text += " - " + node.description
    text += shown_text(node, name)
    states = node.getState()
    notes = []
    if states.contains(pyatspi.STATE_FOCUSABLE):
        notes.append("focusable")
    if not states.contains(pyatspi.STATE_SHOWING):
        notes.append("not shown")
    notes += relations(node)
    if node.getRoleName() == "link":
        notes += ["action " + node.queryAction().getName(i)
                  for i in range(node.queryAction().nActions)]
    return text + (" (" + ", ".join(notes) + ")" if notes else "")


def walk(node, depth=0):
    print(line(node, depth))
    for child in node:
        if child is not None:
            walk(child, depth + 1)


def main():
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([sys.argv[1]], env=environment)
    try:
        app = wait_for(application, "window of " + APPLICATION)
        generate = wait_for(
            lambda: next((n for n in descendants(app)
                          if n.getRoleName() == "push button" and n.name == "Generate"), None),
            "Generate button")
        generate.queryAction().doAction(0)
        time.sleep(1)
        walk(app)
    finally:
        program.terminate()
        program.wait()


if __name__ == "__main__":
    main()
