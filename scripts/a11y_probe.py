#!/usr/bin/python3
"""The accessibility side of scripts/a11y-check.sh: talks to a running
vilmeru over AT-SPI (pyatspi) and presses its keys with xdotool."""

import argparse
import collections
import os
import re
import signal
import statistics
import subprocess
import sys
import time

import pyatspi

failures = []


def check(ok, what):
    print(("  ok    " if ok else "  FAIL  ") + what)
    if not ok:
        failures.append(what)


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)


def find_app(pid, timeout=30):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:
                pass
        time.sleep(0.3)
    sys.exit("the program did not show up on the accessibility bus")


def find(root, predicate):
    return pyatspi.findDescendant(root, predicate, True)


def named(prefix):
    return lambda a: a is not None and (a.name or "").startswith(prefix)


def role(r):
    return lambda a: a is not None and a.getRole() == r


def round_trip(frame, view):
    """Milliseconds for three calls the cache cannot answer."""
    component = frame.queryComponent()
    text = view.queryText()
    start = time.perf_counter()
    component.getExtents(pyatspi.DESKTOP_COORDS)
    frame.getAttributes()
    text.caretOffset
    return (time.perf_counter() - start) * 1000.0


def median_round_trip(frame, view, samples=7, gap=0.3):
    times = []
    for _ in range(samples):
        times.append(round_trip(frame, view))
        time.sleep(gap)
    return statistics.median(times)


def load():
    return os.getloadavg()[0]


def listen(pid, focus=False):
    """Counts the program's accessibility events until SIGTERM; with focus,
    prints what took the focus instead, one "role|name" a line."""
    kinds = collections.Counter()
    focused = []

    def on_event(event):
        try:
            app = event.host_application
            if app is not None and app.get_process_id() == pid:
                kinds[event.type] += 1
                if event.type == "object:state-changed:focused" and event.detail1 == 1:
                    focused.append(f"{event.source.getRoleName()}|{event.source.name}")
        except Exception:
            pass

    def stop(*_):
        if focus:
            print("\n".join(focused), flush=True)
            os._exit(0)
        print(sum(kinds.values()), flush=True)
        print(", ".join(f"{k} {n}" for k, n in kinds.most_common(8)), flush=True)
        os._exit(0)

    signal.signal(signal.SIGTERM, stop)
    pyatspi.Registry.registerEventListener(on_event, "object", "window", "focus")
    print("listening", flush=True)
    pyatspi.Registry.start()


def of_the_book(utterance, book):
    """True when what Orca said is a piece of the book's text (the few
    characters of a key or a word like "selected" are not)."""
    text = utterance.strip().rstrip(".").strip()
    return len(text) >= 4 and text in book


def orca_said(log, start, end):
    """What Orca said between two offsets of its debug file."""
    with open(log, "rb") as f:
        f.seek(start)
        text = f.read(end - start).decode("utf-8", "replace")
    return re.findall(r"SPEECH OUTPUT: '(.*?)'", text)


def wait_for(predicate, timeout):
    end = time.time() + timeout
    while time.time() < end:
        if predicate():
            return True
        time.sleep(0.2)
    return False


def tab_stops(args, frame):
    """Tab into an empty field, Shift+Tab back to the voice box and on to
    the bit rate box: each is focused with its name (and, with Orca, what it
    said of each)."""
    time.sleep(2)
    for keys, name in ((["ctrl+2", "Tab", "Tab"], "Слово"), (["shift+Tab"] * 4, "Голос"),
                       (["shift+Tab", "shift+Tab", "Down", "Tab", "shift+Tab"], "Битрейт")):
        said_from = os.path.getsize(args.orca_log) if args.orca_log else 0
        for k in keys:
            key(k)
            time.sleep(1)
        time.sleep(2)
        # The bus may still show a state an earlier focus left; any of the
        # objects it says are focused will do.
        containers = (pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL, pyatspi.ROLE_FRAME)
        focused = pyatspi.findAllDescendants(frame, lambda a: a is not None and a.getRole() not in containers
                                             and a.getState().contains(pyatspi.STATE_FOCUSED))
        check(any((a.name or "").startswith(name) for a in focused),
              f"{' '.join(keys)} focuses {[(a.getRoleName(), a.name) for a in focused]}")
        if args.orca_log:
            wait_for(lambda: name in " ".join(orca_said(args.orca_log, said_from, os.path.getsize(args.orca_log))), 20)
            print(f"  Orca: {orca_said(args.orca_log, said_from, os.path.getsize(args.orca_log))}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--work")
    parser.add_argument("--seconds", type=float, default=4)
    parser.add_argument("--listen", action="store_true")
    parser.add_argument("--listen-focus", action="store_true")
    parser.add_argument("--tab-stops", action="store_true", help="only Tab through a few fields")
    parser.add_argument("--orca-log", help="the debug file of a running Orca: count what it says while reading")
    parser.add_argument("--orca-seconds", type=float, default=30,
                        help="how long the book is read while Orca is listened to")
    args = parser.parse_args()
    if args.listen or args.listen_focus:
        listen(args.pid, focus=args.listen_focus)
        return

    app = find_app(args.pid)
    frame = app[0]
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(args.pid)],
                            capture_output=True, text=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window])
    view = find(frame, named("Текст книги"))
    status = find(frame, role(pyatspi.ROLE_NOTIFICATION))
    wait_for(lambda: view.queryText().characterCount > 1000, 20)
    if args.tab_stops:
        tab_stops(args, frame)
        sys.exit(1 if failures else 0)

    print("Names:")
    for prefix in ("Символов", "Прочитано символов", "Время звучания", "Битрейт 64 kbs"):
        found = find(frame, named(prefix))
        check(found is not None, f"{prefix!r}: {found.name if found else 'not found'}")
    for button, k in (("Читать вслух", "F5"), ("Пауза", "F6"), ("Стоп", "F7"), ("Записать книгу в MP3", "F9")):
        found = find(frame, lambda a: role(pyatspi.ROLE_PUSH_BUTTON)(a) and a.name == button)
        check(found is not None and k in (found.description or ""),
              f"{button}: {found.description if found else 'not found'}")
    check(status is not None, "a status notification is on the bus")

    figures = {}
    figures["idle"] = median_round_trip(frame, view)
    print(f"Round trip of three calls, idle: {figures['idle']:.1f} ms (load {load():.2f})")

    orca_from = os.path.getsize(args.orca_log) if args.orca_log else 0
    key("F5")
    reading_began = time.time()
    time.sleep(1.5)
    figures["reading"] = median_round_trip(frame, view, samples=max(5, int(args.seconds / 0.3)))
    print(f"Round trip while reading: {figures['reading']:.1f} ms (load {load():.2f})")
    if args.orca_log:
        wait_for(lambda: False, args.orca_seconds - (time.time() - reading_began))
        read_for = time.time() - reading_began
        orca_to = os.path.getsize(args.orca_log)
        said = orca_said(args.orca_log, orca_from, orca_to)
        with open(os.path.join(args.work, "book.txt"), encoding="utf-8") as f:
            text = f.read()
        book = [u for u in said if of_the_book(u, text)]
        print(f"Orca while the book was read for {read_for:.0f} s: {len(said)} utterances, "
              f"{len(said) * 60 / read_for:.1f} a minute, {len(book)} of the book's text (load {load():.2f})")
        for utterance, n in collections.Counter(said).most_common(5):
            print(f"  {n} x {utterance[:100]!r}")
        check(not book, "Orca says nothing of the book's text while the voice reads it")

    key("F6")
    check(wait_for(lambda: status.name == "Пауза", 3), f"Pause says {status.name!r}")
    text = view.queryText()
    check(text.getNSelections() == 0, f"Pause leaves {text.getNSelections()} selection(s)")
    time.sleep(2)  # a screen reader drops a message that the next one follows at once
    key("F7")
    check(wait_for(lambda: status.name == "Стоп", 3), f"Stop says {status.name!r}")

    # Moving through the book by chapter and sentence, and the list of
    # chapters, each said on the status line.
    time.sleep(2)
    key("alt+Next")
    check(wait_for(lambda: status.name == "Глава 2", 3), f"Alt+PgDown says {status.name!r}")
    time.sleep(2)
    key("alt+Right")
    check(wait_for(lambda: status.name.startswith("Следующее предложение: "), 3), f"Alt+Right says {status.name!r}")
    time.sleep(2)
    key("F2")
    check(wait_for(lambda: status.name.startswith("Место: Глава 2, предложение 3 из "), 3), f"F2 says {status.name!r}")
    time.sleep(2)
    focus_log = subprocess.Popen([sys.executable, __file__, "--listen-focus", "--pid", str(args.pid)],
                                 stdout=subprocess.PIPE, text=True)
    focus_log.stdout.readline()
    key("ctrl+g")
    chapters = None
    if wait_for(lambda: find(app, lambda a: a is not None and a.getRole() == pyatspi.ROLE_LIST
                             and a.name == "Главы") is not None, 5):
        chapters = find(app, lambda a: a is not None and a.getRole() == pyatspi.ROLE_LIST and a.name == "Главы")
    check(chapters is not None and chapters.getState().contains(pyatspi.STATE_FOCUSED),
          "Ctrl+G opens the list of chapters, focused")
    time.sleep(2)
    focus_log.send_signal(signal.SIGTERM)
    took = [line.strip() for line in focus_log.stdout.read().splitlines() if line.strip()]
    check(bool(took) and took[-1] == "list item|Глава 2",
          f"the list of chapters opens on its current chapter: focus went to {took}")
    key("Down")
    time.sleep(1)
    key("Return")
    check(wait_for(lambda: status.name == "Глава 3", 3), f"the list's Enter says {status.name!r}")
    time.sleep(2)

    # Recording: the target is typed into the save dialog.
    out = os.path.join(args.work, "out")
    os.makedirs(out, exist_ok=True)
    key("F9")
    time.sleep(2)
    type_text(os.path.join(out, "Tale.mp3"))
    listener = subprocess.Popen([sys.executable, __file__, "--listen", "--pid", str(args.pid)],
                                stdout=subprocess.PIPE, text=True)
    listener.stdout.readline()
    key("Return")
    record = find(frame, lambda a: role(pyatspi.ROLE_PUSH_BUTTON)(a) and a.name == "Записать книгу в MP3")
    started = wait_for(lambda: not record.getState().contains(pyatspi.STATE_ENABLED), 10)
    check(started, "the recording started")
    time.sleep(1)
    figures["recording"] = median_round_trip(frame, view, samples=max(5, int(args.seconds / 0.3)))
    print(f"Round trip while recording: {figures['recording']:.1f} ms (load {load():.2f})")
    key("F7")
    ended = wait_for(lambda: status.name.startswith(("Запись завершена", "Запись остановлена")), 60)
    check(ended, f"the recording's end is said: {status.name!r}")
    time.sleep(1)
    listener.send_signal(signal.SIGTERM)
    events = int(listener.stdout.readline() or -1)
    print(f"Accessibility events of the recording (start to end, Stop included): {events}")
    print(f"  most of them: {listener.stdout.readline().strip()}")
    check(0 <= events <= 300, "at most 300 events for the recording")
    figures["after"] = median_round_trip(frame, view)
    print(f"Round trip after the recording: {figures['after']:.1f} ms (load {load():.2f})")
    for what in ("reading", "recording", "after"):
        goal = max(30.0, 4 * figures["idle"])
        check(figures[what] <= goal, f"{what}: {figures[what]:.1f} ms within {goal:.1f} ms")

    # Extract: the window is active again afterwards, the focus where it was.
    def focus():
        containers = (pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL, pyatspi.ROLE_FRAME)
        return find(frame, lambda a: a is not None and a.getRole() not in containers
                    and a.getState().contains(pyatspi.STATE_FOCUSED))
    before = focus()
    key("ctrl+shift+o")
    time.sleep(2)
    type_text(os.path.join(args.work, "tale.html"))
    key("Return")
    check(wait_for(lambda: status.name.startswith("Извлечено"), 10), f"Extract says {status.name!r}")
    time.sleep(1)
    active = frame.getState().contains(pyatspi.STATE_ACTIVE)
    focused = focus()
    check(active and focused is not None and before is not None
          and (focused.getRoleName(), focused.name) == (before.getRoleName(), before.name),
          "after Извлечь the window is active, focus on "
          + (f"{focused.getRoleName()} {focused.name!r}" if focused else "nothing")
          + ", before on " + (f"{before.getRoleName()} {before.name!r}" if before else "nothing"))

    # The short extracted text recorded to its end.
    key("F9")
    time.sleep(2)
    type_text(os.path.join(out, "Short.mp3"))
    time.sleep(3)  # a screen reader works through the typing's echo first
    key("Return")
    check(wait_for(lambda: status.name.startswith("Запись завершена"), 60),
          f"a whole recording says {status.name!r}")

    tab_stops(args, frame)
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)


if __name__ == "__main__":
    main()
