// The browser build in headless Chromium at a phone's size: the menu takes
// TILT and START by touch, the car steers by tilt and by touch, the choice
// survives a reload, and screenshots of the menu and the race are kept.
//   node tests/web/browser-test.js SITE_DIR OUT_DIR
// Chromium from KESTRUN_CHROMIUM or the PATH (chromium, chromium-browser).
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const [site, out] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: browser-test.js SITE_DIR OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });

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
function serve() {
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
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

const W = 390, H = 844;
const failures = [];
let passed = 0;
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (ok) passed++; else failures.push(what);
}
const sleep = ms => new Promise(r => setTimeout(r, ms));

async function tap(cdp, x, y) {
  const points = [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points });
  await sleep(120);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await sleep(400);
}

async function tilt(cdp, x) {
  // The device's acceleration with gravity, in m/s^2, as the motion sensors report it.
  await cdp.send('Emulation.setSensorOverrideReadings', { type: 'accelerometer', reading: { xyz: { x, y: 0, z: 9.81 } } });
}

// The player's car: the centre of its cyan stripes in the bottom fifth of the screen, in CSS pixels.
async function carX(page, shot) {
  const png = decodePng(await page.screenshot({ path: shot }));
  const s = png.width / W;
  let sum = 0, n = 0;
  for (let y = Math.floor(png.height * 0.8); y < png.height * 0.97; y++) {
    for (let x = 0; x < png.width; x++) {
      const i = (y * png.width + x) * 4, r = png.px[i], g = png.px[i + 1], b = png.px[i + 2];
      if (r < 110 && g > 150 && b > 170) { sum += x; n++; }
    }
  }
  return n > 20 ? sum / n / s : NaN;
}

// The TILT button's face, read from the menu: bright teal while chosen.
async function tiltChosen(page, shot) {
  const png = decodePng(await page.screenshot({ path: shot }));
  const s = png.width / W, x = Math.round(0.55 * W * s), y = Math.round(0.566 * H * s);
  const i = (y * png.width + x) * 4;
  return png.px[i] < 160 && png.px[i + 1] > 180 && png.px[i + 2] > 140;
}

async function openGame(page) {
  const started = Date.now();
  await page.waitForFunction('window.Module && Module.engineFirstFrameMs > 0', { timeout: 60000 });
  const firstFrame = await page.evaluate('Module.engineFirstFrameMs');
  // The status line as it stood when the first frame was drawn (statusLog: see below).
  const statusShown = await page.evaluate(
    'statusLog.filter(function (e) { return e[0] <= Module.engineFirstFrameMs; }).map(function (e) { return e[1]; }).pop() || ""');
  await sleep(1500); // the menu's splash
  return { firstFrame, statusShown, waited: Date.now() - started };
}

(async () => {
  const server = await serve();
  const url = 'http://127.0.0.1:' + server.address().port + '/';
  const userData = fs.mkdtempSync(path.join(require('os').tmpdir(), 'kestrun-chromium-'));
  const args = ['--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', '--user-data-dir=' + userData, '--window-size=' + W + ',' + H];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args });
  const errors = [];
  try {
    const page = await browser.newPage();
    // Every change of the page's status line, with its time: what a player saw when.
    await page.evaluateOnNewDocument(function () {
      window.statusLog = [];
      new MutationObserver(function () {
        var s = document.getElementById('status');
        if (s) window.statusLog.push([performance.now(), s.style.display === 'none' ? '' : s.textContent]);
      }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
    });
    page.on('pageerror', e => errors.push(String(e)));
    // Chromium's note on touch events it would not let the page cancel is no fault of the page.
    page.on('console', m => {
      if (m.type() === 'error' && !/Ignored attempt to cancel/.test(m.text())) errors.push(m.text());
    });
    await page.setViewport({ width: W, height: H, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const cdp = await page.target().createCDPSession();
    // Sensors are set up before the page loads, or it hears no device motion.
    for (const type of ['accelerometer', 'linear-acceleration', 'gyroscope'])
      await cdp.send('Emulation.setSensorOverrideEnabled', { enabled: true, type, metadata: { available: true } });
    await cdp.send('Emulation.setSensorOverrideReadings', { type: 'linear-acceleration', reading: { xyz: { x: 0, y: 0, z: 0 } } });
    await cdp.send('Emulation.setSensorOverrideReadings', { type: 'gyroscope', reading: { xyz: { x: 0, y: 0, z: 0 } } });
    await tilt(cdp, 0);

    await page.goto(url, { waitUntil: 'load' });
    const first = await openGame(page);
    console.log('first frame ' + first.firstFrame.toFixed(0) + ' ms after navigation started');
    check(!first.statusShown, 'no status text over the first frame' + (first.statusShown ? ' (' + first.statusShown + ')' : ''));
    check(!(await tiltChosen(page, path.join(out, 'menu.png'))), 'the menu starts with TOUCH chosen');

    await tap(cdp, 0.666 * W, 0.566 * H); // TILT
    check(await tiltChosen(page, path.join(out, 'menu-tilt.png')), 'a touch on TILT chooses it');

    await tap(cdp, 0.5 * W, 0.666 * H); // START
    await sleep(13000); // the wipe, the scene, the start sequence with its countdown
    const still = await carX(page, path.join(out, 'race.png'));
    check(!isNaN(still), 'the race shows the player\'s car');
    await tilt(cdp, 2); // the device's right side down
    await sleep(350);
    await tilt(cdp, 0);
    const tilted = await carX(page, path.join(out, 'race-tilt.png'));
    check(tilted > still + 8, 'tilting to the right steers right (' + still.toFixed(0) + ' -> ' + tilted.toFixed(0) + ')');

    // Touch steering is the menu's other choice: it is tested after the reload.
    await page.reload({ waitUntil: 'load' });
    await openGame(page);
    check(await tiltChosen(page, path.join(out, 'menu-reloaded.png')), 'after a reload TILT is still chosen');
    await tap(cdp, 0.333 * W, 0.566 * H); // TOUCH
    await tap(cdp, 0.5 * W, 0.666 * H);  // START
    await sleep(13000);
    const start = await carX(page, path.join(out, 'race-touch.png'));
    const hold = [{ x: 0.15 * W, y: 0.5 * H, id: 2, radiusX: 4, radiusY: 4, force: 1 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: hold });
    await sleep(700);
    const held = await carX(page, path.join(out, 'race-touch-left.png'));
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    check(held < start - 8, 'holding the left half steers left (' + start.toFixed(0) + ' -> ' + held.toFixed(0) + ')');
    check(errors.length === 0, 'no page errors' + (errors.length ? ': ' + errors.join(' | ') : ''));
    fs.writeFileSync(path.join(out, 'first-frame-ms.txt'), first.firstFrame.toFixed(0) + '\n');
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(userData, { recursive: true, force: true });
  }
  console.log('browser: ' + passed + ' passed, ' + failures.length + ' failed');
  process.exit(failures.length ? 1 : 0);
})().catch(e => {
  console.error(e);
  process.exit(1);
});
