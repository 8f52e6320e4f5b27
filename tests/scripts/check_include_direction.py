#!/usr/bin/env python3
"""Fails on an include under src/ that runs up the house or sideways where no one allowed it.

Every #include "room/File.h" line under src/ is read. A room may include itself and any room
below it; a room beside it only through a header listed in SIDEWAYS, with the reason it needs it;
a room above it never, unless the line is listed in EXCEPTIONS. Run with the source directory
(default: ../../src from here); prints file:line and the rule broken for each offending line.
"""

import pathlib
import re
import sys

# The house, from the bottom up. A room includes rooms of a lower level freely.
#   0 plan        records, files, the lock, the one save flow (no Qt)
#   1 platform    the desktop's Qt forms of the core's interfaces, services every page uses
#   1 state       AppState, the long-lived state the main window hands to its pages
#   2 planview, dialogs, categories, timemgmt, appointments   the feature rooms
#   2 webdav      a core room beside them (no Qt)
#   3 reports     totals, exports, printing; the main window gives them what they show
#   4 shell       start-up and the main window, which builds and ties together all the above
#   5 main.cpp    the program
LEVELS = {
    "plan": 0,
    "platform": 1,
    "state": 1,
    "planview": 2,
    "dialogs": 2,
    "categories": 2,
    "timemgmt": 2,
    "appointments": 2,
    "webdav": 2,
    "reports": 3,
    "shell": 4,
    "": 5,  # files directly under src/
}

# Includes between rooms of one level: only these headers, each for the reason given, so
# that a new arrow between two feature rooms is a decision somebody writes down here.
SIDEWAYS = {
    ("planview", "dialogs/DeleteUnit.h"): "the Projects page asks which items to delete",
    ("planview", "dialogs/DialogPlacement.h"): "the Projects page places its dialogs like every page",
    ("planview", "dialogs/EventProperty.h"): "the Projects page opens the event dialog",
    ("planview", "dialogs/GoToDate.h"): "the Projects page asks for the date to go to",
    ("planview", "dialogs/MoveProjectOrProcessunit.h"): "the Projects page opens the move dialog",
    ("appointments", "dialogs/ChooseDate.h"): "the appointment page and editor pick dates",
    ("appointments", "dialogs/DatePickerRules.h"): "the appointment page picks dates",
    ("appointments", "dialogs/DialogPlacement.h"): "the appointment editor is placed like every dialog",
    ("timemgmt", "dialogs/ChooseDate.h"): "the time page picks the day of an entry",
    ("timemgmt", "dialogs/DatePickerRules.h"): "the time page picks the day of an entry",
}

# Arrows that still run up, each with why it is not mended yet. A listed line that no
# longer exists fails too, so that this list only ever shrinks.
EXCEPTIONS = {
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def room_of(relative):
    return relative.parts[0] if len(relative.parts) > 1 else ""


def check(src, full_tree=True):
    src = pathlib.Path(src).resolve()
    problems = []
    used_exceptions = set()
    used_sideways = set()
    files = sorted(p for p in src.rglob("*") if p.suffix in (".h", ".hpp", ".cpp", ".cc") and p.is_file())
    for path in files:
        relative = path.relative_to(src)
        room = room_of(relative)
        where = f"src/{relative.as_posix()}"
        if room not in LEVELS:
            problems.append(f"{where}:1: room '{room}' is not in the table of check_include_direction.py")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, target = match.groups()
            if ".." in pathlib.PurePosixPath(target).parts:
                problems.append(f"{where}:{number}: #include \"{target}\" climbs with '..'; name the room instead")
                continue
            head = target.split("/", 1)[0]
            if "/" not in target:
                # A bare name found beside the file would hide which room it comes from.
                if bracket == '"' and (path.parent / target).exists():
                    problems.append(f"{where}:{number}: #include \"{target}\" names no room; write \"{room}/{target}\"")
                continue
            if head not in LEVELS or head == "" or not (src / head).is_dir():
                continue  # a system or library header
            if head == room:
                continue
            key = (where, target)
            if key in EXCEPTIONS:
                used_exceptions.add(key)
                continue
            mine, theirs = LEVELS[room], LEVELS[head]
            label = room or "src/"
            if theirs < mine:
                continue
            if theirs > mine:
                problems.append(f"{where}:{number}: {label} (level {mine}) includes {target} from {head} "
                                f"(level {theirs}): a room only looks down")
            elif (room, target) in SIDEWAYS:
                used_sideways.add((room, target))
            else:
                problems.append(f"{where}:{number}: {label} includes {target} from {head} beside it, "
                                f"which SIDEWAYS does not allow")
    for key in sorted(set(EXCEPTIONS) - used_exceptions if full_tree else ()):
        problems.append(f"{key[0]}: the exception for {key[1]} is no longer needed; remove it from EXCEPTIONS")
    if full_tree:
        for key in sorted(set(SIDEWAYS) - used_sideways):
            problems.append(f"src/{key[0]}: nothing includes {key[1]} any more; remove it from SIDEWAYS")
    return problems


def main(argv):
    src = argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parents[2] / "src"
    problems = check(src)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) run against the direction of the house", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
