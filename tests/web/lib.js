// What the browser scenarios share: the site served on 127.0.0.1, Chromium
// started as a phone, touches and tilts sent through the DevTools protocol,
// screenshots read back, and one tally of checks.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

function findChromium() {
  if (process.env.KESTRUN_CHROMIUM) return process.env.KESTRUN_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', 'command -v ' + name]).toString().trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no chromium on the PATH; set KESTRUN_CHROMIUM');
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// Serves SITE_DIR; `routes` maps a path to a handler (req, res) of a scenario's own.
function serve(site, routes = {}) {
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (routes[name]) { routes[name](req, res); return; }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(site, path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(body);
    });
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// RGBA rows of a PNG (8-bit RGB or RGBA, not interlaced): Chromium's screenshots.
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[data[9]];
      if (data[8] !== 8 || !channels || data[12] !== 0) throw new Error('unexpected PNG format');
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, px = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (f === 1) p = a; else if (f === 2) p = b; else if (f === 3) p = (a + b) >> 1;
      else if (f === 4) { const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 3; k++) px[(y * width + x) * 4 + k] = line[x * channels + k];
      px[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { width, height, px };
}

const sleep = ms => new Promise(r => setTimeout(r, ms));

const tally = { passed: 0, failures: [] };
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (ok) tally.passed++; else tally.failures.push(what);
}

// A phone's browser: a fresh profile, touch, the motion sensors available and at rest.
// Returns { browser, page, cdp, errors, userData, close() }; pass `userData` to reopen the same profile.
async function launch({ width = 390, height = 844, scale = 3, userData } = {}) {
  const profile = userData || fs.mkdtempSync(path.join(os.tmpdir(), 'kestrun-chromium-'));
  const args = ['--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', '--user-data-dir=' + profile, '--window-size=' + width + ',' + height];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args });
  const errors = [];
  const page = await browser.newPage();
  page.on('pageerror', e => errors.push(String(e)));
  // Chromium's note on touch events it would not let the page cancel is no fault of the page.
  page.on('console', m => {
    if (m.type() === 'error' && !/Ignored attempt to cancel/.test(m.text())) errors.push(m.text());
  });
  await page.setViewport({ width, height, deviceScaleFactor: scale, isMobile: true, hasTouch: true });
  const cdp = await page.target().createCDPSession();
  // Sensors are set up before the page loads, or it hears no device motion.
  for (const type of ['accelerometer', 'linear-acceleration', 'gyroscope'])
    await cdp.send('Emulation.setSensorOverrideEnabled', { enabled: true, type, metadata: { available: true } });
  await cdp.send('Emulation.setSensorOverrideReadings', { type: 'linear-acceleration', reading: { xyz: { x: 0, y: 0, z: 0 } } });
  await cdp.send('Emulation.setSensorOverrideReadings', { type: 'gyroscope', reading: { xyz: { x: 0, y: 0, z: 0 } } });
  await tilt(cdp, 0);
  return {
    browser, page, cdp, errors, userData: profile, width, height,
    async close(keepProfile = false) {
      await browser.close();
      if (!keepProfile && !userData) fs.rmSync(profile, { recursive: true, force: true });
    }
  };
}

async function tap(cdp, x, y) {
  const points = [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points });
  await sleep(120);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await sleep(400);
}

// The device's acceleration with gravity, in m/s^2, as the motion sensors report it.
async function tilt(cdp, x, y = 0, z = 9.81) {
  await cdp.send('Emulation.setSensorOverrideReadings', { type: 'accelerometer', reading: { xyz: { x, y, z } } });
}

// Waits for the game's first frame and the menu's splash; the first frame's time since navigation began.
async function openGame(page) {
  const started = Date.now();
  await page.waitForFunction('window.Module && Module.engineFirstFrameMs > 0', { timeout: 60000 });
  const firstFrame = await page.evaluate('Module.engineFirstFrameMs');
  await sleep(1500);
  return { firstFrame, waited: Date.now() - started };
}

// Points the game at a more-games feed as a player's settings.json in the data folder does, and
// restarts it; the feed is asked for as the game starts. Returns the log lines that name the feed.
async function useFeed(page, feedUrl) {
  await page.evaluate(u => new Promise((resolve, reject) => {
    FS.writeFile('/libsdl/kestrun/kestrun/settings.json', JSON.stringify({ urlServer: u }));
    FS.syncfs(false, e => e ? reject(e) : resolve());
  }), feedUrl);
  const lines = [];
  page.on('console', m => { if (/more games feed/.test(m.text())) lines.push(m.text()); });
  await page.reload({ waitUntil: 'load' });
  await openGame(page);
  return lines;
}

// Resident memory of the browser's page processes, in MB.
function rendererMB(browser) {
  const root = browser.process().pid, parent = {}, renderers = [];
  for (const pid of fs.readdirSync('/proc').filter(d => /^\d+$/.test(d))) {
    try {
      parent[pid] = fs.readFileSync('/proc/' + pid + '/stat', 'utf8').replace(/^.*\) /, '').split(' ')[1];
      if (fs.readFileSync('/proc/' + pid + '/cmdline', 'utf8').includes('--type=renderer')) renderers.push(pid);
    } catch (e) { /* gone */ }
  }
  const under = pid => { for (let p = pid; p && p !== '1'; p = parent[p]) if (p === String(root)) return true; return false; };
  let kb = 0;
  for (const pid of renderers.filter(under)) {
    try { kb += Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync('/proc/' + pid + '/status', 'utf8'))[1]); } catch (e) { /* gone */ }
  }
  return kb / 1024;
}

module.exports = { findChromium, serve, decodePng, sleep, check, tally, launch, tap, tilt, openGame, useFeed, rendererMB };
