#!/usr/bin/env python3
"""make-site.py ROOT BUILD SITE: the static site from the browser build.
make-site.py --service-worker SITE: SITE's service worker written anew for the files there."""
import hashlib
import json
import os
import shutil
import struct
import sys

web = os.path.dirname(os.path.abspath(__file__))


# The worker's version is the fingerprint of every file; it installs a file
# only when its bytes have the digest listed here, so a new version is cached
# whole or not at all, whatever caches sit between it and the server.
def write_service_worker(site):
    files = sorted(n for n in os.listdir(site) if n != "sw.js")
    digests = {}
    version = hashlib.sha256()
    for name in files:
        with open(os.path.join(site, name), "rb") as f:
            body = f.read()
        digests[name] = hashlib.sha256(body).hexdigest()
        version.update(name.encode() + b"\0" + body)
    digests["./"] = digests["index.html"]
    with open(os.path.join(web, "sw.js")) as f:
        sw = f.read()
    sw = sw.replace("@VERSION@", version.hexdigest()[:16]).replace("@FILES@", json.dumps(digests, indent=1))
    with open(os.path.join(site, "sw.js"), "w") as f:
        f.write(sw)


if sys.argv[1:2] == ["--service-worker"]:
    write_service_worker(sys.argv[2])
    sys.exit(0)

root, build, site = sys.argv[1:4]
if os.path.isdir(site):
    shutil.rmtree(site)
os.makedirs(site)

for name in ("kestrun.js", "kestrun.wasm", "kestrun.data"):
    shutil.copy2(os.path.join(build, "app", name), site)
for name in ("index.html", "shell.js"):
    shutil.copy2(os.path.join(web, name), site)
# Drawn by tools/spritegen: any launcher's 192 and 512, and one that the
# launcher cuts to its own shape.
icons = []
for name, purpose in (("icon-192.png", "any"), ("icon-512.png", "any"), ("icon-maskable-512.png", "maskable")):
    shutil.copy2(os.path.join(web, "icons", name), site)
    with open(os.path.join(site, name), "rb") as f:
        width, height = struct.unpack(">II", f.read(24)[16:24])
    icons.append({"src": name, "sizes": "%dx%d" % (width, height), "type": "image/png", "purpose": purpose})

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
    "icons": icons,
}
with open(os.path.join(site, "manifest.webmanifest"), "w") as f:
    json.dump(manifest, f, indent=2)
    f.write("\n")

write_service_worker(site)
