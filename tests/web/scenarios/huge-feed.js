// A more-games feed of 1 GB, same-origin with its length announced and
// cross-origin without one: the page stops reading at the feed's 1 MB cap,
// says the feed was too large, and neither holds a frame nor fills memory.
'use strict';
const { serve, sleep, check, launch, openGame, useFeed, rendererMB } = require('../lib');

const GB = 1 << 30;

// Streams GB of spaces; `sent` keeps what went out before the page hung up. A silent body
// never comes: only its length is announced.
function hugeBody(sent, name, headers, silent = false) {
  return (req, res) => {
    res.writeHead(200, Object.assign({ 'Content-Type': 'application/json', 'Cache-Control': 'no-store' }, headers));
    const chunk = Buffer.alloc(64 * 1024, 0x20);
    let left = silent ? 0 : GB;
    sent[name] = 0;
    if (silent) { res.flushHeaders(); return; }
    const pump = () => {
      while (left > 0) {
        left -= chunk.length;
        sent[name] += chunk.length;
        if (!res.write(chunk)) { res.once('drain', pump); return; }
      }
      res.end();
    };
    res.on('close', () => { left = 0; });
    pump();
  };
}

// The longest wait between two engine frames, seen from the page's animation frames.
function watchFrames() {
  const g = window.kestrunGaps = { max: 0, last: 0, frames: 0 };
  const tick = () => {
    const now = performance.now(), f = window.Module && Module.engineFrames;
    if (f > 0 && f !== g.frames) {
      if (g.frames > 0) g.max = Math.max(g.max, now - g.last);
      g.frames = f;
      g.last = now;
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

exports.run = async ({ site }) => {
  const sent = {};
  const home = await serve(site, {
    '/feed-1g': hugeBody(sent, 'same-origin', { 'Content-Length': String(GB) }),
    '/feed-announced': hugeBody(sent, 'announced only', { 'Content-Length': String(GB) }, true),
  });
  const other = await serve(site, { '/feed-1g': hugeBody(sent, 'cross-origin', { 'Access-Control-Allow-Origin': '*' }) });
  const phone = await launch();
  const { page, browser } = phone;
  try {
    await page.goto('http://127.0.0.1:' + home.address().port + '/', { waitUntil: 'load' });
    await openGame(page);
    await page.evaluateOnNewDocument(watchFrames);
    const base = rendererMB(browser);
    const cases = [
      ['same-origin', 'http://127.0.0.1:' + home.address().port + '/feed-1g'],
      ['cross-origin', 'http://localhost:' + other.address().port + '/feed-1g'],
      // Stopped by its headers: waiting for the body would end only at the timeout.
      ['announced only', 'http://127.0.0.1:' + home.address().port + '/feed-announced'],
    ];
    for (const [name, feed] of cases) {
      let peak = 0;
      const sampler = setInterval(() => { peak = Math.max(peak, rendererMB(browser)); }, 100);
      const lines = await useFeed(page, feed);
      for (let t = 0; t < 100 && lines.length === 0; t++) await sleep(100);
      await sleep(1000); // frames after the answer
      clearInterval(sampler);
      const seen = await page.evaluate('({ gap: kestrunGaps.max, wasm: HEAPU8.length / 1048576 })');
      console.log(name + ': longest frame gap ' + seen.gap.toFixed(0) + ' ms, page processes ' + base.toFixed(0) +
        ' -> ' + peak.toFixed(0) + ' MB at most, wasm memory ' + seen.wasm.toFixed(0) + ' MB, ' +
        (sent[name] / 1048576).toFixed(0) + ' MB sent; ' + (lines[0] || 'no feed message'));
      check(/too large/.test(lines[0] || ''), name + ': the feed is named too large (' + (lines[0] || 'nothing') + ')');
      check(sent[name] < 64 * 1048576, name + ': the reading stops near the cap (' + (sent[name] / 1048576).toFixed(0) + ' MB sent)');
      check(seen.gap < 250, name + ': no frame held (longest gap ' + seen.gap.toFixed(0) + ' ms)');
      check(peak - base < 200, name + ': memory stays near where it was (' + base.toFixed(0) + ' -> ' + peak.toFixed(0) + ' MB)');
    }
  } finally {
    await phone.close();
    home.close();
    other.close();
  }
};
