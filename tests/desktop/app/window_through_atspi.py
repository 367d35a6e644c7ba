"""A computation done the way a screen reader's user does it, through AT-SPI alone.

Run by window_through_atspi.sh with the process id of a quorvel it has started: finds that
application and its frame, sets the input box's text through the EditableText interface,
reads the count label, presses the compute button through the Action interface, reads
the four read-out boxes and the input box back through the Text interface and closes the
window with Escape. With --leave-open (on Wayland, where the registry cannot type a key)
the window is left open for the caller to end. Every wait polls with a deadline, since the application answers on
its own schedule (a button press, for one, clicks only after its animation). Exits 0 when
everything reads as expected, 1 at the first difference.
"""

import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources

import pyatspi  # noqa: E402

from atspi_checks import (  # noqa: E402
    INPUT_NAME,
    ApplicationGone,
    CheckFailed,
    descendants,
    find_control,
    ok,
    wait_for,
    wait_until_equal,
    whole_text,
)

READ_OUT_NAMES = ["计算总数", "平均数", "标准差(sd)", "变异系数(CV)"]
ESCAPE_KEYSYM = 0xFF1B


def press(button):
    actions = button.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if "Press" not in names:
        raise CheckFailed(f"{button.name!r} has no Press action, only {names}")
    if not actions.doAction(names.index("Press")):
        raise CheckFailed(f"{button.name!r} refused its Press action")


def check(pid, close=True):
    desktop = pyatspi.Registry.getDesktop(0)

    def application():
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            raise ApplicationGone(f"quorvel (pid {pid}) ended before it appeared") from None
        return next(
            (a for a in desktop if a is not None and a.get_process_id() == pid), None
        )

    app = wait_for("quorvel on the accessibility bus", application)
    ok(f"application {app.name!r} (toolkit {app.get_toolkit_name()}, pid {pid})")

    def frame():
        return next(
            (
                w
                for w in app
                if w is not None
                and w.name == "Quorvel"
                and w.getState().contains(pyatspi.STATE_SHOWING)
            ),
            None,
        )

    window = wait_for("a showing window named Quorvel", frame)
    role = window.getRole()
    if role != pyatspi.ROLE_FRAME:
        raise CheckFailed(
            f"the window is exposed as a {window.getRoleName()}, not a frame"
        )
    ok("frame 'Quorvel'")

    input_box = wait_for(
        "the input box", lambda: find_control(window, pyatspi.ROLE_TEXT, INPUT_NAME)
    )
    states = input_box.getState()
    if not (
        states.contains(pyatspi.STATE_EDITABLE)
        and states.contains(pyatspi.STATE_MULTI_LINE)
    ):
        raise CheckFailed("the input box is not announced as editable and multi-line")
    read_outs = [find_control(window, pyatspi.ROLE_TEXT, n) for n in READ_OUT_NAMES]
    compute = find_control(window, pyatspi.ROLE_PUSH_BUTTON, "计 算")
    labels = [
        a
        for a in descendants(window)
        if a.getRole() == pyatspi.ROLE_LABEL and a.name.startswith("当前待计算数有")
    ]
    if len(labels) != 1:
        raise CheckFailed(f"{len(labels)} count labels")
    count_label = labels[0]
    ok(f"controls: input box, count label {count_label.name!r}, 计 算, four read-outs")

    if not input_box.queryEditableText().setTextContents("3\n4\n5"):
        raise CheckFailed("the input box refused its new text")
    wait_until_equal(
        "the count label", lambda: count_label.name, "当前待计算数有：3 个"
    )
    ok("input set to 3, 4, 5 lines; the label reads 当前待计算数有：3 个")

    before = [whole_text(box) for box in read_outs]
    if before != ["", "", "", ""]:
        raise CheckFailed(f"the read-outs show {before!r} before any computation")
    press(compute)
    values = wait_until_equal(
        "the read-outs",
        lambda: [whole_text(box) for box in read_outs],
        ["3", "4", "1", "0.25"],
    )
    shown = ", ".join(f"{name} {value}" for name, value in zip(READ_OUT_NAMES, values))
    ok(f"计 算 pressed; the read-outs show {shown}")

    text = input_box.queryText()
    content = text.getText(0, -1)
    if content.splitlines() != ["3", "4", "5"] or len(content) != text.characterCount:
        raise CheckFailed(
            f"the input box reads back {content!r} ({text.characterCount} characters)"
        )
    second = content.index("4")
    line, _, _ = text.getTextAtOffset(second, pyatspi.TEXT_BOUNDARY_LINE_START)
    if line.rstrip("\r\n") != "4":
        raise CheckFailed(f"the line at offset {second} reads {line!r}")
    ok(f"the input box reads back {content!r}; its second line {line!r}")

    if not close:
        return
    # Typed as the keyboard would type it (the registry synthesises it through XTest), so
    # the window ends as a user ends it and the wrapper can check the exit status.
    pyatspi.Registry.generateKeyboardEvent(ESCAPE_KEYSYM, None, pyatspi.KEY_SYM)

    def ended():
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return True
        return False

    wait_for("quorvel ending after Escape", ended)
    ok("Escape closed the window")


def main():
    pid = int(sys.argv[1])
    close = "--leave-open" not in sys.argv[2:]
    started = time.monotonic()
    try:
        check(pid, close)
    except CheckFailed as failure:
        print(f"FAIL: {failure}", flush=True)
        return 1
    print(f"passed in {time.monotonic() - started:.1f} s", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
