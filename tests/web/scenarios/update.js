// An update: two builds deployed one after the other, their files dated long
// ago (each build's own day) and served as fresh for a year. The player who
// played the first gets the second, whole, at the next start once it is in;
// no start mixes the two.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { sleep, check, launch, openGame } = require('../lib');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png' };

// A copy of the site marked as one build in its page and its game script, as make-site.py finishes a site.
function build(site, name, date) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrun-' + name + '-'));
  for (const f of fs.readdirSync(site)) fs.copyFileSync(path.join(site, f), path.join(dir, f));
  const page = path.join(dir, 'index.html');
  fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace('<title>', '<meta name="kestrun-build" content="' + name + '">\n<title>'));
  fs.appendFileSync(path.join(dir, 'kestrun.js'), '\nwindow.kestrunBuild = "' + name + '";\n');
  execFileSync('python3', [path.join(__dirname, '..', '..', '..', 'tools', 'web', 'make-site.py'), '--service-worker', dir]);
  for (const f of fs.readdirSync(dir)) fs.utimesSync(path.join(dir, f), date, date);
  return dir;
}

// A static host with a year's cache lifetime that answers If-Modified-Since by the files' dates.
function host(deployed) {
  const server = http.createServer((req, res) => {
    let name = new URL(req.url, 'http://x').pathname.slice(1) || 'index.html';
    const file = path.join(deployed.dir, path.basename(name));
    fs.stat(file, (err, st) => {
      if (err) { res.writeHead(404); res.end(); return; }
      const since = Date.parse(req.headers['if-modified-since'] || '');
      const headers = { 'Cache-Control': 'max-age=31536000', 'Last-Modified': st.mtime.toUTCString(),
        'Content-Type': types[path.extname(file)] || 'application/octet-stream' };
      if (since >= Math.floor(st.mtimeMs / 1000) * 1000) { res.writeHead(304, headers); res.end(); return; }
      res.writeHead(200, headers);
      fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Which build the page and its game script came from, once the game draws (across a restart of the page).
async function running(page) {
  for (let t = 0; t < 300; t++) {
    try {
      const seen = await page.evaluate(() => window.Module && Module.engineFirstFrameMs > 0 &&
        document.querySelector('meta[name=kestrun-build]').content + '/' + window.kestrunBuild);
      if (seen) return seen;
    } catch (e) { /* the page is starting again */ }
    await sleep(100);
  }
  return 'not running';
}

exports.run = async ({ site }) => {
  const first = build(site, 'first', new Date('2020-01-01T00:00:00Z'));
  const second = build(site, 'second', new Date('2020-06-01T00:00:00Z'));
  const deployed = { dir: first };
  const server = await host(deployed);
  const phone = await launch();
  const { page, errors } = phone;
  try {
    await page.goto('http://127.0.0.1:' + server.address().port + '/', { waitUntil: 'load' });
    await openGame(page);
    await page.waitForFunction('navigator.serviceWorker.controller !== null', { timeout: 30000 });
    check(await running(page) === 'first/first', 'the first build plays');
    await page.waitForFunction('caches.keys().then(k => k.length === 1)', { timeout: 30000 });
    const [firstCache] = await page.evaluate('caches.keys()');

    deployed.dir = second;
    await page.reload({ waitUntil: 'load' });
    const finding = await running(page);
    check(finding === 'first/first' || finding === 'second/second', 'the start that finds the update plays one build whole (' + finding + ')');
    // In once its cache has replaced the first's.
    const installed = await page.waitForFunction(
      first => caches.keys().then(k => k.length === 1 && k[0] !== first), { timeout: 30000 }, firstCache).then(() => true, () => false);
    check(installed, 'the second build is installed');

    await page.reload({ waitUntil: 'load' });
    const next = await running(page);
    check(next === 'second/second', 'the next start plays the second build, page and game alike (' + next + ')');
    check(errors.length === 0, 'no page errors' + (errors.length ? ': ' + errors.join(' | ') : ''));
  } finally {
    await phone.close();
    server.close();
    for (const d of [first, second]) fs.rmSync(d, { recursive: true, force: true });
  }
};
