#!/usr/bin/env python3
"""A stand-in for the desktop portal's file chooser on the test session bus.

The save dialog of the program is a native GTK dialog that WebDriver cannot
press; with GTK_USE_PORTAL=1 GTK asks the portal instead, and this portal
answers every SaveFile call with the path given on the command line. Each
request is written as one JSON line to standard output.
"""
import json
import sys

from gi.repository import Gio, GLib

SAVE_TO = sys.argv[1]
CANCEL = len(sys.argv) > 2 and sys.argv[2] == "--cancel"

XML = """
<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/>
    </method>
    <method name="SaveFile">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.ProxyResolver">
    <method name="Lookup">
      <arg type="s" direction="in"/>
      <arg type="as" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""


def on_call(connection, sender, _path, iface, method, params, invocation):
    if iface == "org.freedesktop.portal.ProxyResolver":
        # GLib asks the portal for proxies once GTK_USE_PORTAL is set; the
        # program talks to nothing through one in these tests.
        invocation.return_value(GLib.Variant("(as)", (["direct://"],)))
        return
    _parent, _title, options = params.unpack()
    token = options.get("handle_token", "t")
    handle = "/org/freedesktop/portal/desktop/request/%s/%s" % (sender[1:].replace(".", "_"), token)
    invocation.return_value(GLib.Variant("(o)", (handle,)))
    print(json.dumps({"method": method, "current_name": options.get("current_name")}), flush=True)
    if CANCEL:
        body = GLib.Variant("(ua{sv})", (1, {}))
    else:
        body = GLib.Variant("(ua{sv})", (0, {"uris": GLib.Variant("as", ["file://" + SAVE_TO])}))

    def respond():
        connection.emit_signal(sender, handle, "org.freedesktop.portal.Request", "Response", body)
        return False

    GLib.timeout_add(50, respond)


def on_get_property(_connection, _sender, _path, iface, name):
    return GLib.Variant("u", 1 if iface.endswith("ProxyResolver") else 3) if name == "version" else None


def on_bus(connection, _name):
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    for interface in node.interfaces:
        connection.register_object("/org/freedesktop/portal/desktop", interface, on_call, on_get_property, None)


def on_name(_connection, _name):
    print(json.dumps({"ready": True}), flush=True)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE, on_bus, on_name, None)
GLib.MainLoop().run()
