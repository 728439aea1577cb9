# SPDX-License-Identifier: GPL-3.0-or-later
# "Unsnarv Here" and "Unsnarv to..." in the context menu of a snarv archive in
# GNOME Files, which has no declarative menus: a nautilus-python extension
# (package python3-nautilus) that starts vantrel-explorer as the KDE and Nemo
# actions do.
import subprocess

import gi

try:
    gi.require_version("Nautilus", "4.0")
except ValueError:
    gi.require_version("Nautilus", "3.0")
from gi.repository import GObject, Nautilus  # noqa: E402

PROGRAM = "vantrel-explorer"
MIME_TYPE = "application/x-snarv"
ACTIONS = (
    ("UnsnarvHere", "Unsnarv Here", "--unsnarv-here"),
    ("UnsnarvTo", "Unsnarv to...", "--unsnarv-to"),
)


class UnsnarvMenuProvider(GObject.GObject, Nautilus.MenuProvider):
    def get_file_items(self, *args):
        # Nautilus 43 and later pass the files alone, older ones the window first.
        files = args[-1]
        if len(files) != 1:
            return []
        chosen = files[0]
        if chosen.get_uri_scheme() != "file" or not chosen.is_mime_type(MIME_TYPE):
            return []
        path = chosen.get_location().get_path()
        items = []
        for name, label, option in ACTIONS:
            item = Nautilus.MenuItem(name="VantrelExplorer::" + name, label=label)
            item.connect("activate", self._start, option, path)
            items.append(item)
        return items

    def _start(self, _item, option, path):
        # The path is one argument: no shell sees it.
        subprocess.Popen([PROGRAM, option, "--", path])
