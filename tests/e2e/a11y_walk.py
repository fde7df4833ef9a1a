#!/usr/bin/python3
"""A student's path through the real program with no pointer at all.

Run by e2e_a11y.sh inside its own D-Bus session, X server and accessibility bus, against the
stand-in service. Two ways through the same path:

  reader    only what a screen reader does: find items in the accessibility tree, use their
            press action, focus a field through it and type into it with key events;
  keyboard  only key events (Tab, Shift+Tab, Return, Space, Escape, typing), reading the tree
            only to know where the focus is.

At every screen it checks what a student who cannot see it needs: every item one can act on has
a name, in the window's language; a press changes something; the focus never lands outside the
top screen; a failed request is announced as an alert.
"""

import argparse
import json
import os
import subprocess
import sys
import time

import pyatspi

INTERACTIVE = {
    "push button", "toggle button", "check box", "radio button", "page tab", "combo box", "entry",
    "text", "password text", "slider", "spin button", "menu item", "link", "list item",
}
# Roles whose name is the data they show or edit, not a label of ours.
DATA_ROLES = {"text", "entry", "password text"}


class Failure(Exception):
    pass


def log(message):
    print(message, flush=True)


class Walk:
    def __init__(self, language, locale_dir, artefacts, mode):
        self.language = language
        self.mode = mode
        self.artefacts = artefacts
        self.step = 0
        with open(os.path.join(locale_dir, f"i18n_{language}.json"), encoding="utf-8") as f:
            self.texts = json.load(f)
        other = "en" if language == "ar" else "ar"
        with open(os.path.join(locale_dir, f"i18n_{other}.json"), encoding="utf-8") as f:
            theirs = json.load(f)
        ours = set(self.texts.values())
        self.foreign = {text for text in theirs.values() if text and text not in ours}
        self.app = None

    # --- the tree --------------------------------------------------------------------------

    def t(self, key):
        if key not in self.texts:
            raise Failure(f"no text for key {key!r}")
        return self.texts[key]

    def find_app(self, timeout=60):
        end = time.time() + timeout
        while time.time() < end:
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and (app.name or "").lower() == "qiro":
                    self.app = app
                    return app
            time.sleep(0.2)
        raise Failure("the program never appeared on the accessibility bus")

    def nodes(self):
        """Every node a screen reader can reach now: showing, depth first, in tree order."""
        found = []

        def visit(node, depth):
            if node is None or depth > 60:
                return
            try:
                states = node.getState()
                if node is not self.app and not states.contains(pyatspi.STATE_SHOWING):
                    return
                found.append(node)
                for i in range(node.childCount):
                    visit(node.getChildAtIndex(i), depth + 1)
            except Exception:  # a node that went away while it was read
                return

        visit(self.app, 0)
        return found

    def top_dialog(self, nodes=None):
        """The dialog on top, if one is open: the last in tree order, as routes stack in order.
        Items under it are not reported disabled by this Qt, so the walk itself knows it."""
        top = None
        for node in nodes if nodes is not None else self.nodes():
            try:
                if node.getRoleName() == "dialog":
                    top = node
            except Exception:
                pass
        return top

    @staticmethod
    def inside(node, ancestor):
        try:
            while node is not None:
                if node == ancestor:
                    return True
                node = node.parent
        except Exception:
            return False
        return False

    def on_top(self, node):
        """Whether the student can act on `node` now: it is on the top screen or dialog."""
        if not self.sensitive(node):
            return False
        dialog = self.top_dialog()
        return dialog is None or self.inside(node, dialog)

    @staticmethod
    def describe(node):
        try:
            return f"{node.getRoleName()} {node.name!r}"
        except Exception:
            return "(gone)"

    @staticmethod
    def sensitive(node):
        states = node.getState()
        return states.contains(pyatspi.STATE_SENSITIVE) or states.contains(pyatspi.STATE_ENABLED)

    def signature(self):
        out = []
        for node in self.nodes():
            try:
                out.append((node.getRoleName(), node.name, self.sensitive(node)))
            except Exception:
                pass
        return tuple(out)

    def wait_for(self, what, predicate, timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            found = predicate()
            if found:
                return found
            time.sleep(0.25)
        self.shoot("failed")
        raise Failure(f"waited {timeout} s for {what}; the screen has: " +
                      "; ".join(self.describe(n) for n in self.nodes() if self.sensitive(n))[:3000])

    def find(self, role=None, name=None, contains=None, top_only=True):
        nodes = self.nodes()
        dialog = self.top_dialog(nodes) if top_only else None
        for node in nodes:
            try:
                if dialog is not None and not self.inside(node, dialog):
                    continue
                if role and node.getRoleName() not in (role if isinstance(role, (set, tuple)) else {role}):
                    continue
                if name is not None and (node.name or "").strip() != name:
                    continue
                if contains is not None and contains not in (node.name or ""):
                    continue
                if top_only and not self.sensitive(node):
                    continue
                return node
            except Exception:
                continue
        return None

    def wait_node(self, what, timeout=30, **query):
        return self.wait_for(what, lambda: self.find(**query), timeout)

    def announcement(self):
        """An alert or a dialog that says what happened, on or above the top screen."""
        for node in self.nodes():
            try:
                if node.getRoleName() in ("alert", "dialog") and (node.name or "").strip():
                    return node
            except Exception:
                pass
        return None

    def focused(self):
        """The item that has the keyboard: the deepest focused one, as a focus scope around it
        (a tab bar, a list) reports the focus too."""
        found = None
        for node in self.nodes():
            try:
                if node.getState().contains(pyatspi.STATE_FOCUSED) and node is not self.app:
                    found = node
            except Exception:
                pass
        return found

    # --- what every screen must hold --------------------------------------------------------

    def check_screen(self, label):
        self.step += 1
        faults = []
        for node in self.nodes():
            try:
                role = node.getRoleName()
                if role not in INTERACTIVE or not self.sensitive(node):
                    continue
                name = (node.name or "").strip()
                if not name and role not in DATA_ROLES:
                    faults.append(f"unnamed {role}")
                elif name in self.foreign and role not in DATA_ROLES:
                    faults.append(f"{role} {name!r} is not in {self.language}")
            except Exception:
                pass
        self.shoot(label)
        if faults:
            raise Failure(f"{label}: " + "; ".join(faults))
        log(f"  {label}: every item named in {self.language}")

    def shoot(self, label):
        if not self.artefacts:
            return
        path = os.path.join(self.artefacts, f"{self.language}-{self.mode}-{self.step:02d}-{label}.png")
        subprocess.run(["import", "-window", "root", path], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    # --- acting as a screen reader ----------------------------------------------------------

    def press(self, node, what):
        before = self.signature()
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" in names:
            index = names.index("Press")
        elif "Toggle" in names:
            index = names.index("Toggle")
        else:
            raise Failure(f"{what}: {self.describe(node)} has no press action ({names})")
        action.doAction(index)
        self.wait_for(f"{what} to change the screen", lambda: self.signature() != before, 15)

    def focus_and_type(self, node, text, what):
        node.queryComponent().grabFocus()
        self.wait_for(f"{what} to take the focus",
                      lambda: node.getState().contains(pyatspi.STATE_FOCUSED), 10)
        key("ctrl+a")
        subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)

    # --- acting with the keyboard -----------------------------------------------------------

    def tab_to(self, what, matches, limit=80, backwards=False):
        """Tab (or Shift+Tab) until the focus is on an item `matches` accepts."""
        seen = []
        for _ in range(limit):
            node = self.focused()
            if node is not None:
                if not self.on_top(node):
                    raise Failure(f"{what}: the focus is on {self.describe(node)}, outside the top screen")
                role = node.getRoleName()
                if role in INTERACTIVE and not (node.name or "").strip() and role not in DATA_ROLES:
                    raise Failure(f"{what}: the focus is on an unnamed {role}")
                if matches(node):
                    return node
                seen.append(self.describe(node))
                if role == "list item":
                    # Tab enters a list once; its rows are walked with the arrow keys.
                    found = self.arrow_to(matches)
                    if found is not None:
                        return found
            key("shift+Tab" if backwards else "Tab")
            time.sleep(0.15)
        self.shoot("failed")
        raise Failure(f"{what}: not reached by Tab; the focus went through: " + ", ".join(seen[-30:]))

    def focus_on_top(self, what):
        """In keyboard mode, a screen or dialog that has just opened holds the focus itself."""
        if self.mode != "keyboard":
            return

        def holds():
            node = self.focused()
            return node is not None and self.on_top(node)
        self.wait_for(f"{what} to take the focus", holds, 10)

    def arrow_to(self, matches, limit=40):
        """Down the list the focus is in, until a row `matches` or the list ends."""
        last = self.describe(self.focused())
        for _ in range(limit):
            key("Down")
            time.sleep(0.15)
            node = self.focused()
            if node is None:
                return None
            if not self.on_top(node):
                raise Failure(f"the focus went to {self.describe(node)}, outside the top screen")
            if matches(node):
                return node
            now = self.describe(node)
            if now == last:
                return None
            last = now
        return None

    def activate(self, what, key_name="Return"):
        before = self.signature()
        key(key_name)
        self.wait_for(f"{what} to change the screen", lambda: self.signature() != before, 15)


def key(name):
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
    time.sleep(0.1)


def named(text):
    return lambda node: (node.name or "").strip() == text


def containing(text):
    return lambda node: text in (node.name or "")


def role_and_name(roles, text=None, part=None):
    def matches(node):
        try:
            if node.getRoleName() not in roles:
                return False
            name = node.name or ""
            return (text is None or name.strip() == text) and (part is None or part in name)
        except Exception:
            return False
    return matches


BUTTONS = {"push button", "toggle button", "list item", "page tab", "menu item", "link", "check box", "radio button"}
FIELDS = {"text", "entry", "password text"}


def walk(w, phone):
    """The path, with each step done the way of w.mode."""
    reader = w.mode == "reader"

    def act(what, roles, text=None, part=None):
        if reader:
            node = w.wait_node(what, role=roles, name=text, contains=part)
            w.press(node, what)
        else:
            w.wait_for(what, lambda: w.find(role=roles, name=text, contains=part))
            w.tab_to(what, role_and_name(roles, text, part))
            w.activate(what)

    def type_into(what, text, field_name=None):
        if reader:
            node = w.wait_node(what, role=FIELDS, name=field_name) if field_name else w.wait_node(what, role=FIELDS)
            w.focus_and_type(node, text, what)
        else:
            matches = role_and_name(FIELDS, field_name) if field_name else role_and_name(FIELDS)
            w.tab_to(what, matches)
            key("ctrl+a")
            subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)

    w.find_app()

    # The introduction, on a first start.
    w.wait_node("the introduction", role=BUTTONS, name=w.t("previous_fb"))
    w.check_screen("introduction")
    act("skipping the introduction", BUTTONS, w.t("previous_fb"))
    act("getting started", BUTTONS, w.t("get_started_now"))

    # The main screen; the advertisement comes up over it once.
    w.wait_node("the main screen", role=BUTTONS, name=w.t("courses"), timeout=60, top_only=False)
    w.wait_for("the advertisement", lambda: w.find(role="dialog"), 20)
    w.focus_on_top("the advertisement")
    w.check_screen("advertisement")
    if reader:
        close = w.wait_node("the advertisement's close button", role=BUTTONS, name=w.t("progress_dialog_close"))
        w.press(close, "closing the advertisement")
    else:
        w.activate("closing the advertisement", "Escape")
    w.wait_for("the advertisement to go", lambda: not w.find(role="dialog"), 10)
    w.check_screen("main-screen")

    # A course, its sections and a lesson list.
    act("opening a course", BUTTONS, part="(Mathematics)")
    w.wait_node("the course's details", role=BUTTONS, name=w.t("join_to_course"))
    w.check_screen("course")
    act("opening the course's lessons", BUTTONS, part=w.t("course_video_section"))
    w.wait_node("the sections", role=BUTTONS, contains="(Full course)")
    w.check_screen("sections")
    act("opening a section", BUTTONS, part="(Full course)")
    w.wait_node("the lesson list", role=BUTTONS, contains="(Lesson 1:")
    w.check_screen("lessons")

    # Back to the main screen and sign in by phone.
    for what in ("the lesson list", "the sections", "the course"):
        if reader:
            w.press(w.wait_node(f"the back arrow of {what}", role=BUTTONS, name=w.t("back_button")),
                    f"leaving {what}")
        else:
            w.activate(f"leaving {what}", "Escape")
    act("the account tab", BUTTONS, w.t("bottom_navigation_my_account"))
    w.check_screen("account")
    act("signing in", BUTTONS, w.t("my_account_login_button"))
    w.check_screen("sign-in-choice")
    act("signing in by phone", BUTTONS, w.t("my_account_make_account_phone"))
    w.wait_for("the phone field", lambda: w.find(role=FIELDS))
    w.check_screen("phone")
    type_into("the phone number", phone, w.t("phone_login_label_text"))
    act("sending the number", BUTTONS, w.t("phone_login_subscribe"))
    w.wait_node("the PIN step", role=BUTTONS, name=w.t("phone_login_confirm_phone"), timeout=30)
    # A wrong PIN first: the refusal is announced.
    type_into("a wrong PIN", "9999", w.t("phone_login_pin_label_text"))
    act("confirming the wrong PIN", BUTTONS, w.t("phone_login_confirm_phone"))
    w.wait_for("the refusal as an alert or a dialog", w.announcement, 20)
    w.check_screen("pin-refused")
    w.focus_on_top("the refusal")
    if w.find(role="dialog"):
        act("closing the refusal", BUTTONS, w.t("ok"))
        w.wait_for("the refusal to go", lambda: not w.find(role="dialog"), 10)
    type_into("the PIN", "1234", w.t("phone_login_pin_label_text"))
    act("confirming the PIN", BUTTONS, w.t("phone_login_confirm_phone"))
    w.wait_node("the main screen, signed in", role=BUTTONS, name=w.t("courses"), timeout=60)
    w.check_screen("signed-in")

    # A free enrolment, and the lesson plays.
    act("the courses tab", BUTTONS, w.t("courses"))
    act("opening the course again", BUTTONS, part="(Mathematics)")
    act("opening the course's lessons", BUTTONS, part=w.t("course_video_section"))
    act("opening a section", BUTTONS, part="(Full course)")
    act("choosing a lesson", BUTTONS, part="(Lesson 2:")
    w.wait_for("the subscription chooser", lambda: w.find(role="dialog"), 30)
    w.focus_on_top("the subscription chooser")
    w.check_screen("chooser")
    act("choosing the free trial", BUTTONS, part=w.t("free_subscription"))
    w.wait_node("the free trial's confirmation", role=BUTTONS, name=w.t("confirm_subscription"))
    w.focus_on_top("the free trial's confirmation")
    w.check_screen("free-enrolment")
    act("confirming the free trial", BUTTONS, w.t("confirm_subscription"))
    w.wait_node("the enrolment's result", role=BUTTONS, name=w.t("ok"), timeout=30)
    w.focus_on_top("the enrolment's result")
    w.check_screen("enrolled")
    act("closing the result", BUTTONS, w.t("ok"))

    # Back on the course, enrolled: the lesson that was locked opens beside the player.
    w.wait_node("the course, enrolled", role=BUTTONS, contains=w.t("course_video_section"), timeout=60)
    act("opening the course's lessons", BUTTONS, part=w.t("course_video_section"))
    act("opening a section", BUTTONS, part="(Full course)")
    act("opening the lesson", BUTTONS, part="(Lesson 2:")
    w.wait_node("the player's controls", role=BUTTONS, name=w.t("lesson_player_play"), timeout=60)
    w.check_screen("lesson")

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--language", required=True, choices=["ar", "en"])
    parser.add_argument("--mode", required=True, choices=["reader", "keyboard", "failure"])
    parser.add_argument("--locale-dir", required=True)
    parser.add_argument("--artefacts", default="")
    parser.add_argument("--phone", required=True)
    parser.add_argument("--only-alert", action="store_true",
                        help="the service is unreachable: the loading screen's failure is an alert")
    args = parser.parse_args()
    w = Walk(args.language, args.locale_dir, args.artefacts, args.mode)
    try:
        if args.only_alert:
            w.find_app()
            w.wait_for("the failure as an alert", lambda: w.find(role="alert", top_only=False), 60)
            w.check_screen("unreachable")
        else:
            walk(w, args.phone)
    except Failure as failure:
        log(f"FAIL ({args.language}, {args.mode}): {failure}")
        return 1
    log(f"passed ({args.language}, {args.mode})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
