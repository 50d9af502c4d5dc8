# Owns org.freedesktop.Notifications on the session bus and records each call as one line of
# the log given as its argument: "ready" once it owns the name, "notify ID|APP|ICON|SUMMARY|BODY|
# ACTIONS|REPLACES" (ICON the app icon or the image-path hint, REPLACES the id it replaces or 0)
# and "close ID". Like the servers that render links and images, it announces that it reads
# markup and hyperlinks in bodies. A file LOG.click holding an id makes it report a click on that
# notification (ActionInvoked with "default"), as a user's would.
import os
import sys

from gi.repository import Gio, GLib

log_path = sys.argv[1]
click_path = log_path + ".click"

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>
"""

state = {"next": 1, "connection": None}


def note(line):
    with open(log_path, "a") as out:
        out.write(line + "\n")


def call(connection, sender, path, interface, method, parameters, invocation):
    if method == "Notify":
        app, replaces, icon, summary, body, actions, hints, timeout = parameters.unpack()
        number = replaces or state["next"]
        if not replaces:
            state["next"] += 1
        image = hints.get("image-path", "")
        note("notify %d|%s|%s|%s|%s|%s|%d" % (number, app, icon or image, summary, body,
                                              ",".join(actions), replaces))
        invocation.return_value(GLib.Variant("(u)", (number,)))
    elif method == "CloseNotification":
        note("close %d" % parameters.unpack()[0])
        invocation.return_value(None)
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["actions", "body", "body-markup", "body-hyperlinks"],)))
    else:
        invocation.return_value(GLib.Variant("(ssss)", ("fake", "tests", "1", "1.2")))


def acquired(connection, name):
    state["connection"] = connection
    note("ready")


def bus_acquired(connection, name):
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    connection.register_object("/org/freedesktop/Notifications", info, call, None, None)


def poll():
    if os.path.exists(click_path) and state["connection"]:
        with open(click_path) as source:
            number = int(source.read().strip())
        os.remove(click_path)
        state["connection"].emit_signal(None, "/org/freedesktop/Notifications",
                                        "org.freedesktop.Notifications", "ActionInvoked",
                                        GLib.Variant("(us)", (number, "default")))
    return True


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications",
                 Gio.BusNameOwnerFlags.NONE, bus_acquired, acquired, None)
GLib.timeout_add(50, poll)
GLib.MainLoop().run()
