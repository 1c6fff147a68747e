# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
"""End-to-end scenarios of the real program, driven through the accessibility tree as a screen
reader or a user would drive it.

Usage: player_e2e.py SCENARIO PROGRAM EXAMPLES_FOLDER
Run under a display (X, or Wayland for the wayland scenario) and a D-Bus session with Debian's
/usr/bin/python3 (for pyatspi).
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import pyatspi

TITLE = "Veltrane Log Player"
END_OF_LOG = "End of log file.        "
BEGINNING_OF_LOG = "Beginning of log file.    "


def channel_table():
    """The channels (name, gauge maximum) as the window's own table lists them, read from its
    source, so that this script keeps no copy of it; a gauge with no stored maximum has the
    gauge's default."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "ui")
    with open(os.path.join(source, "ChannelTable.h"), encoding="utf-8") as table:
        text = table.read()
    with open(os.path.join(source, "BarGauge.h"), encoding="utf-8") as gauge:
        default = int(re.search(r"DefaultMaximum = (\d+);", gauge.read()).group(1))
    rows = re.findall(r'\{\d+, "([^"]+)", "[^"]+", (std::nullopt|\d+),', text)
    assert rows, "no channel in ChannelTable.h"
    return [(name, default if maximum == "std::nullopt" else int(maximum))
            for name, maximum in rows]


CHANNELS = channel_table()
BUTTONS = ["Reload", "Fast Reverse", "Read previous", "Pause", "Play", "Read next",
           "Fast Forward", "Snapshot", "Load File"]


def wait_for(what, probe, timeout=15.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            found = probe()
        except Exception:  # the tree changes under our feet while the program works
            found = None
        if found is not None and found is not False:
            return found
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def children(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:  # an accessible without children is falsy; compare with None
            yield child


def find_all(root, role, name=None):
    found, pending = [], [root]
    while pending:
        node = pending.pop(0)
        if node.getRoleName() == role and (name is None or node.name == name):
            found.append(node)
        pending.extend(children(node))
    return found


def find(root, role, name=None):
    matches = find_all(root, role, name)
    return matches[0] if matches else None


def press(node):
    node.queryAction().doAction(0)


class Player:
    def __init__(self, program, folder, arguments=()):
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.program = program
        self.arguments = list(arguments)
        # A freshly started virtual display now and then refuses the very first client; the
        # program then ends at once, before it is on the bus, and is started again.
        for attempt in range(3):
            self.process = subprocess.Popen([program, *arguments], cwd=folder, env=env)
            self.app = wait_for("the program on the accessibility bus", self._started)
            if self.process.poll() is None:
                break
            print("the program ended at start-up with status %d; starting it again"
                  % self.process.returncode, file=sys.stderr)
            time.sleep(0.5)
        assert self.process.poll() is None, "the program does not start"
        self.frame = wait_for("the main window", lambda: find(self.app, "frame", TITLE))

    def _started(self):
        return self._find_app() or (self.process.poll() is not None) or None

    def _find_app(self):
        for app in children(pyatspi.Registry.getDesktop(0)):
            if app.name == TITLE:
                return app
        return None

    def client(self):
        return find(self.frame, "filler")

    def button(self, caption):
        return wait_for("button " + caption, lambda: find(self.frame, "push button", caption))

    def click(self, caption):
        press(self.button(caption))

    def date_time(self):
        # The labels stand in creation order: the date/time title, the date/time line, then the
        # value label, gauge and name of each channel.
        return [child for child in children(self.client())][1].name

    def wait_for_record_date(self, date):
        wait_for("the record dated " + date, lambda: self.date_time() == date)

    def wait_for_record_date_among(self, dates):
        """One of dates shows: a record played past before a busy machine's probe reads it is
        seen by the next one."""
        wait_for("a record dated " + " or ".join(dates), lambda: self.date_time() in dates)

    def alert(self):
        return find(self.app, "alert")

    def take_message(self):
        box = wait_for("a message box", self.alert)
        texts = [label.name for label in find_all(box, "label")]
        assert box.name == "Veltrane", "message box titled %r" % box.name
        press(find(box, "push button", "OK"))
        wait_for("the message box to close", lambda: self.alert() is None)
        return texts

    def choose_in_dialog(self, title, path, confirm):
        dialog = wait_for("the %s dialog" % title, lambda: find(self.app, "dialog", title))
        name_box = wait_for("the file name box", lambda: find(dialog, "text", "File name:"))
        name_box.queryEditableText().setTextContents(path)
        press(find(dialog, "push button", confirm))
        wait_for("the %s dialog to close" % title, lambda: find(self.app, "dialog", title) is None)

    def x_window(self):
        return subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                               "^%s$" % TITLE], check=True, capture_output=True,
                              text=True).stdout.split()[0]

    def keys(self, *names):
        """Types keys into the window from outside, as the X server delivers a user's keys."""
        window = self.x_window()
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        for name in names:
            subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)

    def wait_for_exit(self):
        status = self.process.wait(timeout=20)
        assert status == 0, "the program ended with status %d" % status

    def exit(self):
        press(wait_for("File > Exit", lambda: find(self.frame, "menu item", "Exit")))
        self.wait_for_exit()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def first_line(path):
    with open(path, "rb") as log:
        return log.readline().rstrip(b"\r\n").decode()


def window_and_exit(player, folder):
    assert player.frame.name == TITLE
    for caption in BUTTONS:
        player.button(caption)
    assert player.date_time() == "Date / Time"
    labels = [label.name for label in find_all(player.client(), "label")]
    for caption in ["Logged Time :", "File :"] + [name for name, _ in CHANNELS]:
        assert caption in labels, caption + " missing"
    assert labels.count("0") == 13
    assert find(player.client(), "text", "File").queryText().getText(0, -1) == "C:\\"
    gauges = find_all(player.client(), "progress bar")
    assert [gauge.name for gauge in gauges] == [name for name, _ in CHANNELS]
    for gauge, (name, maximum) in zip(gauges, CHANNELS):
        value = gauge.queryValue()
        assert (value.currentValue, value.minimumValue, value.maximumValue) == (0, 0, maximum), name
    player.exit()


def transport(player, folder):
    log = os.path.join(folder, "three-records.LOG")
    player.click("Load File")
    player.choose_in_dialog("Open", log, "Open")
    player.wait_for_record_date(first_line(log))
    player.click("Fast Forward")
    assert END_OF_LOG in player.take_message()
    player.click("Fast Reverse")
    assert BEGINNING_OF_LOG in player.take_message()
    player.wait_for_record_date(first_line(log))
    player.exit()


def files(player, folder):
    log = os.path.join(folder, "three-records.LOG")
    player.click("Load File")
    player.choose_in_dialog("Open", log, "Open")
    first = first_line(log)
    player.wait_for_record_date(first)
    speed = find_all(player.client(), "label")[2].name
    with open(log, "rb") as opened:
        assert speed == opened.read().split(b"\r\n")[1].decode()
    with open(log, "rb") as opened:
        dates = opened.read().split(b"\r\n")[0:42:14]
    # A press clicks a moment later, so each press waits for the record it shows.
    player.click("Read next")
    player.wait_for_record_date(dates[1].decode())
    player.click("Read next")
    assert END_OF_LOG in player.take_message()
    assert player.date_time() == dates[2].decode()
    player.click("Reload")
    player.wait_for_record_date(first)

    snapshot(player)
    player.exit()


def snapshot(player):
    """Snapshot through the Save As dialog: a BMP of the whole window."""
    with tempfile.TemporaryDirectory() as shots:
        picture = os.path.join(shots, "window")
        player.click("Snapshot")
        player.choose_in_dialog("Save As", picture, "Save")
        saved = picture + ".bmp"
        wait_for("the snapshot file", lambda: os.path.isfile(saved) and os.path.getsize(saved) > 54)
        with open(saved, "rb") as bitmap:
            header = bitmap.read(26)
        assert header[:2] == b"BM"
        assert struct.unpack("<ii", header[18:26]) == (757, 384), header[18:26]


def record_dates(log):
    with open(log, "rb") as opened:
        return [date.decode() for date in opened.read().splitlines()[0::14]]


def log_argument_keys(player, folder):
    """Started with a log on its command line; the arrow keys step, Ctrl+Q ends it."""
    dates = record_dates(os.path.join(folder, LOG_ARGUMENT))
    player.wait_for_record_date(dates[0])
    player.keys("Right")
    player.wait_for_record_date(dates[1])
    player.keys("Left")
    player.wait_for_record_date(dates[0])
    player.keys("ctrl+q")
    player.wait_for_exit()


def destroyed_from_outside(player, folder):
    """Another client destroys the window outright: the program ends as a close ends it."""
    player.wait_for_record_date(record_dates(os.path.join(folder, LOG_ARGUMENT))[0])
    subprocess.run(["xdotool", "windowclose", player.x_window()], check=True)
    player.wait_for_exit()


def wayland(player, folder):
    """A native Wayland client: a log from the command line, a snapshot, File > Exit."""
    player.wait_for_record_date(record_dates(os.path.join(folder, LOG_ARGUMENT))[0])
    snapshot(player)
    player.exit()


def changed_underneath(player, folder):
    """A log changed by others while it is shown: each change is read as the log now is, or
    reported in a message that names the file, never played on from what was read before."""
    log = player.arguments[0]
    dates = record_dates(log)
    player.wait_for_record_date(dates[0])
    for record in range(1, 4):
        player.keys("Right")
        player.wait_for_record_date(dates[record])

    def expect_report(saying):
        texts = " ".join(player.take_message())
        assert log in texts and saying in texts, texts

    # Snapshot over the log itself, confirmed at Qt's "already exists" question: refused.
    with open(log, "rb") as opened:
        before = opened.read()
    player.click("Snapshot")
    dialog = wait_for("the Save As dialog", lambda: find(player.app, "dialog", "Save As"))
    name_box = wait_for("the file name box", lambda: find(dialog, "text", "File name:"))
    name_box.queryEditableText().setTextContents(log)
    press(find(dialog, "push button", "Save"))
    question = wait_for("the question whether to replace it",
                        lambda: find(player.app, "push button", "Yes"))
    press(question)
    wait_for("the Save As dialog to close",
             lambda: find(player.app, "dialog", "Save As") is None)
    texts = " ".join(player.take_message())
    assert "is the log being played; choose another name." in texts, texts
    with open(log, "rb") as opened:
        assert opened.read() == before, "the log was written"
    player.keys("Right")
    player.wait_for_record_date(dates[4])
    player.keys("Left")
    player.wait_for_record_date(dates[3])

    os.truncate(log, 0)  # cut to nothing, as truncate -s 0 does
    player.keys("Right")
    expect_report("has become shorter than the record shown")
    assert player.date_time() == dates[3]
    player.keys("Right")  # the log is closed until Reload: nothing more is shown
    player.keys("Home")
    assert "End of file." in player.take_message()

    # Another drive of the same size renamed over it, its modification time copied.
    shutil.copyfile(os.path.join(folder, "drive.log"), log)
    player.keys("Home")
    player.wait_for_record_date(dates[0])
    player.keys("Right")
    player.wait_for_record_date(dates[1])
    other = log + ".new"
    with open(os.path.join(folder, "drive.log"), "rb") as source:
        content = source.read()
    with open(other, "wb") as replacement:
        replacement.write(content.replace(b"2026", b"2027"))
    shutil.copystat(log, other)
    os.rename(other, log)
    player.keys("Right")
    expect_report("has been replaced by another file")
    assert player.date_time() == dates[1]
    player.keys("Home")
    player.wait_for_record_date(dates[0].replace("2026", "2027"))

    os.remove(log)
    player.keys("Right")
    expect_report("has been deleted")
    player.keys("ctrl+q")
    player.wait_for_exit()


def jumps(player, folder):
    """End, Page Up, the wheel and Go to on the 3,000-record sample drive."""
    dates = record_dates(player.arguments[0])
    player.wait_for_record_date(dates[0])
    player.keys("End")
    player.wait_for_record_date(dates[2999])
    player.keys("Prior")  # Page Up
    player.wait_for_record_date(dates[2899])
    window = player.x_window()
    subprocess.run(["xdotool", "mousemove", "--window", window, "300", "120"], check=True)
    subprocess.run(["xdotool", "click", "5"], check=True)  # a notch towards the user
    player.wait_for_record_date(dates[2900])
    player.keys("ctrl+g")
    dialog = wait_for("the Go to dialog", lambda: find(player.app, "dialog", "Go to"))
    place = wait_for("the place box", lambda: find(dialog, "text", "Place"))
    place.queryEditableText().setTextContents("50%")
    press(find(dialog, "push button", "OK"))
    player.wait_for_record_date(dates[1499])
    player.keys("ctrl+q")
    player.wait_for_exit()


def find_and_mark(player, folder):
    """Ctrl+F on the 3,000-record sample: a condition no record holds is said so and nothing
    moves; one that holds shows its first record, F3 the next; M marks it, the marks file appears
    beside the log, and Ctrl+M lists the mark. Started again, the mark is back, and Ctrl+I gives
    the statistics of the drive."""
    log = player.arguments[0]
    dates = record_dates(log)
    with open(log, "rb") as opened:
        lines = opened.read().splitlines()
    rpm_line = 1 + [name for name, _ in CHANNELS].index("RPM")
    rpm = [float(lines[i * 14 + rpm_line]) for i in range(len(dates))]
    hits = [record for record in range(len(dates)) if rpm[record] > 4000]
    player.wait_for_record_date(dates[0])
    player.keys("ctrl+f")
    dialog = wait_for("the Find dialog", lambda: find(player.app, "dialog", "Find"))
    condition = wait_for("the condition box", lambda: find(dialog, "text", "Condition"))
    # The sample drive never passes 4,319 RPM.
    condition.queryEditableText().setTextContents("RPM > 5000")
    press(find(dialog, "push button", "Find next"))
    wait_for("no record said", lambda: find(dialog, "label", "No record after record 1 meets the condition."))
    assert player.date_time() == dates[0], "the record shown moved"
    condition.queryEditableText().setTextContents("RPM > 4000")
    press(find(dialog, "push button", "Find next"))
    player.wait_for_record_date(dates[hits[0]])
    press(find(dialog, "push button", "Close"))
    wait_for("the Find dialog to close", lambda: find(player.app, "dialog", "Find") is None)
    player.keys("F3")
    player.wait_for_record_date(dates[hits[1]])
    player.keys("m")
    marks = log + ".marks"
    wait_for("the marks file", lambda: os.path.exists(marks) or None)
    with open(marks, "rb") as written:
        assert written.read() == b"Veltrane Log Player marks 1\n%d\t%s\t\n" % (
            hits[1] + 1, dates[hits[1]].encode()), "the marks file holds something else"
    player.keys("ctrl+m")
    dialog = wait_for("the Marks dialog", lambda: find(player.app, "dialog", "Marks"))
    # The record number as the locale writes it: with or without a group separator.
    listed = lambda dialog: (find(dialog, "table cell", str(hits[1] + 1))
                             or find(dialog, "table cell", "{:,}".format(hits[1] + 1)))
    wait_for("the mark listed", lambda: listed(dialog))
    assert player.alert() is None, "a message box is open"
    player.keys("ctrl+q")
    player.wait_for_exit()

    # Started again on the same log, the mark is back: N goes to it, Ctrl+M lists it.
    again = Player(player.program, folder, player.arguments)
    try:
        again.wait_for_record_date(dates[0])
        again.keys("n")
        again.wait_for_record_date(dates[hits[1]])
        again.keys("ctrl+m")
        dialog = wait_for("the Marks dialog", lambda: find(again.app, "dialog", "Marks"))
        wait_for("the mark listed again", lambda: listed(dialog))
        # Statistics over the whole drive: the sample's RPM peaks at 4,319.2.
        again.keys("ctrl+i")
        statistics = wait_for("the Statistics dialog",
                              lambda: find(again.app, "dialog", "Statistics"))
        wait_for("the highest RPM", lambda: find(statistics, "table cell", "%g" % max(rpm)))
        again.keys("ctrl+q")
        again.wait_for_exit()
    finally:
        again.kill()


# The writer of the follow scenario: appends records to a log every 300 ms, one of them in two
# halves 150 ms apart, as a logger writes while the program follows the log.
FOLLOW_WRITER = r"""
import sys, time
log, source, first, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
with open(source, "rb") as opened:
    lines = opened.read().splitlines(keepends=True)
with open(log, "ab") as out:
    for record in range(first, first + count):
        data = b"".join(lines[record * 14:record * 14 + 14])
        time.sleep(0.3)
        if record == first + 2:
            out.write(data[:len(data) // 2]); out.flush()
            time.sleep(0.15)
            data = data[len(data) // 2:]
        out.write(data); out.flush()
"""


def record_labels(player):
    """The date/time line's label and the last reading's, which stay for the window's life."""
    labels = list(children(player.client()))
    return labels[1], labels[2 + 3 * (len(CHANNELS) - 1)]


def shown_record(labels):
    """What the two labels show: two calls, so that a record shown for a moment is not missed."""
    return labels[0].name, labels[1].name


def follow(player, folder):
    """Started with --follow --play on a log a writer process appends a record to every 300 ms:
    every record is shown once, in order, and whole, the one written in two halves included."""
    log = player.arguments[-1]
    source = os.path.join(folder, "drive.log")
    with open(source, "rb") as opened:
        lines = opened.read().splitlines()
    expected = [(lines[i * 14].decode(), lines[i * 14 + 13].decode()) for i in range(10)]
    writer = subprocess.Popen(["/usr/bin/python3", "-c", FOLLOW_WRITER, log, source, "2", "8"])
    seen = []
    labels = record_labels(player)
    deadline = time.time() + 30
    while time.time() < deadline:
        try:
            # Each label is a call of its own, and the program may show the next record between
            # two of them: only a reading that stays the same twice in a row counts.
            shown = shown_record(labels)
            if shown_record(labels) != shown:
                continue
        except Exception:  # the tree changes under our feet while the program works
            continue
        if not seen or seen[-1] != shown:
            seen.append(shown)
        if shown == expected[-1] and writer.poll() is not None:
            break
        time.sleep(0.02)
    assert writer.wait(timeout=10) == 0, "the writer failed"
    # The first record may be played past before the labels are first read; from then on every
    # record must be seen, once and in order.
    start = 1 if seen and seen[0] == expected[1] else 0
    assert seen == expected[start:], "shown %r,\nexpected %r" % (seen, expected)
    assert player.alert() is None, "a message box is open"
    player.keys("ctrl+q")
    player.wait_for_exit()


def follow_from_nothing(player, folder):
    """A new user starts --follow --play on a log the logger has not made yet: no message box;
    each record shows once whole as the logger writes it; M marks the record shown and says so
    where the user looks."""
    log = player.arguments[-1]
    assert not os.path.exists(log)
    time.sleep(1.0)
    assert player.alert() is None, "a message box is open before the log exists"
    source = os.path.join(folder, "drive.log")
    with open(source, "rb") as opened:
        lines = opened.read().splitlines()
    writer = subprocess.Popen(["/usr/bin/python3", "-c", FOLLOW_WRITER, log, source, "0", "4"])
    # The first record shows for the 0.3 s until the second is written.
    player.wait_for_record_date_among([lines[r * 14].decode() for r in range(4)])
    assert writer.wait(timeout=20) == 0, "the writer failed"
    # Play keeps up with the logger: the last record shows soon after it is written.
    player.wait_for_record_date(lines[3 * 14].decode())
    assert player.alert() is None, "a message box is open"
    player.keys("m")
    marks = log + ".marks"
    wait_for("the marks file", lambda: os.path.exists(marks) or None)
    tip = wait_for("the tip that says so",
                   lambda: find(player.app, "tool tip") or find(player.app, "label",
                                                                 "Marked record 4"))
    assert "Marked record 4" in (tip.name or "") or find(tip, "label", "Marked record 4"), \
        "the tip says %r" % tip.name
    player.keys("ctrl+q")
    player.wait_for_exit()


def import_dropped_csv(player, folder):
    """An OBD app's CSV dragged from another program and dropped on the window: the Import
    dialog says what it recognised, OK and the Save As dialog write the log beside a copy of the
    CSV, and its first record is shown, converted."""
    scratch = player.scratch
    csv = os.path.join(scratch, "obd-app.csv")
    shutil.copyfile(os.path.join(folder, "obd-app.csv"), csv)
    source = subprocess.Popen([os.environ["VELTRANE_DRAG_SOURCE"], csv], stdout=subprocess.PIPE,
                              text=True)
    try:
        target = player.x_window()
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", target], check=True,
                                  capture_output=True, text=True).stdout
        place = dict(line.split("=") for line in geometry.split())
        x = int(place["X"]) + int(place["WIDTH"]) // 2
        y = int(place["Y"]) + int(place["HEIGHT"]) // 2
        dragger = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                  "^drag source$"], check=True, capture_output=True,
                                 text=True).stdout.split()[0]
        subprocess.run(["xdotool", "mousemove", "--window", dragger, "60", "60", "mousedown", "1"],
                       check=True)
        # The drag goes by steps, as a hand moves it, so that the window sees it enter.
        for step in range(1, 11):
            subprocess.run(["xdotool", "mousemove", str(60 + (x - 60) * step // 10),
                            str(60 + (y - 60) * step // 10)], check=True)
            time.sleep(0.05)
        subprocess.run(["xdotool", "mouseup", "1"], check=True)
        dialog = wait_for("the Import dialog", lambda: find(player.app, "dialog", "Import"))
        said = " ".join(label.name for label in find_all(dialog, "label"))
        assert "an OBD phone app's CSV" in said, said
        assert "Speed: mph to km/h" in said, said
        press(find(dialog, "push button", "OK"))
        log = os.path.join(scratch, "obd-app.log")
        player.choose_in_dialog("Import as", log, "Save")
        player.wait_for_record_date("2026/11/14 08:12:03.000")
        assert os.path.exists(log)
        with open(os.path.join(folder, "drive.log"), "rb") as sample:
            rpm = float(sample.read().split(b"\r\n")[2])
        shown = [label.name for label in find_all(player.client(), "label")]
        assert str(round(rpm)) in shown, shown
        player.exit()
    finally:
        source.kill()
        source.wait()


LOG_ARGUMENT = "three-records.LOG"
def find_named(root, name):
    """The first node named name under root, whatever its role."""
    pending = [root]
    while pending:
        node = pending.pop(0)
        if node.name == name:
            return node
        pending.extend(children(node))
    return None


def drive_window(player, folder):
    """Ctrl+D opens the Drive window on the 3,000-record sample; a click on a strip shows the
    record there, Play moves the cursor, and the player's right-click menu runs Go to."""
    dates = record_dates(player.arguments[0])
    player.wait_for_record_date(dates[0])
    player.keys("ctrl+d")
    title = "Drive \u2014 drive.log"
    drive = wait_for("the Drive window", lambda: find(player.app, "frame", title))
    strips = wait_for("the strips", lambda: find_named(drive, "Readings over time"))
    wait_for("the cursor at record 1",
             lambda: strips.description == "Cursor at record 1" or None)
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                             "^%s$" % title], check=True, capture_output=True,
                            text=True).stdout.split()[0]
    extents = strips.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    # Two thirds across the first strip: about record 2,000 of 3,000.
    x = extents.x + extents.width * 2 // 3
    y = extents.y + 60
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"],
                   check=True)
    shown = wait_for("a record two thirds into the drive",
                     lambda: player.date_time() in dates[1700:2300] or None)
    record = dates.index(player.date_time()) + 1
    wait_for("the cursor at the record shown",
             lambda: strips.description == "Cursor at record %d" % record or None)
    assert shown
    subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "p"], check=True)
    wait_for("Play moving the cursor",
             lambda: strips.description not in ("", "Cursor at record %d" % record) or None)
    subprocess.run(["xdotool", "key", "p"], check=True)
    # The right-click menu of the player's window runs Go to.
    main = player.x_window()
    subprocess.run(["xdotool", "windowfocus", "--sync", main, "mousemove", "--window", main,
                    "300", "200", "click", "3"], check=True)
    item = wait_for("Go to in the right-click menu",
                    lambda: find(player.app, "menu item", "Go to a record or a time"))
    press(item)
    dialog = wait_for("the Go to dialog", lambda: find(player.app, "dialog", "Go to"))
    press(find(dialog, "push button", "Cancel"))
    wait_for("the Go to dialog to close", lambda: find(player.app, "dialog", "Go to") is None)
    player.keys("ctrl+q")
    player.wait_for_exit()


def click_node(window, node, button="1"):
    """Clicks the middle of an accessible node of the X window window."""
    extents = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    subprocess.run(["xdotool", "mousemove", "--window", window,
                    str(extents.x + extents.width // 2), str(extents.y + extents.height // 2),
                    "click", button], check=True)


def sample_records(path):
    """The records of a log as lists of their fourteen lines."""
    with open(path, encoding="utf-8") as log:
        lines = log.read().split("\n")
    return [lines[i:i + 14] for i in range(0, len(lines) - 13, 14)]


def drive_table(player, folder):
    """On the Drive window's Table page the user picks RPM by TPS with edges of their own and
    the mean of A/F; a click on the fullest cell shows its first record after the one shown, and
    F3 walks on to the next record of that cell."""
    path = player.arguments[0]
    records = sample_records(path)
    dates = [record[0] for record in records]
    player.wait_for_record_date(dates[0])
    player.keys("ctrl+d")
    title = "Drive \u2014 drive.log"
    drive = wait_for("the Drive window", lambda: find(player.app, "frame", title))
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                             "^%s$" % title], check=True, capture_output=True,
                            text=True).stdout.split()[0]
    click_node(window, wait_for("the Table page's tab", lambda: find(drive, "page tab", "Table")))
    wait_for("the records kept", lambda: find(drive, "label", "3,000 of 3,000 records kept"))

    def choose(combo_name, typed):
        # A combo box is named by its choice: the Table's X, Y and Z are the first three shown.
        shown = [node for node in find_all(drive, "combo box")
                 if node.getState().contains(pyatspi.STATE_SHOWING)]
        combo = shown[["X", "Y", "Z"].index(combo_name)]
        click_node(window, combo)
        time.sleep(0.3)
        subprocess.run(["xdotool", "type", "--delay", "50", typed], check=True)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        wait_for("%s to be %s" % (combo_name, typed), lambda: combo.name == typed or None)

    def type_into(text_name, typed):
        edit = wait_for("the %s text" % text_name, lambda: find(drive, "text", text_name))
        click_node(window, edit)
        subprocess.run(["xdotool", "key", "ctrl+a", "type", typed], check=True)
        subprocess.run(["xdotool", "key", "Return"], check=True)

    choose("X", "RPM")
    type_into("X edges", "1000:4000:1000")
    choose("Y", "TPS")
    type_into("Y edges", "0:5:1")
    choose("Z", "A/F")
    x_edges, y_edges = [1000, 2000, 3000, 4000], [0, 1, 2, 3, 4, 5]

    def cell_of(record):
        rpm, tps = float(record[2]), float(record[3])
        for x in range(len(x_edges) - 1):
            last_x = x == len(x_edges) - 2
            if x_edges[x] <= rpm and (rpm < x_edges[x + 1] or (last_x and rpm == x_edges[-1])):
                for y in range(len(y_edges) - 1):
                    last_y = y == len(y_edges) - 2
                    if y_edges[y] <= tps and (tps < y_edges[y + 1]
                                              or (last_y and tps == y_edges[-1])):
                        return x, y
        return None

    cells = [cell_of(record) for record in records]
    fullest = max(set(cell for cell in cells if cell), key=cells.count)
    table = wait_for("the folded table", lambda: find(drive, "table", "Folded table"))
    rows = len(y_edges) - 1
    wait_for("the table's cells",
             lambda: table.queryTable().nRows == rows and table.queryTable().nColumns == 3 or None)
    # The highest TPS on top.
    cell = table.queryTable().getAccessibleAt(rows - 1 - fullest[1], fullest[0])
    mean = sum(float(records[i][13]) for i in range(len(records)) if cells[i] == fullest) \
        / cells.count(fullest)
    assert abs(float(cell.name) - mean) < 0.05 * abs(mean), (cell.name, mean)
    click_node(window, cell)
    first = next(i for i in range(1, len(records)) if cells[i] == fullest)
    player.wait_for_record_date(dates[first])
    # F3 in the player's window walks the cell's records.
    main = player.x_window()
    subprocess.run(["xdotool", "windowfocus", "--sync", main, "key", "F3"], check=True)
    following = next(i for i in range(first + 1, len(records)) if cells[i] == fullest)
    player.wait_for_record_date(dates[following])
    player.keys("ctrl+q")
    player.wait_for_exit()


SCENARIOS = {"window_and_exit": window_and_exit, "transport": transport, "files": files,
             "log_argument_keys": log_argument_keys, "wayland": wayland,
             "destroyed_from_outside": destroyed_from_outside,
             "changed_underneath": changed_underneath, "jumps": jumps, "follow": follow,
             "find_and_mark": find_and_mark, "import_dropped_csv": import_dropped_csv,
             "follow_from_nothing": follow_from_nothing, "drive_window": drive_window,
             "drive_table": drive_table}
STARTED_WITH_A_LOG = {"log_argument_keys", "wayland", "destroyed_from_outside"}


def main():
    scenario, program, folder = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    with tempfile.TemporaryDirectory() as scratch:
        arguments = [LOG_ARGUMENT] if scenario in STARTED_WITH_A_LOG else []
        if scenario in ("jumps", "drive_window", "drive_table"):
            arguments = [os.path.join(folder, "drive.log")]
        if scenario == "follow":
            # The first two records of the sample; the writer appends the next eight.
            arguments = ["--follow", "--play", os.path.join(scratch, "followed.log")]
            with open(os.path.join(folder, "drive.log"), "rb") as source:
                with open(arguments[-1], "wb") as log:
                    log.write(b"".join(source.read().splitlines(keepends=True)[:28]))
        if scenario == "follow_from_nothing":
            arguments = ["--follow", "--play", os.path.join(scratch, "run.log")]
        if scenario in ("changed_underneath", "find_and_mark"):
            # A copy that the scenario may change, given by its full path.
            arguments = [os.path.join(scratch, "drive.log")]
            shutil.copyfile(os.path.join(folder, "drive.log"), arguments[0])
        player = Player(program, folder, arguments)
        player.scratch = scratch
        try:
            SCENARIOS[scenario](player, folder)
        finally:
            player.kill()
    print("e2e %s: passed" % scenario)


if __name__ == "__main__":
    main()
