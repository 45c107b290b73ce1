#!/usr/bin/python3
"""A proxy auto-configuration service that takes every call and never answers.

Run on a session bus (DBUS_SESSION_BUS_ADDRESS), it owns GLib's PAC runner name,
org.gtk.GLib.PACRunner, before the desktop would start its own; every method call it receives is
swallowed unanswered, as by a service stuck fetching a proxy script. It prints "ready" once the
name is its own, then one line per call: the call's text arguments (for Lookup, the script's
address and the address looked up) joined by a space; it runs until it is ended.
"""

import sys

from gi.repository import Gio, GLib

NAME = "org.gtk.GLib.PACRunner"


def swallow_method_calls(_connection, message, incoming):
    if incoming and message.get_message_type() == Gio.DBusMessageType.METHOD_CALL:
        body = message.get_body()
        arguments = body.unpack() if body is not None else ()
        print(" ".join(str(value) for value in arguments if isinstance(value, str)), flush=True)
        return None  # taken, and never answered
    return message


def main():
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    connection.add_filter(swallow_method_calls)
    reply = connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "RequestName", GLib.Variant("(su)", (NAME, 4)),  # DO_NOT_QUEUE
                                 GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 10000, None)
    if reply.unpack()[0] != 1:  # PRIMARY_OWNER
        print(f"could not own {NAME}", file=sys.stderr)
        return 1
    print("ready", flush=True)
    GLib.MainLoop().run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
