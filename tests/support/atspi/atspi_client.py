#!/usr/bin/python3
"""What a screen reader reads of a running program: a small AT-SPI client on pyatspi.

A screen reader on Linux reads the accessibility bus, not the widgets: a name set on a widget counts only
once a client reads it there. This client reads the bus as such a client does, for tests.

Two ways to use it:

* From Python (a unittest run by ctest): ``AtspiSession`` below.
* From C++ (tests/support/AtspiClient.h): run this file as a program; it reads one JSON command per line
  on standard input and answers each with one JSON line on standard output. Between commands it keeps
  receiving the events it listens to, so none is lost while the test presses keys.

Commands (every answer carries "ok"; a failure carries "error" instead):

  {"op": "app", "pid": N, "seconds": S}
      waits up to S seconds until the application of process N is on the bus; answers its "name"
  {"op": "tree", "pid": N, "showing": true, "path": P}
      the application's whole tree as "tree" (see ``describe``), or only the object at path P and what
      lies under it; with "showing", the children of an object that is not showing are left out
  {"op": "listen", "events": ["object:state-changed", ...]}
      records the events of these kinds (a kind names all its sub-kinds, as pyatspi takes them)
  {"op": "events"}
      answers the events recorded since the last "events" as "events", oldest first, and forgets them
  {"op": "sync", "pid": N}
      asks the application something and waits for the answer: every event it sent before answering
      is then recorded (the bus keeps one sender's messages in order)
  {"op": "action", "pid": N, "path": P, "action": NAME}
      does the named action of the object at path P, as a client's "activate" or "increase" does
  {"op": "quit"}

The environment says which bus to read: DBUS_SESSION_BUS_ADDRESS names the session bus on which
at-spi-bus-launcher serves org.a11y.Bus (scripts/lib/services.sh starts one for the atspi label and
exports its address as TAVIREL_ATSPI_BUS).

Debian's python3-pyatspi lives in /usr/lib/python3/dist-packages: run this with /usr/bin/python3.
"""

import json
import os
import select
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

import pyatspi  # noqa: E402,F401  (sets up the registry the way screen readers use it)


def _safe(call, default=None):
    try:
        return call()
    except Exception:  # an object gone or an interface the toolkit does not offer
        return default


def _has(acc, interface):
    """Whether the object offers the AT-SPI interface ("Value", "Text", "Action")."""
    return interface in (_safe(acc.get_interfaces, []) or [])


def _reference(acc):
    """Who an event or a relation names: enough to find it in a tree."""
    if acc is None:
        return None
    return {
        "path": _safe(lambda: acc.path, ""),
        "role": _safe(acc.get_role_name, ""),
        "name": _safe(acc.get_name, ""),
    }


def _value(acc):
    if not _has(acc, "Value"):
        return None
    value = {
        "current": _safe(lambda: Atspi.Value.get_current_value(acc)),
        "minimum": _safe(lambda: Atspi.Value.get_minimum_value(acc)),
        "maximum": _safe(lambda: Atspi.Value.get_maximum_value(acc)),
        "increment": _safe(lambda: Atspi.Value.get_minimum_increment(acc)),
    }
    # The value's own words, where the toolkit offers them (AT-SPI 2.46 and later).
    text = _safe(lambda: Atspi.Value.get_text(acc)) if hasattr(Atspi.Value, "get_text") else None
    if text:
        value["text"] = text
    return value


def describe(acc, showing_only=False, depth=0, index=None):
    """One object and everything under it, as a client reads them; `index` collects them by path."""
    node = _reference(acc)
    if index is not None:
        index[node["path"]] = acc
    node["description"] = _safe(acc.get_description, "")
    state_set = _safe(acc.get_state_set)
    states = sorted(s.value_nick for s in state_set.get_states()) if state_set else []
    node["states"] = states
    relations = []
    for relation in _safe(acc.get_relation_set, []) or []:
        targets = [_reference(relation.get_target(i)) for i in range(relation.get_n_targets())]
        relations.append({"type": relation.get_relation_type().value_nick, "targets": targets})
    node["relations"] = relations
    value = _value(acc)
    if value is not None:
        node["value"] = value
    if _has(acc, "Text"):
        node["text"] = _safe(lambda: Atspi.Text.get_text(acc, 0, -1), "")
    if _has(acc, "Action"):
        count = _safe(lambda: Atspi.Action.get_n_actions(acc), 0)
        node["actions"] = [_safe(lambda i=i: Atspi.Action.get_action_name(acc, i), "") for i in range(count)]
    children = []
    if depth < 64 and not (showing_only and depth > 0 and "showing" not in states):
        for i in range(_safe(acc.get_child_count, 0)):
            child = _safe(lambda i=i: acc.get_child_at_index(i))
            if child is not None:
                children.append(describe(child, showing_only, depth + 1, index))
    node["children"] = children
    return node


def _event_data(data):
    if isinstance(data, Atspi.Accessible):
        return _reference(data)
    if data is None or isinstance(data, (bool, int, float, str)):
        return data
    return str(data)


class AtspiSession:
    """The client. Events are kept as they arrive while `pump` (or any call below) runs."""

    def __init__(self):
        self._events = []
        self._listener = None
        self._apps = {}
        self._objects = {}  # path -> object, of every tree read

    def pump(self, seconds=0.0):
        """Lets the bus deliver what it holds, for at least `seconds`."""
        context = GLib.MainContext.default()
        end = time.monotonic() + seconds
        while True:
            while context.pending():
                context.iteration(False)
            if time.monotonic() >= end:
                return
            time.sleep(0.005)

    def application(self, pid, seconds=20.0):
        """The application of process `pid`, waited for up to `seconds`; None when it never came."""
        end = time.monotonic() + seconds
        while True:
            desktop = Atspi.get_desktop(0)
            for i in range(_safe(desktop.get_child_count, 0)):
                app = _safe(lambda i=i: desktop.get_child_at_index(i))
                if app is not None and _safe(app.get_process_id) == pid:
                    self._apps[pid] = app
                    return app
            if time.monotonic() >= end:
                return None
            self.pump(0.1)

    def tree(self, pid, showing_only=False, path=None):
        """The application's tree, or the subtree at `path`; None when either is not there."""
        app = self._apps.get(pid) or self.application(pid, 0)
        if app is None:
            return None
        self.pump()
        # Read afresh: what libatspi keeps may lag behind events not yet taken (and reading every
        # property of every object over the bus instead takes far longer).
        _safe(app.clear_cache)
        root = app if path is None else self.find(pid, path)
        return describe(root, showing_only, 0, self._objects) if root is not None else None

    def listen(self, kinds):
        if self._listener is None:
            self._listener = Atspi.EventListener.new(self._record)
        for kind in kinds:
            self._listener.register(kind)
        self.pump()

    def _record(self, event):
        _safe(event.source.clear_cache)
        self._events.append({
            "type": event.type,
            "detail1": event.detail1,
            "detail2": event.detail2,
            "data": _event_data(_safe(lambda: event.any_data)),
            "source": _reference(event.source),
            "pid": _safe(lambda: event.source.get_process_id()),
            "time": time.monotonic(),
        })

    def sync(self, pid):
        app = self._apps.get(pid) or self.application(pid, 0)
        if app is None:
            return False
        # Read afresh from the application (no cache), so the answer comes after its earlier events.
        _safe(app.get_child_count)
        self.pump()
        return True

    def take_events(self):
        self.pump()
        events, self._events = self._events, []
        return events

    def find(self, pid, path):
        """The object at `path` in the application of `pid` (found at once where a tree read showed it)."""
        known = self._objects.get(path)
        if known is not None and _safe(known.get_process_id) == pid:
            return known

        def walk(acc, depth=0):
            if _safe(lambda: acc.path) == path:
                return acc
            if depth >= 64:
                return None
            for i in range(_safe(acc.get_child_count, 0)):
                child = _safe(lambda i=i: acc.get_child_at_index(i))
                found = walk(child, depth + 1) if child is not None else None
                if found is not None:
                    return found
            return None
        app = self._apps.get(pid) or self.application(pid, 0)
        return walk(app) if app is not None else None

    def do_action(self, pid, path, name):
        acc = self.find(pid, path)
        if acc is None or not _has(acc, "Action"):
            return False
        for i in range(_safe(lambda: Atspi.Action.get_n_actions(acc), 0)):
            if _safe(lambda i=i: Atspi.Action.get_action_name(acc, i)) == name:
                return bool(_safe(lambda i=i: Atspi.Action.do_action(acc, i), False))
        return False


def _answer(session, command):
    op = command.get("op")
    if op == "app":
        app = session.application(int(command["pid"]), float(command.get("seconds", 20)))
        if app is None:
            return {"ok": False, "error": "no application of process %s on the bus" % command["pid"]}
        return {"ok": True, "name": _safe(app.get_name, "")}
    if op == "tree":
        tree = session.tree(int(command["pid"]), bool(command.get("showing", False)), command.get("path"))
        if tree is None:
            return {"ok": False, "error": "no application of process %s, or no object at %s, on the bus"
                    % (command["pid"], command.get("path"))}
        return {"ok": True, "tree": tree}
    if op == "listen":
        session.listen(command.get("events", []))
        return {"ok": True}
    if op == "sync":
        if not session.sync(int(command["pid"])):
            return {"ok": False, "error": "no application of process %s on the bus" % command["pid"]}
        return {"ok": True}
    if op == "events":
        return {"ok": True, "events": session.take_events()}
    if op == "action":
        done = session.do_action(int(command["pid"]), command["path"], command["action"])
        return {"ok": done} if done else {"ok": False, "error": "no action %s at %s" % (command["action"], command["path"])}
    if op == "quit":
        return {"ok": True}
    return {"ok": False, "error": "unknown op %r" % op}


def serve():
    session = AtspiSession()
    # Unbuffered reads: select() must see every line that is waiting.
    stdin = os.fdopen(sys.stdin.fileno(), "rb", buffering=0)
    pending = b""
    while True:
        ready, _, _ = select.select([stdin], [], [], 0.02)
        session.pump()
        if not ready:
            continue
        chunk = stdin.read(65536)
        if not chunk:
            return
        pending += chunk
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            if not line.strip():
                continue
            try:
                command = json.loads(line)
                answer = _answer(session, command)
            except Exception as error:  # a bad command is answered, never fatal
                command, answer = {}, {"ok": False, "error": repr(error)}
            sys.stdout.write(json.dumps(answer) + "\n")
            sys.stdout.flush()
            if command.get("op") == "quit":
                return


if __name__ == "__main__":
    serve()
