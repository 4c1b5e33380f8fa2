// Text in scripts the game's font does not hold (a name from a server) is
// drawn in the browser's own fonts, with real glyphs: two menu titles are
// replaced in the served data by Greek, Cyrillic and Chinese words of the same
// byte length. Missing glyphs would all be the same box, so two names of
// different letters drawing differently shows that glyphs were drawn.
'use strict';
const fs = require('fs');
const path = require('path');
const { serve, decodePng, sleep, check, launch, openGame } = require('../lib');

const W = 390, H = 844;

// The data package with each label text swapped for one of the same UTF-8 length.
function patched(data, swaps) {
  let out = Buffer.from(data);
  for (const [from, to] of swaps) {
    const a = Buffer.from('"text": "' + from + '"'), b = Buffer.from('"text": "' + to + '"');
    if (a.length !== b.length) throw new Error(to + ' is not as long as ' + from);
    const at = out.indexOf(a);
    if (at < 0 || out.indexOf(a, at + 1) >= 0) throw new Error('"' + from + '" is not one label of the data');
    b.copy(out, at);
  }
  return out;
}

async function menuWith(site, data, shot) {
  const server = await serve(site, {
    '/kestrun.data': (req, res) => {
      res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Cache-Control': 'no-store' });
      res.end(data);
    },
  });
  const phone = await launch({ width: W, height: H, scale: 2 });
  try {
    await phone.page.goto('http://127.0.0.1:' + server.address().port + '/', { waitUntil: 'load' });
    await openGame(phone.page);
    await sleep(500);
    return { png: decodePng(await phone.page.screenshot({ path: shot })), errors: phone.errors };
  } finally {
    await phone.close();
    server.close();
  }
}

// Pixels of two screenshots that differ.
function diff(a, b) {
  let n = 0;
  for (let i = 0; i < a.px.length; i += 4)
    if (Math.abs(a.px[i] - b.px[i]) + Math.abs(a.px[i + 1] - b.px[i + 1]) + Math.abs(a.px[i + 2] - b.px[i + 2]) > 60) n++;
  return n;
}

// The titles' light ink (#c9d6ff on the panels' dark blue) where p differs from base.
function ink(p, base) {
  let n = 0;
  for (let i = 0; i < p.px.length; i += 4) {
    const changed = Math.abs(p.px[i] - base.px[i]) + Math.abs(p.px[i + 1] - base.px[i + 1]) + Math.abs(p.px[i + 2] - base.px[i + 2]) > 60;
    if (changed && p.px[i] > 150 && p.px[i + 1] > 170 && p.px[i + 2] > 200) n++;
  }
  return n;
}

exports.run = async ({ site, out }) => {
  const data = fs.readFileSync(path.join(site, 'kestrun.data'));
  // Greek and Cyrillic for DIFFICULTY (10 bytes), Chinese and Cyrillic for STEERING (8 bytes).
  const names = patched(data, [['DIFFICULTY', 'Ωμέγα'], ['STEERING', '中文Ж']]);
  const repeated = patched(data, [['DIFFICULTY', 'ΩΩΩΩΩ'], ['STEERING', '中中Ж']]);
  const plain = await menuWith(site, data, path.join(out, 'foreign-names-plain.png'));
  const shown = await menuWith(site, names, path.join(out, 'foreign-names.png'));
  const other = await menuWith(site, repeated, path.join(out, 'foreign-names-repeated.png'));

  const titles = diff(plain.png, shown.png);
  check(titles > 200, 'the names replace the menu titles (' + titles + ' pixels changed)');
  const drawn = ink(shown.png, plain.png);
  check(drawn > 300, 'the names are drawn in the titles\' light ink (' + drawn + ' pixels)');
  const letters = diff(shown.png, other.png);
  check(letters > 150, 'different letters draw differently: glyphs, not missing-glyph boxes (' + letters + ' pixels)');
  const errors = shown.errors.concat(other.errors);
  check(errors.length === 0, 'no page errors' + (errors.length ? ': ' + errors.join(' | ') : ''));
};
