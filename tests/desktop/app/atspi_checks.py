"""What the checks that drive quorvel through AT-SPI share: waiting with a deadline, since
the application answers on its own schedule, and finding its controls by role and name."""

import time

import pyatspi

TIMEOUT_SECONDS = 30  # a sanitizer build on a busy machine is slow to start
INPUT_NAME = "待计算数据"


class CheckFailed(Exception):
    pass


class ApplicationGone(CheckFailed):
    pass


def wait_for(what, probe, timeout=TIMEOUT_SECONDS):
    """Polls probe until it returns something true; a probe that raises counts as not yet."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            last = probe()
            if last:
                return last
        except ApplicationGone:
            raise
        except Exception as error:  # the application may still be registering its objects
            last = error
        if time.monotonic() > deadline:
            raise CheckFailed(f"{what}: not within {timeout} s (last seen: {last!r})")
        time.sleep(0.05)


def wait_until_equal(what, read, expected):
    """Polls read until it gives expected; returns what it gave."""
    seen = []

    def probe():
        seen[:] = [read()]
        return seen[0] == expected

    try:
        wait_for(what, probe)
    except CheckFailed:
        raise CheckFailed(
            f"{what}: expected {expected!r}, read {seen[0] if seen else None!r}"
        ) from None
    return seen[0]


def ok(message):
    print(f"ok: {message}", flush=True)


def descendants(accessible):
    for child in accessible:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find_control(frame, role, name):
    matches = [
        a for a in descendants(frame) if a.getRole() == role and a.name == name
    ]
    if len(matches) != 1:
        raise CheckFailed(
            f"{len(matches)} controls of role {pyatspi.Atspi.role_get_name(role)} "
            f"named {name!r}"
        )
    return matches[0]


def whole_text(accessible):
    return accessible.queryText().getText(0, -1)
