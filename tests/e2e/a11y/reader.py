# SPDX-License-Identifier: MIT
"""What a screen reader gets from Kivo over the accessibility bus.

  reader.py greeting PROGRAM FOLDER SPEECH    runs the greeting in FOLDER and checks it
  reader.py dialog PROGRAM FOLDER SPEECH PICTURE
                                              runs the settings dialog and checks it
  reader.py tree APP                          prints APP's tree as a reader sees it

Prints "ok - ..." or "not ok - ..." for each check, and what a reader hears; exits 1 if a
check failed.
"""
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

failed = 0


def check(description, condition, detail=""):
    global failed
    if condition:
        print(f"ok - {description}")
    else:
        failed += 1
        print(f"not ok - {description}" + (f" ({detail})" if detail else ""))


def pump(seconds):
    """Lets the bus deliver its events for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.005)


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = condition()
        if found:
            return found
        pump(0.02)
    return None


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def children(accessible):
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def walk(accessible):
    yield accessible
    for child in children(accessible):
        if child is not None:
            yield from walk(child)


def find(root, role, name=None):
    return [a for a in walk(root)
            if a.getRoleName() == role and (name is None or a.name == name)]


def labelled_by(accessible):
    return [relation.getTarget(i).name
            for relation in accessible.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for i in range(relation.getNTargets())]


def has_state(accessible, state):
    return accessible.getState().contains(state)


def spoken(accessible):
    """Roughly what a reader says when the object gets the focus: its label, role and value."""
    role = accessible.getRoleName()
    label = " ".join(labelled_by(accessible))
    name = accessible.name
    if role == "combo box":  # its name is its value
        return f"{label} {role} {name}".strip()
    if role == "text":
        text = accessible.queryText()
        return f"{name or label} {role} {text.getText(0, -1)}".strip()
    return f"{name or label} {role}".strip()


def describe(accessible, depth=0):
    line = f"{'  ' * depth}[{accessible.getRoleName()}] name={accessible.name!r}"
    if accessible.description:
        line += f" description={accessible.description!r}"
    labels = labelled_by(accessible)
    if labels:
        line += f" labelled-by={labels!r}"
    if not has_state(accessible, pyatspi.STATE_VISIBLE):
        line += " (not visible)"
    print(line)
    for child in children(accessible):
        if child is not None:
            describe(child, depth + 1)


class Events:
    """The bus's events of the kinds a reader speaks from, as (type, detail1, role, name)."""

    kinds = ("object:state-changed:focused", "object:state-changed:showing",
             "object:property-change:accessible-name", "window:activate")

    def __init__(self):
        self.seen = []
        for kind in self.kinds:
            pyatspi.Registry.registerEventListener(self.note, kind)

    def note(self, event):
        try:
            self.seen.append((event.type, event.detail1, event.source.getRoleName(),
                              event.source.name, spoken(event.source)))
        except Exception:  # the source may be gone by now
            pass

    def focused(self):
        return [e for e in self.seen if e[0] == "object:state-changed:focused" and e[1] == 1]


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True, stdout=subprocess.DEVNULL)


def click_on(accessible):
    x, y, w, h = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "1")


def greeting(program, folder, speech):
    events = Events()
    start = time.monotonic()
    process = subprocess.Popen([program], cwd=folder)
    app = wait_for(lambda: application("kivo"), 3)
    check("the greeting is on the bus", app is not None)
    shown = wait_for(lambda: [e for e in events.seen if e[0].endswith("showing") and e[1] == 1
                              and e[2] == "notification"], 2.5)
    if app is not None:
        describe(app)
        windows = find(app, "frame", "Kivo のあいさつ")
        check("one window, named for what it is", len(windows) == 1, [a.name for a in children(app)])
        notes = find(app, "notification")
        check("the speech line is one notification (the white copy is not read again)",
              [n.name for n in notes] == [speech], [n.name for n in notes])
        dates = [label.name for label in find(app, "label")]
        check("the date is a label of its own", len(dates) == 1
              and re.fullmatch(r"\d\d-\d\d-\d{4}|DATA", dates[0]), dates)
        check("the speech line is described by the date, which readers say after it",
              len(notes) == 1 and len(dates) == 1 and notes[0].description == dates[0],
              [n.description for n in notes])
    check("readers are told the speech line showed", bool(shown) and shown[0][3] == speech, shown)
    if shown:
        print(f"# a reader says: notification, {shown[0][3]}")
    process.wait(timeout=10)
    elapsed = time.monotonic() - start
    check(f"the greeting ends by itself about 3 s after it started ({elapsed:.2f} s)",
          process.returncode == 0 and 2.9 <= elapsed <= 5)


def dialog(program, folder, speech, picture):
    events = Events()
    process = subprocess.Popen([program], cwd=folder)
    app = wait_for(lambda: application("kivoset"), 5)
    check("the dialog is on the bus", app is not None)
    if app is None:
        process.kill()
        return
    frame = wait_for(lambda: find(app, "frame", "Kivo...Set"), 5)
    describe(app)

    text = find(app, "text")
    check("the speech box is named and labelled by 台詞",
          len(text) == 1 and text[0].name == "台詞" and labelled_by(text[0]) == ["台詞"],
          [(t.name, labelled_by(t)) for t in text])
    check("the speech box holds the saved line", text and text[0].queryText().getText(0, -1) == speech)
    chooser = find(app, "filler", "画像")
    check("the path label and the lists lie in a box labelled by 画像",
          len(chooser) == 1 and labelled_by(chooser[0]) == ["画像"])
    if chooser:
        inside = {a.getRoleName(): a for a in children(chooser[0]) if has_state(a, pyatspi.STATE_VISIBLE)}
        check("the path label shows the picture path", "label" in inside and inside["label"].name == picture)
        check("the folder list is フォルダー", "tree" in inside and inside["tree"].name == "フォルダー")
        check("the file list is ファイル", "list" in inside and inside["list"].name == "ファイル")
        check("the drive list is labelled ドライブ",
              "combo box" in inside and labelled_by(inside["combo box"]) == ["ドライブ"])
        headers = find(chooser[0], "table column header")
        check("the folder list has no header that reads", all(not h.name for h in headers),
              [h.name for h in headers])
    previews = find(app, "image", "プレビュー")
    check("the preview is an image, プレビュー, described by the picture path",
          len(previews) == 1 and previews[0].description == picture,
          [(p.name, p.description) for p in find(app, "image")])
    buttons = [b.name for b in find(app, "push button")]
    check("the buttons read 更新 and キャンセル", buttons == ["更新", "キャンセル"], buttons)

    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", r"^Kivo\.\.\.Set$"],
                            capture_output=True, text=True).stdout.split()[0]
    xdotool("windowfocus", "--sync", window)
    pump(0.5)
    before = len(events.focused())
    claims = []
    for _ in range(6):
        xdotool("key", "Tab")
        pump(0.3)
        focused = [a for a in walk(app) if has_state(a, pyatspi.STATE_FOCUSED)]
        rows = [a for a in focused if a.getRoleName() in ("table cell", "list item")]
        controls = [a for a in focused if a not in rows]
        claims.append(([a.name for a in controls], [(r.parent.name, r.name) for r in rows]))
    check("after each Tab one control claims the focus, and in a list its current row alone",
          all(len(c) == 1 and all(parent == c[0] for parent, _ in r) and len(r) <= 1
              for c, r in claims), claims)
    cycle = [e[4] for e in events.focused()[before:]]
    print("# one Tab cycle, as a reader hears it:")
    for said in cycle:
        print(f"#   {said}")
    check("Tab goes round the controls, each heard by its name",
          cycle == ["フォルダー tree", "pictures table cell", "ファイル list", f"ドライブ combo box {find(app, 'combo box')[0].name}",
                    "更新 push button", "キャンセル push button", f"台詞 text {speech}"], cycle)

    # The about box, opened from the menu as a mouse user would.
    click_on(find(app, "menu item", "Help")[0])
    item = wait_for(lambda: [i for i in find(app, "menu item", "バージョン情報")
                             if has_state(i, pyatspi.STATE_SHOWING)], 3)
    click_on(item[0])
    about = wait_for(lambda: find(app, "dialog", "Version...") or find(app, "frame", "Version..."), 3)
    check("the about box opens", bool(about))
    if about:
        describe(about[0])
        readable = [a.name for a in walk(about[0]) if a.getRoleName() in ("heading", "paragraph")
                    and has_state(a, pyatspi.STATE_VISIBLE) and a.name]
        check("the about box reads its title once", readable.count("Kivo") == 1, readable)
        check("its texts read as written, the title as a heading", set(readable) == {
            "Kivo", "Ver 0.07", "このソフトはフリーソフトです", "2026 Kivo Project"}
            and [h.name for h in find(about[0], "heading")] == ["Kivo"], readable)
        check("no label is left for a reader to pass over",
              not [a.name for a in find(about[0], "label") if has_state(a, pyatspi.STATE_VISIBLE)
                   and a.name])
        focus = wait_for(lambda: [e for e in events.focused() if e[3] == "Kivo のアイコン"], 2)
        check("the icon takes the focus, named", bool(focus))
        before = len(events.focused())
        xdotool("key", "Tab")
        pump(0.3)
        heard = [e[4] for e in events.focused()[before:]]
        check("Tab goes to OK, heard as OK", heard == ["OK push button"], heard)
        xdotool("key", "Return")
        gone = wait_for(lambda: not (find(app, "dialog", "Version...") or find(app, "frame", "Version...")), 3)
        check("Enter on OK closes it", gone)
    process.terminate()
    process.wait(timeout=5)


def main():
    command, *arguments = sys.argv[1:]
    if command == "greeting":
        greeting(*arguments)
    elif command == "dialog":
        dialog(*arguments)
    elif command == "tree":
        app = wait_for(lambda: application(arguments[0]), 5)
        if app is not None:
            describe(app)
    print(f"{failed} checks failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
