"""Digits and a pinyin word typed into the input box through fcitx5, as a Chinese user types.

Run by input_method_pinyin.sh with the process id of a quorvel it has started: focuses the
input box through AT-SPI, switches fcitx5 to pinyin, types with the keyboard (xdotool,
through XTest) and reads through AT-SPI what the box holds while composing, once the word
is committed, what the count label says, and what one Ctrl+Z leaves. Prints each step;
exits 0 when everything reads as expected, 1 at the first difference.
"""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources

import pyatspi  # noqa: E402

from atspi_checks import (  # noqa: E402
    INPUT_NAME,
    CheckFailed,
    descendants,
    wait_for,
    wait_until_equal,
)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)


def text_of(box):
    """The box's text with its line breaks (CR LF, as the program reads it) as LF."""
    return box.queryText().getText(0, -1).replace("\r\n", "\n")


def check(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for(
        "quorvel on the accessibility bus",
        lambda: next((a for a in desktop if a is not None and a.get_process_id() == pid), None),
    )
    window = wait_for(
        "its window",
        lambda: next(
            (
                w
                for w in app
                if w is not None
                and w.name == "Quorvel"
                and w.getState().contains(pyatspi.STATE_SHOWING)
            ),
            None,
        ),
    )
    box = wait_for(
        "the input box",
        lambda: next(
            a
            for a in descendants(window)
            if a.getRole() == pyatspi.ROLE_TEXT and a.name == INPUT_NAME
        ),
    )
    label = next(
        a
        for a in descendants(window)
        if a.getRole() == pyatspi.ROLE_LABEL and a.name.startswith("当前待计算数有")
    )
    box.queryComponent().grabFocus()
    wait_for("the input box focused", lambda: box.getState().contains(pyatspi.STATE_FOCUSED))
    # The input method switches to pinyin for the focused box.
    wait_for(
        "fcitx5 on pinyin",
        lambda: subprocess.run(["fcitx5-remote", "-s", "pinyin"], check=False).returncode == 0
        and subprocess.run(["fcitx5-remote", "-n"], capture_output=True, text=True).stdout.strip()
        == "pinyin",
    )
    print("ok: the input box has the focus; fcitx5 is on pinyin", flush=True)

    keys("1", "2", "Return")
    wait_until_equal("the digits", lambda: text_of(box), "12\n")
    print(f"typed: 1 2 Enter -> the box reads {text_of(box)!r}", flush=True)

    keys("n", "i", "h", "a", "o")
    # What is being composed is shown in the box but is not yet its text: a screen reader
    # hears the text as it was, and the label counts it. (The commit below shows that the
    # keys did compose.)
    time.sleep(1)
    composing = text_of(box)
    if composing != "12\n":
        raise CheckFailed(f"while composing, the box's text should stay '12\\n': {composing!r}")
    print(f"typed: n i h a o -> while composing the box's text is {composing!r}", flush=True)
    print(f"       the label then reads {label.name!r}", flush=True)

    keys("space")
    committed = wait_until_equal("the committed word", lambda: text_of(box), "12\n你好")
    counted = wait_until_equal("the count label", lambda: label.name, "当前待计算数有：2 个")
    print(f"typed: space -> the box reads {committed!r}; the label reads {counted!r}", flush=True)

    keys("ctrl+z")
    undone = wait_until_equal("one undo", lambda: text_of(box), "12\n")
    print(f"typed: Ctrl+Z -> the box reads {undone!r}; the label reads {label.name!r}", flush=True)


def main():
    try:
        check(int(sys.argv[1]))
    except CheckFailed as failure:
        print(f"FAILED: {failure}", flush=True)
        return 1
    print("input method check passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
