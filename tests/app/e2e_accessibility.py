#!/usr/bin/python3
"""Walks the running program's windows through AT-SPI, as a screen reader does.

Usage: e2e_accessibility.py PID   (run by e2e_accessibility.sh, which starts the
buses, the window manager and the program). Checks the role and name of every
focusable control of the main window and both calculators, opens the calculators
and presses "=" through the accessibility actions, types with xdotool like a
user, and reads the result field's accessible text and its change event. Asks every
field, empty and filled, for its text at, before and after every offset by every
kind of boundary, each question answered within a second with the right range.
Ends the program with Alt+F4. Exits 0 on success, 1 with a message otherwise.
"""

import subprocess
import sys
import time

import pyatspi
from e2e_atspi import Failure, application, descendants, key, pump, wait_for

MAIN_CAPTION = "Varlo Package Density Calculator"
MM, GRAMS, DENSITY_UNIT = "millimetres", "grams", "grams per cubic decimetre"

MAIN_CONTROLS = [
    ("push button", "CYLINDRICAL SHAPE", ""),
    ("push button", "CONICAL SHAPE", ""),
    ("push button", "Exit", ""),
]

# Per calculator: its caption, its focusable controls in tab order, the values
# typed into the input fields in that order, and the result they give.
CALCULATORS = [
    ("CYLINDRICAL SHAPE",
     [("Outside diameter of the package", MM),
      ("Outside diameter of the dye tube", MM),
      ("Average winding traverse", MM),
      ("Yarn weight (without the tube)", GRAMS)],
     ["180", "60", "150", "1250"], "368.4"),
    ("CONICAL SHAPE",
     [("Maximum package diameter", MM),
      ("Minimum package diameter", MM),
      ("Average winding traverse", MM),
      ("Maximum tube outside diameter", MM),
      ("Minimum tube outside diameter", MM),
      ("Yarn weight (without the tube)", GRAMS)],
     ["200", "160", "150", "72", "52", "1500"], "444.3"),
]


BOUNDARIES = [
    ("char", pyatspi.TEXT_BOUNDARY_CHAR),
    ("word start", pyatspi.TEXT_BOUNDARY_WORD_START),
    ("word end", pyatspi.TEXT_BOUNDARY_WORD_END),
    ("sentence start", pyatspi.TEXT_BOUNDARY_SENTENCE_START),
    ("sentence end", pyatspi.TEXT_BOUNDARY_SENTENCE_END),
    ("line start", pyatspi.TEXT_BOUNDARY_LINE_START),
    ("line end", pyatspi.TEXT_BOUNDARY_LINE_END),
]
ANSWER_SECONDS = 1.0


def window(app, role, caption):
    for child in app:
        if child is not None and child.getRoleName() == role and child.name == caption:
            return child
    return None


def focusable_controls(node):
    return [c for c in descendants(node) if c.getState().contains(pyatspi.STATE_FOCUSABLE)]


def describe(controls):
    return [(c.getRoleName(), c.name, c.description) for c in controls]


def show_tree(title, node):
    print(f"{title}: {node.getRoleName()} '{node.name}'")
    for role, name, description in describe(focusable_controls(node)):
        print(f"    {role} '{name}'" + (f" ({description})" if description else ""))


def expect(what, actual, expected):
    if actual != expected:
        raise Failure(f"{what}:\n  got      {actual}\n  expected {expected}")


def press(control):
    """Presses a button through its accessibility action, as a screen reader does."""
    action = control.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        raise Failure(f"'{control.name}' offers no Press action: {names}")
    action.doAction(names.index("Press"))


def text_of(control):
    text = control.queryText()
    return text.getText(0, text.characterCount)


def expected_piece(text, offset, boundary, which):
    """The answer a field owes: a field's text is one number, so one word, one
    sentence and one line, at every offset up to and including its end; a
    character exists only in front of the end. Where there is no such piece the
    answer is empty, at the start of the text for "before", else at its end."""
    n = len(text)
    if boundary == pyatspi.TEXT_BOUNDARY_CHAR:
        at = offset
        pieces = [(i, i + 1) for i in range(n)]
    else:
        at = 0
        pieces = [(0, n)] if n else []
    index = {"before": at - 1, "at": at, "after": at + 1}[which]
    if 0 <= index < len(pieces):
        start, end = pieces[index]
        return [text[start:end], start, end]
    return ["", 0, 0] if which == "before" else ["", n, n]


def timed_answer(question, ask, offset, boundary):
    """The answer and how long it took. A question that takes longer than
    ANSWER_SECONDS is asked once more, so that a machine busy with other work
    is told apart from a program that never answers."""
    for attempt in (1, 2):
        began = time.monotonic()
        try:
            answer = list(ask(offset, boundary))
        except Exception as error:  # a timeout of the bus call
            if attempt == 2:
                raise Failure(f"{question}: no answer ({error})") from None
            continue
        took = time.monotonic() - began
        if took <= ANSWER_SECONDS:
            return answer, took
    raise Failure(f"{question}: answered after {took:.1f} s")


def check_text_questions(where, field):
    """Asks `field` every text question a screen reader may ask."""
    text_iface = field.queryText()
    text = text_iface.getText(0, -1)
    questions = {"before": text_iface.getTextBeforeOffset,
                 "at": text_iface.getTextAtOffset,
                 "after": text_iface.getTextAfterOffset}
    slowest = 0.0
    for offset in range(len(text) + 1):
        for boundary_name, boundary in BOUNDARIES:
            for which, ask in questions.items():
                question = f"{where} '{field.name}' ({text!r}): {boundary_name} {which} offset {offset}"
                answer, took = timed_answer(question, ask, offset, boundary)
                slowest = max(slowest, took)
                expect(question, answer, expected_piece(text, offset, boundary, which))
    expect(f"{where} '{field.name}' character count", text_iface.characterCount, len(text))
    # Orca speaks a line as far as the attribute runs reach: one plain run.
    for offset in range(len(text) + 1):
        expect(f"{where} '{field.name}' ({text!r}): attribute run at offset {offset}",
               list(text_iface.getAttributeRun(offset, False)), [[], 0, len(text)])
    return slowest


def check_every_field(where, fields):
    slowest = max(check_text_questions(where, field) for field in fields)
    print(f"    {where}: every text question of {len(fields)} fields answered "
          f"(slowest {slowest * 1000:.0f} ms)")


def type_text(text):
    subprocess.run(["xdotool", "type", text], check=True)


def labelled_by(control):
    names = []
    for relation in control.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def check_states_and_labels(caption, dialog, controls):
    """The dialog is modal; each field is labelled by its caption; the inputs
    are editable and the result is read-only, not both."""
    expect(f"'{caption}' is modal", dialog.getState().contains(pyatspi.STATE_MODAL), True)
    fields = [c for c in controls if c.getRoleName() == "text"]
    for field in fields:
        expect(f"labels of '{field.name}'", labelled_by(field), [field.name])
        state = field.getState()
        read_only = field is fields[-1]
        expect(f"'{field.name}' editable, read-only",
               (state.contains(pyatspi.STATE_EDITABLE), state.contains(pyatspi.STATE_READ_ONLY)),
               (not read_only, read_only))


def check_calculator(app, main, caption, inputs, values, result):
    opener = [c for c in focusable_controls(main) if c.name == caption][0]
    press(opener)
    dialog = wait_for(f"the '{caption}' dialog", lambda: window(app, "dialog", caption))
    show_tree(caption, dialog)
    expected = [("text", name, unit) for name, unit in inputs]
    expected += [("push button", "Calculate density", ""),
                 ("text", "Average winding density", DENSITY_UNIT)]
    controls = focusable_controls(dialog)
    expect(f"focusable controls of '{caption}'", describe(controls), expected)
    images = [(c.getRoleName(), c.name) for c in descendants(dialog) if c.getRoleName() == "image"]
    expect(f"pictures of '{caption}'", images, [("image", "Varlo logo")])
    check_states_and_labels(caption, dialog, controls)

    # The focus starts in the first field; type as a user does.
    first = controls[0]
    wait_for("the focus in the first field",
             lambda: first.getState().contains(pyatspi.STATE_FOCUSED))
    fields = [c for c in controls if c.getRoleName() == "text"]
    check_every_field("empty", fields)
    for i, value in enumerate(values):
        if i:
            key("Tab")
        type_text(value)
    # The caret stands at the end of the text just typed: where a word asked
    # for used to hang the program.
    wait_for("the last value typed", lambda: text_of(fields[len(values) - 1]) == values[-1])
    check_every_field("typed", fields)

    changes = []
    result_field = controls[-1]

    def on_change(event):
        if event.source == result_field:
            changes.append(event.type)

    pyatspi.Registry.registerEventListener(on_change, "object:text-changed")
    try:
        press(controls[len(inputs)])
        wait_for("the result's text-changed event", lambda: changes)
        shown = wait_for("the result text", lambda: text_of(result_field) or None)
    finally:
        pyatspi.Registry.deregisterEventListener(on_change, "object:text-changed")
    expect(f"accessible text of the result in '{caption}'", shown, result)
    print(f"    result read through the accessibility bus: {shown} (events: {sorted(set(changes))})")
    check_every_field("computed", fields)

    key("alt+F4")
    wait_for(f"'{caption}' to close", lambda: window(app, "dialog", caption) is None)


def main():
    pid = int(sys.argv[1])
    app = wait_for("the program on the accessibility bus", lambda: application(pid))
    main_window = wait_for("the main window", lambda: window(app, "frame", MAIN_CAPTION))
    show_tree("main window", main_window)
    expect("focusable controls of the main window",
           describe(focusable_controls(main_window)), MAIN_CONTROLS)
    images = [(c.getRoleName(), c.name) for c in descendants(main_window)
              if c.getRoleName() == "image"]
    expect("pictures of the main window", images, [("image", "Varlo logo")])
    wait_for("the main window to be active",
             lambda: main_window.getState().contains(pyatspi.STATE_ACTIVE))

    for caption, inputs, values, result in CALCULATORS:
        check_calculator(app, main_window, caption, inputs, values, result)

    wait_for("the main window to be active again",
             lambda: main_window.getState().contains(pyatspi.STATE_ACTIVE))
    key("alt+F4")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"e2e: {failure}", file=sys.stderr)
        sys.exit(1)
