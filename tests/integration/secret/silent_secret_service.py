# Owns org.freedesktop.secrets on the session bus and never answers a call, as a hung
# provider would. Runs until it is ended.
import dbus
import dbus.lowlevel
import dbus.mainloop.glib
from gi.repository import GLib

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
bus.request_name("org.freedesktop.secrets", dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
# Every message that comes in afterwards is taken and left without a reply.
bus.add_message_filter(lambda connection, message: dbus.lowlevel.HANDLER_RESULT_HANDLED)
GLib.MainLoop().run()
