#!/usr/bin/env python3
# Prints, as one line of JSON, the accessibility trees of the applications
# named on the command line, as a screen reader reads them over AT-SPI:
# each node's role, name, states, object attributes and children, and for
# a button its place in its window ("box": x, y, width, height).
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# Deep enough for the web view's document; a cycle or a huge tree stops here.
MAX_DEPTH = 40


def node(accessible, depth):
    try:
        states = accessible.get_state_set().get_states()
        result = {
            "role": accessible.get_role_name(),
            "name": accessible.get_name() or "",
            "states": sorted(Atspi.StateType(s).value_nick for s in states),
            "attributes": accessible.get_attributes() or {},
            "children": [],
        }
        if accessible.get_role() == Atspi.Role.PUSH_BUTTON:
            component = accessible.get_component_iface()
            if component is not None:
                box = component.get_extents(Atspi.CoordType.WINDOW)
                result["box"] = [box.x, box.y, box.width, box.height]
    except gi.repository.GLib.Error as error:
        # A part that does not answer (a web process held by a page's
        # dialog) is left out rather than the whole tree.
        return {"error": str(error)}
    if depth < MAX_DEPTH:
        try:
            for index in range(accessible.get_child_count()):
                child = accessible.get_child_at_index(index)
                if child is not None:
                    result["children"].append(node(child, depth + 1))
        except gi.repository.GLib.Error as error:
            result["children"].append({"error": str(error)})
    return result


def main():
    wanted = set(sys.argv[1:])
    Atspi.set_timeout(2000, 15000)
    desktop = Atspi.get_desktop(0)
    trees = []
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is None or application.get_name() not in wanted:
            continue
        try:
            trees.append(node(application, 0))
        except gi.repository.GLib.Error as error:
            trees.append({"error": str(error)})
    print(json.dumps(trees))


main()
