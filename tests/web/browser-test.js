// The browser build in headless Chromium: every scenario in tests/web/scenarios
// in turn, each with the site served on 127.0.0.1 and a browser of its own.
//   node tests/web/browser-test.js SITE_DIR OUT_DIR [SCENARIO...]
// Chromium from KESTRUN_CHROMIUM or the PATH (chromium, chromium-browser).
'use strict';
const fs = require('fs');
const path = require('path');
const lib = require('./lib');

const [site, out, ...only] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: browser-test.js SITE_DIR OUT_DIR [SCENARIO...]');
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });

(async () => {
  const dir = path.join(__dirname, 'scenarios');
  const names = fs.readdirSync(dir).filter(f => f.endsWith('.js')).map(f => f.slice(0, -3)).sort()
    .filter(n => only.length === 0 || only.includes(n));
  for (const name of names) {
    console.log('== ' + name);
    const server = await lib.serve(site);
    try {
      await require(path.join(dir, name)).run({ site, out, url: 'http://127.0.0.1:' + server.address().port + '/' });
    } catch (e) {
      lib.check(false, name + ': ' + (e && e.stack || e));
    } finally {
      server.close();
    }
  }
  console.log('browser: ' + lib.tally.passed + ' passed, ' + lib.tally.failures.length + ' failed');
  process.exit(lib.tally.failures.length ? 1 : 0);
})().catch(e => {
  console.error(e);
  process.exit(1);
});
