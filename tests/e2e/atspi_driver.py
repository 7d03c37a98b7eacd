#!/usr/bin/python3
"""Drives a running application through the accessibility tree, as a person would.

A long-lived process that reads one JSON request a line on standard input and writes one JSON answer a
line on standard output. Controls are found through AT-SPI (libatspi through PyGObject, Debian's
gir1.2-atspi-2.0 and python3-gi) by role and name; pointer and key events are real X events sent with
xdotool, so they travel the same way as a person's.

Requests (every one may carry "timeout" in seconds; waits poll every 0.1 s up to that bound, never longer):
  {"op": "attach", "pid": 123}                 wait until the process is an application on the AT-SPI bus
  {"op": "focusWindow"}                        give the X keyboard focus to the application's visible window
  {"op": "find", <selector>}                   wait for a showing node; answers {"node": {...}}
                                               (a selector: role, name, nameMatch, description,
                                               descriptionMatch, state — one of describe()'s state
                                               names — and index)
  {"op": "findAll", <selector>}                every showing node that matches now (no wait)
  {"op": "waitGone", <selector>}               wait until no showing node matches
  {"op": "click", <selector>}                  find, then move the pointer to its middle and click button 1
                                               ("button": 3 clicks the secondary button)
  {"op": "press", <selector>}                  find, then run its accessibility "press" action
  {"op": "wheel", <selector>, "clicks": 3}     find, then move the pointer to its middle and turn the wheel
                                               that many notches down (up when negative)
  {"op": "drag", <selector>, "onto": <selector>} find both, press button 1 on the first's middle, move the
                                               pointer in steps to the second's middle and release there;
                                               "startOffsetX": n presses n pixels right of the
                                               first's middle (left when negative)
  {"op": "text", <selector>}                   find, then read its text (what an editable node holds, the
                                               name of any other: Qt's labels keep their text there)
  {"op": "waitText", <selector>, "text": "x"}  wait until the node's text equals "x"
  {"op": "type", "text": "…"}                 type the text with key events
  {"op": "key", "keys": ["ctrl+a", "BackSpace"]} press key combinations
  {"op": "watchSenders", "events": [...]}       also note who sends each event (as "listen" does)
  {"op": "senders", "settle": 0.5}            the busiest senders since "watchSenders" or the last
                                               "senders", as "count × type role name" lines: what a
                                               count of "events" is made of
  {"op": "configure", "poll": 0.02}           poll this often (seconds, 0.005 to 1; 0.1 unless set)
  {"op": "window", "size": [w, h], "at": [x, y]}  the application's visible window: resize and move it when
                                               asked, then answers its {"x", "y", "width", "height"}
  {"op": "layout"}                             every showing node now (no wait), in tree order, each with its
                                               "depth", "parent" (the index of its parent in the list, -1
                                               for the application), role, name, states and "rect"
                                               (screen coordinates)
  {"op": "picture", "path": "a.png"}           the application's visible window as the display shows it now,
                                               written as a PNG file; answers its "width" and "height"
  {"op": "applications"}                       the applications on the accessibility bus
  {"op": "dump"}                               the application's tree, one node a line
  {"op": "listen", "events": ["object:state-changed:focused", …]}  record these AT-SPI events of the
                                               application from now on, as a screen reader listens (the
                                               application's bridge sends events only while someone
                                               listens); every object, window and focus event when
                                               "events" is not given; what was recorded before goes;
                                               listeners of other events go: [] ends listening
  {"op": "waitEvent", <selector>, "type": "…", "detail1": 1}  wait until a recorded event of that type
                                               (a prefix; detail1 when given) came from a matching node;
                                               answers {"event": {...}, "events": [every one recorded]}
  {"op": "events", "settle": 0.5}              the events recorded since "listen" or the last "events",
                                               after taking what arrives within "settle" seconds, counted:
                                               {"total": n, "counts": {type: n}}; they are forgotten
  {"op": "quit"}
With OSTREL_E2E_TRACE=1 in the environment every request and the time it took go to standard error.

A selector is "role" (the AT-SPI role name: "push button", "label", "entry", "menu item", …) and
"name" (exact) or "nameMatch" (a regular expression searched in the name), and "description" (exact:
Qt 6.4 gives a password field no name, only its placeholder as description); "index" picks among
several matches in tree order (default 0).

Answers are {"ok": true, …} or {"ok": false, "error": "…", "tree": "…"}: a failure carries what the tree
held at that moment, so a red run explains itself.
"""

import ctypes
import ctypes.util
import json
import os
import struct
import re
import subprocess
import sys
import time
import zlib

import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)  # libatspi 2.46 marks its *_iface getters so

DEFAULT_TIMEOUT = 30.0
POLL_SECONDS = 0.1
MAX_NODES = 5000  # a walk stops here: a runaway tree cannot hold the driver
MAX_DEPTH = 64
TOOL_SECONDS = 20  # one xdotool call


class Failure(Exception):
    pass


class XImage(ctypes.Structure):
    """The head of Xlib's XImage, as far as a picture reads it."""

    _fields_ = [
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int),
        ("data", ctypes.c_void_p),
        ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int),
    ]


class Driver:
    # Who sends the events ("watchSenders", "senders"): a listener of its own, beside the counting one.
    sender_listener = None
    senders = {}

    def __init__(self):
        Atspi.init()
        # Calls into a slow application (sanitizers, a loaded machine) answer late rather than fail.
        Atspi.set_timeout(15000, 30000)
        self.app = None
        self.pid = None
        self.poll_seconds = POLL_SECONDS
        self.listeners = {}
        self.events = []
        self.counts = {}

    # --- the tree ---------------------------------------------------------------------------------

    @staticmethod
    def pump():
        context = GLib.MainContext.default()
        for _ in range(1000):
            if not context.iteration(False):
                break

    def find_application(self, pid):
        desktop = Atspi.get_desktop(0)
        desktop.clear_cache()
        for index in range(desktop.get_child_count()):
            try:
                app = desktop.get_child_at_index(index)
                if app is not None and app.get_process_id() == pid:
                    return app
            except GLib.Error:
                continue
        return None

    @staticmethod
    def applications():
        """The applications on the accessibility bus, as "name (pid N)"."""
        desktop = Atspi.get_desktop(0)
        desktop.clear_cache()
        names = []
        for index in range(desktop.get_child_count()):
            try:
                app = desktop.get_child_at_index(index)
                names.append("%s (pid %d)" % (app.get_name(), app.get_process_id()))
            except GLib.Error:
                continue
        return names

    def require_app(self):
        if self.app is None:
            raise Failure("no application attached")
        return self.app

    def walk(self, showing_only=True):
        """Every node of the application's tree, in tree order, as (depth, accessible)."""
        app = self.require_app()
        self.pump()
        app.clear_cache()
        found = []
        stack = [(0, app)]
        while stack and len(found) < MAX_NODES:
            depth, node = stack.pop()
            try:
                states = node.get_state_set()
                if showing_only and depth > 0 and not states.contains(Atspi.StateType.SHOWING):
                    continue
                found.append((depth, node))
                if depth >= MAX_DEPTH:
                    continue
                count = node.get_child_count()
                children = []
                for index in range(min(count, MAX_NODES)):
                    child = node.get_child_at_index(index)
                    if child is not None:
                        children.append((depth + 1, child))
                stack.extend(reversed(children))
            except GLib.Error:
                continue  # a node that went away while we looked
        return found

    @staticmethod
    def describe(node):
        info = {"role": node.get_role_name(), "name": node.get_name() or ""}
        try:
            if node.get_description():
                info["description"] = node.get_description()
        except GLib.Error:
            pass
        try:
            rect = node.get_extents(Atspi.CoordType.SCREEN)
            info["rect"] = [rect.x, rect.y, rect.width, rect.height]
        except (GLib.Error, NotImplementedError, AttributeError):
            pass
        try:
            states = node.get_state_set()
            info["states"] = [
                name
                for name, state in (
                    ("focused", Atspi.StateType.FOCUSED),
                    ("focusable", Atspi.StateType.FOCUSABLE),
                    ("enabled", Atspi.StateType.ENABLED),
                    ("editable", Atspi.StateType.EDITABLE),
                    ("showing", Atspi.StateType.SHOWING),
                    ("checked", Atspi.StateType.CHECKED),
                    ("selected", Atspi.StateType.SELECTED),
                )
                if states.contains(state)
            ]
        except GLib.Error:
            pass
        try:
            info["actions"] = [node.get_action_name(i) for i in range(node.get_n_actions())]
        except (GLib.Error, NotImplementedError, AttributeError):
            info["actions"] = []
        try:
            if node.get_state_set().contains(Atspi.StateType.EDITABLE):
                info["text"] = Driver.text_of(node) or ""
        except GLib.Error:
            pass
        return info

    @staticmethod
    def text_of(node):
        """What the node's Text interface holds; None when it has none."""
        try:
            if node.get_text_iface() is None:
                return None
            return node.get_text(0, -1)
        except (GLib.Error, NotImplementedError, AttributeError):
            return None

    @staticmethod
    def shown_text(node):
        """What a person reads: an editable node's content, else its name (a label's text)."""
        if node.get_state_set().contains(Atspi.StateType.EDITABLE):
            text = Driver.text_of(node)
            return text if text is not None else ""
        return node.get_name() or ""

    def dump(self):
        try:
            lines = []
            for depth, node in self.walk(showing_only=False):
                try:
                    info = self.describe(node)
                except GLib.Error:
                    continue
                extra = ""
                if "description" in info:
                    extra += " description=" + json.dumps(info["description"], ensure_ascii=False)
                if "text" in info:
                    extra += " text=" + json.dumps(info["text"], ensure_ascii=False)
                if info.get("actions"):
                    extra += " actions=" + ",".join(info["actions"])
                if "rect" in info:
                    extra += " at=" + "x".join(str(v) for v in info["rect"])
                states = [s for s in info.get("states", []) if s in ("focused", "editable", "showing")]
                if states:
                    extra += " [" + ",".join(states) + "]"
                lines.append(
                    "  " * depth + "%s %s%s" % (info["role"], json.dumps(info["name"], ensure_ascii=False), extra)
                )
            return "\n".join(lines)
        except Failure as failure:
            return "(no tree: %s; the applications on the bus: %s)" % (failure, ", ".join(self.applications()) or "none")

    @staticmethod
    def matches(node, request):
        role = request.get("role")
        if role is not None and node.get_role_name() != role:
            return False
        name = node.get_name() or ""
        if "name" in request and name != request["name"]:
            return False
        if "nameMatch" in request and not re.search(request["nameMatch"], name):
            return False
        if "description" in request and (node.get_description() or "") != request["description"]:
            return False
        if "descriptionMatch" in request and not re.search(request["descriptionMatch"], node.get_description() or ""):
            return False
        if "state" in request and request["state"] not in Driver.describe(node).get("states", []):
            return False
        return True

    def matching(self, request):
        result = []
        for depth, node in self.walk():
            if depth == 0:
                continue
            try:
                if self.matches(node, request):
                    result.append(node)
            except GLib.Error:
                continue
        return result

    @staticmethod
    def selector_text(request):
        parts = []
        if "role" in request:
            parts.append("role %r" % request["role"])
        if "name" in request:
            parts.append("name %r" % request["name"])
        if "nameMatch" in request:
            parts.append("name matching %r" % request["nameMatch"])
        if "description" in request:
            parts.append("description %r" % request["description"])
        if "descriptionMatch" in request:
            parts.append("description matching %r" % request["descriptionMatch"])
        return ", ".join(parts) or "any node"

    def poll(self, request, condition, what):
        """Polls condition() until it returns something other than None, within the request's timeout."""
        deadline = time.monotonic() + float(request.get("timeout", DEFAULT_TIMEOUT))
        while True:
            result = condition()
            if result is not None:
                return result
            if time.monotonic() >= deadline:
                raise Failure("%s: not within %.1f s" % (what, float(request.get("timeout", DEFAULT_TIMEOUT))))
            time.sleep(self.poll_seconds)

    def find(self, request):
        index = int(request.get("index", 0))

        def condition():
            found = self.matching(request)
            return found[index] if len(found) > index else None

        return self.poll(request, condition, "no showing node with " + self.selector_text(request))

    def find_described(self, request):
        """find(), with the node's description read at once; a node that goes away before it is read (the
        application replaced it) is looked for again within the request's timeout."""
        index = int(request.get("index", 0))

        def condition():
            found = self.matching(request)
            if len(found) <= index:
                return None
            try:
                return self.describe(found[index])
            except GLib.Error:
                return None

        return self.poll(request, condition, "no showing node with " + self.selector_text(request))

    # --- events -----------------------------------------------------------------------------------

    def listen(self, request):
        wanted = request.get("events")
        if wanted is None:
            wanted = ["object:", "window:", "focus:"]
        for kind in [kind for kind in self.listeners if kind not in wanted]:
            self.listeners.pop(kind).deregister(kind)
        for kind in wanted:
            if kind not in self.listeners:
                listener = Atspi.EventListener.new(self.record)
                listener.register(kind)
                self.listeners[kind] = listener
        self.pump()
        self.events = []
        self.counts = {}
        return {"listening": sorted(self.listeners)}

    def record(self, event):
        # Cheap: a flood of events is counted without asking the application about each one.
        try:
            if self.pid is not None and event.source.get_process_id() != self.pid:
                return
        except (GLib.Error, AttributeError):
            return
        kind = event.type or "?"
        self.counts[kind] = self.counts.get(kind, 0) + 1
        if len(self.events) < MAX_NODES:
            self.events.append({"type": kind, "detail1": event.detail1, "source": event.source})

    @staticmethod
    def event_info(event):
        info = {key: value for key, value in event.items() if key != "source"}
        try:
            info["role"] = event["source"].get_role_name()
            info["name"] = event["source"].get_name() or ""
        except (GLib.Error, AttributeError):
            info["role"], info["name"] = "(gone)", ""
        return info

    def wait_event(self, request):
        def condition():
            self.pump()
            for event in self.events:
                if not event["type"].startswith(request["type"]):
                    continue
                if "detail1" in request and event["detail1"] != int(request["detail1"]):
                    continue
                try:
                    if self.matches(event["source"], request):
                        return event
                except GLib.Error:
                    continue
            return None

        try:
            event = self.poll(request, condition, "no %s event from a node with %s" % (request["type"], self.selector_text(request)))
        except Failure as failure:
            seen = "; ".join("%(type)s %(role)s %(name)r" % self.event_info(e) for e in self.events[-20:])
            raise Failure("%s (the last events: %s)" % (failure, seen or "none"))
        return {"event": self.event_info(event), "events": [self.event_info(e) for e in self.events]}

    def take_events(self, request):
        deadline = time.monotonic() + float(request.get("settle", 0.5))
        while True:
            self.pump()
            if time.monotonic() >= deadline:
                break
            time.sleep(0.02)
        counts, self.counts = self.counts, {}
        self.events = []
        return {"total": sum(counts.values()), "counts": counts}

    # --- input ------------------------------------------------------------------------------------

    @staticmethod
    def xdotool(*arguments):
        try:
            run = subprocess.run(
                ["xdotool", *arguments], capture_output=True, text=True, timeout=TOOL_SECONDS, check=False
            )
        except FileNotFoundError:
            raise Failure("xdotool is not installed (scripts/install-deps installs it)")
        except subprocess.TimeoutExpired:
            raise Failure("xdotool %s did not finish within %d s" % (" ".join(arguments), TOOL_SECONDS))
        if run.returncode != 0:
            raise Failure("xdotool %s failed: %s" % (" ".join(arguments), run.stderr.strip()))
        return run.stdout

    def click(self, node, button=1):
        rect = node.get_extents(Atspi.CoordType.SCREEN)
        if rect.width <= 0 or rect.height <= 0:
            raise Failure("the node has no area on the screen: %s" % json.dumps(self.describe(node)))
        x = rect.x + rect.width // 2
        y = rect.y + rect.height // 2
        self.move_pointer(x, y)
        self.xdotool("click", str(button))
        return [x, y]

    def move_pointer(self, x, y):
        # Not "mousemove --sync": it waits about 16 s when the pointer is there already.
        self.xdotool("mousemove", str(x), str(y))
        deadline = time.monotonic() + TOOL_SECONDS
        while True:
            where = dict(
                item.split(":", 1) for item in self.xdotool("getmouselocation").split() if ":" in item
            )
            if where.get("x") == str(x) and where.get("y") == str(y):
                return
            if time.monotonic() >= deadline:
                raise Failure("the pointer did not reach %d,%d (it is at %s,%s)" % (x, y, where.get("x"), where.get("y")))
            time.sleep(0.01)

    def drag(self, node, onto, start_offset_x=0):
        start = self.middle(node)
        start = (start[0] + start_offset_x, start[1])
        end = self.middle(onto)
        self.move_pointer(*start)
        self.xdotool("mousedown", "1")
        try:
            steps = 12
            for step in range(1, steps + 1):
                self.move_pointer(start[0] + (end[0] - start[0]) * step // steps,
                                  start[1] + (end[1] - start[1]) * step // steps)
                time.sleep(0.03)
        finally:
            self.xdotool("mouseup", "1")
        return [start, end]

    def middle(self, node):
        rect = node.get_extents(Atspi.CoordType.SCREEN)
        if rect.width <= 0 or rect.height <= 0:
            raise Failure("the node has no area on the screen: %s" % json.dumps(self.describe(node)))
        return [rect.x + rect.width // 2, rect.y + rect.height // 2]

    def press(self, node):
        names = [node.get_action_name(i) for i in range(node.get_n_actions())]
        for wanted in ("press", "Press", "click", "activate"):
            if wanted in names:
                if not node.do_action(names.index(wanted)):
                    raise Failure("the %r action failed" % wanted)
                return wanted
        raise Failure("the node has no press action (it has %s)" % (names or "none"))

    def focus_window(self, request):
        window = self.visible_window(request)
        self.xdotool("windowfocus", "--sync", window)
        return window

    def visible_window(self, request):
        pid = self.pid

        def condition():
            try:
                out = self.xdotool("search", "--onlyvisible", "--pid", str(pid))
            except Failure:
                return None
            windows = out.split()
            return windows[0] if windows else None

        return self.poll(request, condition, "no visible window of process %s" % pid)

    def geometry_of(self, window):
        shown = dict(line.split("=", 1) for line in self.xdotool("getwindowgeometry", "--shell", window).split() if "=" in line)
        return {key.lower(): int(shown[key]) for key in ("X", "Y", "WIDTH", "HEIGHT")}

    def window_geometry(self, request):
        window = self.focus_window(request)
        if "size" in request:
            self.xdotool("windowsize", "--sync", window, *[str(int(side)) for side in request["size"]])
        if "at" in request:
            self.xdotool("windowmove", "--sync", window, *[str(int(side)) for side in request["at"]])
        return self.geometry_of(window)

    def layout(self):
        """Every showing node with its place: what a page's layout is judged by."""
        nodes = []
        parents = {}  # depth -> the index of the last node listed at that depth
        for depth, node in self.walk():
            if depth == 0:
                parents[0] = -1
                continue
            try:
                info = self.place_of(node)
            except GLib.Error:
                continue  # went away while we looked
            info["depth"] = depth
            info["parent"] = parents.get(depth - 1, -1)
            parents[depth] = len(nodes)
            nodes.append(info)
        return {"nodes": nodes}

    @staticmethod
    def place_of(node):
        """A node's role, name, states and place (fewer calls than describe(): a page has hundreds)."""
        rect = node.get_extents(Atspi.CoordType.SCREEN)
        states = node.get_state_set()
        info = {"role": node.get_role_name(), "name": node.get_name() or "",
                "rect": [rect.x, rect.y, rect.width, rect.height],
                "states": [name for name, state in (("focused", Atspi.StateType.FOCUSED),
                                                    ("enabled", Atspi.StateType.ENABLED),
                                                    ("checked", Atspi.StateType.CHECKED))
                           if states.contains(state)]}
        return info

    def picture(self, request):
        """Writes the application's window, as the X server holds it now, to a PNG file (Xlib through
        ctypes, zlib for the file: no library beyond the display's own)."""
        window = self.visible_window(request)
        shown = self.geometry_of(window)
        width, height = shown["width"], shown["height"]
        xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XGetImage.restype = ctypes.POINTER(XImage)
        xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                   ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        xlib.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = xlib.XOpenDisplay(None)
        if not display:
            raise Failure("the X display could not be opened for a picture")
        try:
            image = xlib.XGetImage(display, int(window), 0, 0, width, height, 0xFFFFFFFF, 2)  # ZPixmap
            if not image:
                raise Failure("the X server gave no picture of window %s" % window)
            try:
                shape = image.contents
                if shape.bits_per_pixel != 32 or shape.byte_order != 0:
                    raise Failure("a picture needs a 32-bit LSB-first display (it has %d bits)" % shape.bits_per_pixel)
                stride = shape.bytes_per_line
                data = ctypes.string_at(shape.data, stride * height)
            finally:
                xlib.XDestroyImage(image)
        finally:
            xlib.XCloseDisplay(display)
        rows = []
        for y in range(height):
            row = data[y * stride:y * stride + width * 4]
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]  # B G R X
            rows.append(b"\x00" + bytes(rgb))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
               + chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))
        with open(request["path"], "wb") as out:
            out.write(png)
        return {"width": width, "height": height}

    # --- who sends events -------------------------------------------------------------------------

    def on_sender_event(self, event):
        try:
            if self.pid is not None and event.source.get_process_id() != self.pid:
                return
            key = "%s %s %s" % (event.type, event.source.get_role_name(),
                                json.dumps((event.source.get_name() or "")[:80], ensure_ascii=False))
        except (GLib.Error, AttributeError):
            key = "%s (gone)" % event.type
        self.senders[key] = self.senders.get(key, 0) + 1

    def watch_senders(self, request):
        if self.sender_listener is None:
            self.sender_listener = Atspi.EventListener.new(self.on_sender_event)
            for kind in request.get("events") or ["object:", "window:", "focus:"]:
                self.sender_listener.register(kind)
        self.pump()
        self.senders = {}
        return {}

    def take_senders(self, request):
        deadline = time.monotonic() + float(request.get("settle", 0.5))
        while True:
            self.pump()
            if time.monotonic() >= deadline:
                break
            time.sleep(0.02)
        senders, self.senders = self.senders, {}
        busiest = sorted(senders.items(), key=lambda item: -item[1])[: int(request.get("limit", 30))]
        return {"senders": ["%d × %s" % (count, key) for key, count in busiest]}

    # --- requests ---------------------------------------------------------------------------------

    def handle(self, request):
        op = request.get("op")
        if op == "watchSenders":
            return self.watch_senders(request)
        if op == "senders":
            return self.take_senders(request)
        if op == "attach":
            pid = int(request["pid"])
            self.app = self.poll(request, lambda: self.find_application(pid), "process %d not on the AT-SPI bus" % pid)
            self.pid = pid
            return {"name": self.app.get_name() or ""}
        if op == "configure":
            self.poll_seconds = min(max(float(request.get("poll", POLL_SECONDS)), 0.005), 1.0)
            return {}
        if op == "applications":
            return {"applications": self.applications()}
        if op == "focusWindow":
            return {"window": self.focus_window(request)}
        if op == "window":
            return self.window_geometry(request)
        if op == "layout":
            return self.layout()
        if op == "picture":
            return self.picture(request)
        if op == "find":
            return {"node": self.find_described(request)}
        if op == "findAll":
            nodes = []
            for node in self.matching(request):
                try:
                    nodes.append(self.describe(node))
                except GLib.Error:
                    continue  # went away while we looked
            return {"nodes": nodes}
        if op == "waitGone":
            self.poll(request, lambda: True if not self.matching(request) else None,
                      "a showing node with %s stayed" % self.selector_text(request))
            return {}
        if op == "click":
            node = self.find(request)
            return {"node": self.describe(node), "at": self.click(node, int(request.get("button", 1)))}
        if op == "drag":
            node = self.find(request)
            onto = self.find(dict(request["onto"], timeout=request.get("timeout", DEFAULT_TIMEOUT)))
            return {"node": self.describe(node), "path": self.drag(node, onto, int(request.get("startOffsetX", 0)))}
        if op == "press":
            node = self.find(request)
            return {"node": self.describe(node), "action": self.press(node)}
        if op == "wheel":
            node = self.find(request)
            clicks = int(request.get("clicks", 1))
            rect = node.get_extents(Atspi.CoordType.SCREEN)
            self.move_pointer(rect.x + rect.width // 2, rect.y + rect.height // 2)
            if clicks != 0:
                self.xdotool("click", "--repeat", str(abs(clicks)), "--delay", "50", "5" if clicks > 0 else "4")
            return {"node": self.describe(node)}
        if op == "text":
            return {"text": self.shown_text(self.find(request))}
        if op == "waitText":
            wanted = request["text"]
            last = []

            def condition():
                try:
                    seen = self.shown_text(self.find(dict(request, timeout=0)))
                except (Failure, GLib.Error):
                    return None
                last[:] = [seen]
                return True if seen == wanted else None

            try:
                self.poll(request, condition, "the text of %s never became %r" % (self.selector_text(request), wanted))
            except Failure as failure:
                raise Failure("%s (it was %s)" % (failure, json.dumps(last[0], ensure_ascii=False) if last else "not found"))
            return {}
        if op == "type":
            self.xdotool("type", "--delay", "30", "--", request["text"])
            return {}
        if op == "key":
            self.xdotool("key", "--delay", "30", *request["keys"])
            return {}
        if op == "dump":
            return {"tree": self.dump()}
        if op == "listen":
            return self.listen(request)
        if op == "events":
            return self.take_events(request)
        if op == "waitEvent":
            return self.wait_event(request)
        raise Failure("unknown op %r" % op)


def main():
    driver = Driver()
    trace = os.environ.get("OSTREL_E2E_TRACE") == "1"
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        try:
            request = json.loads(line)
        except ValueError as error:
            answer = {"ok": False, "error": "unreadable request: %s" % error}
        else:
            if request.get("op") == "quit":
                print(json.dumps({"ok": True}), flush=True)
                return 0
            started = time.monotonic()
            try:
                answer = dict(driver.handle(request), ok=True)
            except (Failure, GLib.Error, KeyError, ValueError, TypeError) as error:
                answer = {"ok": False, "error": str(error), "tree": driver.dump()}
            if trace:
                print("atspi_driver: %.2f s %s %s" % (time.monotonic() - started, "ok" if answer["ok"] else "FAILED", line),
                      file=sys.stderr, flush=True)
        print(json.dumps(answer, ensure_ascii=False), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
