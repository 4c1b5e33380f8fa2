#!/usr/bin/env python3
"""make-site.py ROOT BUILD SITE: the static site from the browser build."""
import hashlib
import json
import os
import shutil
import struct
import sys

root, build, site = sys.argv[1:4]
web = os.path.join(root, "tools", "web")
if os.path.isdir(site):
    shutil.rmtree(site)
os.makedirs(site)

for name in ("kestrun.js", "kestrun.wasm", "kestrun.data"):
    shutil.copy2(os.path.join(build, "app", name), site)
for name in ("index.html", "shell.js"):
    shutil.copy2(os.path.join(web, name), site)
icon = os.path.join(root, "data", "sprites", "app_icon.png")
shutil.copy2(icon, os.path.join(site, "icon.png"))
with open(icon, "rb") as f:
    width, height = struct.unpack(">II", f.read(24)[16:24])

manifest = {
    "name": "Kestrun",
    "short_name": "Kestrun",
    "description": "An arcade racing game for portrait phones: steer by touch or by tilting.",
    "start_url": ".",
    "scope": ".",
    "display": "fullscreen",
    "orientation": "portrait",
    "background_color": "#000000",
    "theme_color": "#000000",
    "icons": [{"src": "icon.png", "sizes": "%dx%d" % (width, height), "type": "image/png", "purpose": "any"}],
}
with open(os.path.join(site, "manifest.webmanifest"), "w") as f:
    json.dump(manifest, f, indent=2)
    f.write("\n")

files = sorted(os.listdir(site))
digest = hashlib.sha256()
for name in files:
    with open(os.path.join(site, name), "rb") as f:
        digest.update(name.encode() + b"\0" + f.read())
with open(os.path.join(web, "sw.js")) as f:
    sw = f.read()
sw = sw.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(["./"] + files))
with open(os.path.join(site, "sw.js"), "w") as f:
    f.write(sw)
