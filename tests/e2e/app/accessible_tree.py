#!/usr/bin/python3
"""Reads the shell's accessibility tree as a screen reader does, over the session's AT-SPI bus.

  accessible_tree.py focus        the focused object of the shell's open dialog: "role<TAB>name"
  accessible_tree.py window-focus the same in the main window
  accessible_tree.py text WORDS   whether WORDS appear in the main window's tree ("found")
  accessible_tree.py web-view     the web view's node in the main window: "role<TAB>children"
  accessible_tree.py menus        the menu bar's menus: "name<TAB>key binding", one a line
  accessible_tree.py open-menu    the menu bar's menu that is open: its name
  accessible_tree.py items        each menu's items: "menu<TAB>item<TAB>key binding", one a line
                                  (on GTK 4, the open menu's)
  accessible_tree.py buttons      the names of the open dialog's buttons, one a line
  accessible_tree.py press NAME   presses the open dialog's button named NAME by its action, as a
                                  screen reader does ("pressed")

The first line of output is the application's name. Waits up to 20 s for what it looks for;
exit status 1 when it never came."""

import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

NAME = "Quendrix"


def application():
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        child = desktop.get_child_at_index(index)
        if child is not None and child.get_name() == NAME:
            return child
    return None


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    try:
        count = node.get_child_count()
    except Exception:
        return
    for index in range(count):
        try:
            child = node.get_child_at_index(index)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def windows(app, roles):
    for index in range(app.get_child_count()):
        window = app.get_child_at_index(index)
        if window is not None and window.get_role() in roles:
            yield window


# What can take the focus in the shell's dialogs. Only these are asked for their state: the
# toolkit answers for some others (its layout boxes) with an error on its own standard error.
CONTROLS = (Atspi.Role.PUSH_BUTTON, Atspi.Role.TEXT, Atspi.Role.ENTRY, Atspi.Role.SCROLL_PANE,
            Atspi.Role.CHECK_BOX, Atspi.Role.LABEL)


DIALOGS = (Atspi.Role.DIALOG, Atspi.Role.ALERT)


def focused(app, roles=DIALOGS):
    for window in windows(app, roles):
        for node in walk(window):
            if node.get_role() not in CONTROLS:
                continue
            if node.get_state_set().contains(Atspi.StateType.FOCUSED):
                return "%s\t%s" % (node.get_role_name(), node.get_name())
    return None


def gtk4(app):
    return app.get_toolkit_version().startswith("4.")


# GTK 3 marks the menu item that has the keyboard as selected (not focused) and tells the
# screen reader so; only an item of an open menu is showing. GTK 4 gives the item the focus,
# and only an open menu's items are in the tree.
def has_the_keyboard(app, states):
    if gtk4(app):
        return states.contains(Atspi.StateType.FOCUSED)
    return states.contains(Atspi.StateType.SELECTED) and states.contains(Atspi.StateType.SHOWING)


def focused_menu_item(app):
    for window in windows(app, (Atspi.Role.FRAME,)):
        for node in walk(window):
            if node.get_role() != Atspi.Role.MENU_ITEM or node.get_parent().get_role() == \
                    Atspi.Role.MENU_BAR:
                continue
            if has_the_keyboard(app, node.get_state_set()):
                return "%s\t%s" % (node.get_role_name(), node.get_name())
    return None


def text_of(node):
    parts = [node.get_name() or ""]
    try:
        text = node.get_text_iface()
        if text is not None:
            parts.append(Atspi.Text.get_text(text, 0, Atspi.Text.get_character_count(text)))
    except Exception:
        pass
    return " ".join(parts)


def contains(app, words):
    for window in windows(app, (Atspi.Role.FRAME,)):
        for node in walk(window):
            if words in text_of(node):
                return "found"
    return None


# The toolkit's node for the web view, and how many children the page gave it.
def web_view(app):
    for window in windows(app, (Atspi.Role.FRAME,)):
        for node in walk(window):
            if node.get_name() == "WebKitWebView" or node.get_role() == Atspi.Role.DOCUMENT_WEB:
                return "%s\t%d" % (node.get_role_name(), node.get_child_count())
    return None


def menu_nodes(app):
    for window in windows(app, (Atspi.Role.FRAME,)):
        for node in walk(window):
            if node.get_role() == Atspi.Role.MENU_BAR:
                for index in range(node.get_child_count()):
                    yield node.get_child_at_index(index)
                return


# GTK 4 gives the menu bar's menus an action interface with no action in it.
def key_binding(node):
    action = node.get_action_iface()
    if not action or Atspi.Action.get_n_actions(action) == 0:
        return ""
    return Atspi.Action.get_key_binding(action, 0)


def menus(app):
    lines = ["%s\t%s" % (menu.get_name(), key_binding(menu)) for menu in menu_nodes(app)]
    return "\n".join(lines) if lines else None


def open_menu(app):
    for menu in menu_nodes(app):
        if menu.get_state_set().contains(Atspi.StateType.EXPANDED):
            return menu.get_name()
    return None


# Separators are no items: they have no name and take no key. GTK 4 has the items of the open
# menu alone, deep in its popover.
def items(app):
    lines = []
    for menu in menu_nodes(app):
        if gtk4(app):
            found = [node for node in walk(menu) if node is not menu and
                     node.get_role() == Atspi.Role.MENU_ITEM]
        else:
            found = [menu.get_child_at_index(index) for index in range(menu.get_child_count())]
        for item in found:
            if item is None or item.get_role() == Atspi.Role.SEPARATOR:
                continue
            lines.append("%s\t%s\t%s" % (menu.get_name(), item.get_name(), key_binding(item)))
    return "\n".join(lines) if lines else None


def dialog_buttons(app):
    for window in windows(app, DIALOGS):
        found = [node for node in walk(window) if node.get_role() == Atspi.Role.PUSH_BUTTON]
        if found:
            return found
    return []


def buttons(app):
    names = [button.get_name() for button in dialog_buttons(app)]
    return "\n".join(names) if names else None


def press(app, name):
    for button in dialog_buttons(app):
        if button.get_name() == name:
            Atspi.Action.do_action(button.get_action_iface(), 0)
            return "pressed"
    return None


def main():
    command = sys.argv[1]
    deadline = time.monotonic() + 20
    app = None
    while time.monotonic() < deadline:
        app = app or application()
        if app is not None:
            if command == "focus":
                answer = focused(app)
            elif command == "window-focus":
                answer = focused(app, (Atspi.Role.FRAME,))
            elif command == "menu-focus":
                answer = focused_menu_item(app)
            elif command == "web-view":
                answer = web_view(app)
            elif command == "open-menu":
                answer = open_menu(app)
            elif command == "menus":
                answer = menus(app)
            elif command == "items":
                answer = items(app)
            elif command == "buttons":
                answer = buttons(app)
            elif command == "press":
                answer = press(app, sys.argv[2])
            else:
                answer = contains(app, sys.argv[2])
            if answer is not None:
                print(app.get_name())
                print(answer)
                return 0
        time.sleep(0.2)
    if app is not None:
        print(app.get_name())
    else:
        desktop = Atspi.get_desktop(0)
        names = [desktop.get_child_at_index(i).get_name() for i in range(desktop.get_child_count())]
        print("no application named %s among %s" % (NAME, names))
    return 1


if __name__ == "__main__":
    sys.exit(main())
