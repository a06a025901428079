#!/usr/bin/python3
"""The window as a screen reader meets it on the desktop's accessibility bus (AT-SPI), after
one Generate pressed through that bus: the window is a frame, and the scores and their
modifiers are read-only texts that are enabled and sensitive, with what they show, while the
panel around them takes no input. Ends with status 1 and names each fault.

Run by tests/window/accessibility-bus inside its own X server and buses:
    accessibility_bus.py PROGRAM
"""
import importlib.util
import os
import re
import subprocess
import sys
import time

import pyatspi

SCORES = ["Strength", "Dexterity", "Constitution", "Intelligence", "Wisdom", "Charisma"]

# The bus's look-ups of tools/accessibility-tree.py, which prints what this checks.
_tree = importlib.util.spec_from_file_location(
    "accessibility_tree",
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                 "accessibility-tree.py"))
tree = importlib.util.module_from_spec(_tree)
_tree.loader.exec_module(tree)
APPLICATION, wait_for, application, descendants = (
    tree.APPLICATION, tree.wait_for, tree.application, tree.descendants)


def states(node):
    return {pyatspi.stateToString(state) for state in node.getState().getStates()}


def main():
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([sys.argv[1]], env=environment)
    faults = []
    try:
        app = wait_for(application, "window of " + APPLICATION)
        generate = wait_for(
            lambda: next((n for n in descendants(app)
                          if n.getRoleName() == "push button" and n.name == "Generate"), None),
            "Generate button")
        generate.queryAction().doAction(0)

        windows = [child for child in app if child is not None]
        if [w.getRoleName() for w in windows] != ["frame"]:
            faults.append("the window's role: %s, not frame" % [w.getRoleName() for w in windows])

        panel = next((n for n in descendants(app)
                      if n.getRoleName() == "panel" and n.name == "Score"), None)
        if panel is None:
            sys.exit("no Score panel on the accessibility bus")
        if "enabled" in states(panel):
            faults.append("the Score panel is enabled: it takes input")

        boxes = {n.name: n for n in descendants(panel) if n.getRoleName() == "text"}
        shown = re.compile(r"^[0-9]+$")
        modifier = re.compile(r"^[+-][0-9]+$|^0$")
        # The scores arrive with the Generate's events; give them a moment.
        end = time.time() + 10
        while time.time() < end and not all(
                boxes.get(s) and boxes[s].queryText().getText(0, -1) for s in SCORES):
            time.sleep(0.2)
        for score in SCORES:
            for name, form in ((score, shown), (score + " modifier", modifier)):
                box = boxes.get(name)
                if box is None:
                    faults.append("no text %r in the Score panel" % name)
                    continue
                have = states(box)
                for wanted in ("enabled", "sensitive", "read only", "showing"):
                    if wanted not in have:
                        faults.append("%s: not %s (%s)" % (name, wanted, sorted(have)))
                for unwanted in ("editable", "focusable"):
                    if unwanted in have:
                        faults.append("%s: %s" % (name, unwanted))
                text = box.queryText().getText(0, -1)
                if not form.match(text):
                    faults.append("%s shows %r" % (name, text))
    finally:
        program.terminate()
        program.wait()
    for fault in faults:
        print(fault)
    if not faults:
        print("the frame and %d score boxes read as they should" % len(boxes))
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
