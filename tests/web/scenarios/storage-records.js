// Damaged and stray records in the game's store: a progress record with a bad
// timestamp or a mode that is not a file still reaches the game, which loads
// it or keeps its bytes aside; a record outside the data folder is ignored
// with one line, and the visit starts.
'use strict';
const path = require('path');
const { check, launch, tap, openGame } = require('../lib');
const { DATA, records, putRecords, progress, setShown, tiltChosen, consoleLines } = require('../storage');

const W = 390, H = 844;
const FILE = 0o100644, DIRECTORY = 0o40755, LINK = 0o120777;
const garbage = Array.from(Buffer.from('not a progress file at all'));

exports.run = async ({ url, out }) => {
  // A real progress file with TILT chosen, from a first visit.
  let tilt;
  {
    const phone = await launch({ width: W, height: H, scale: 2 });
    try {
      await phone.page.goto(url, { waitUntil: 'load' });
      await openGame(phone.page);
      await tap(phone.cdp, 0.666 * W, 0.566 * H); // TILT
      await setShown(phone, false);
      tilt = (await records(phone.page)).find(r => r.key === DATA).bytes;
      check(progress(tilt).controlType === 1, 'a first visit stores TILT');
    } finally {
      await phone.close();
    }
  }

  const cases = [
    { name: 'a timestamp that is no date', put: [{ key: DATA, mode: FILE, timestamp: 'yesterday', bytes: tilt }],
      tilt: true, said: /data\.dat has an invalid timestamp/ },
    { name: 'an invalid date', put: [{ key: DATA, mode: FILE, timestamp: NaN, bytes: tilt }],
      tilt: true, said: /data\.dat has an invalid timestamp/ },
    { name: 'a link\'s mode', put: [{ key: DATA, mode: LINK, timestamp: Date.now(), bytes: tilt }],
      tilt: true, said: /data\.dat has a mode that is not a file/ },
    { name: 'a folder\'s mode over unreadable bytes', put: [{ key: DATA, mode: DIRECTORY, timestamp: Date.now(), bytes: garbage }],
      tilt: false, aside: garbage, said: /data\.dat\.bad/ },
    { name: 'a stray record', put: [{ key: DATA, mode: FILE, timestamp: Date.now(), bytes: tilt },
      { key: '/data/scenes/scene0.json', mode: FILE, timestamp: Date.now(), bytes: garbage }],
      tilt: true, said: /ignored 1 stored record\(s\) outside the data folder: \/data\/scenes\/scene0\.json$/, once: true },
    { name: 'a stray record named with terminal escapes', put: [{ key: DATA, mode: FILE, timestamp: Date.now(), bytes: tilt },
      { key: '/x\u001b]0;pwned\u0007\u001b[2J', mode: FILE, timestamp: Date.now(), bytes: garbage }],
      tilt: true, said: /outside the data folder: \/x\\x1b\]0;pwned\\x07\\x1b\[2J$/, once: true },
  ];
  for (const c of cases) {
    const phone = await launch({ width: W, height: H, scale: 2 });
    try {
      const lines = consoleLines(phone.page);
      await phone.page.goto(url + 'manifest.webmanifest', { waitUntil: 'load' }); // the site's origin, without the game
      await putRecords(phone.page, c.put);
      phone.errors.length = 0; // that page's missing icon
      await phone.page.goto(url, { waitUntil: 'load' });
      await openGame(phone.page); // the visit starts: not held at "Downloading data"
      const shot = path.join(out, 'records-' + c.name.replace(/\W+/g, '-') + '.png');
      check(await tiltChosen(phone.page, W, H, shot) === c.tilt, c.name + ': the menu shows ' + (c.tilt ? 'TILT, loaded' : 'a fresh start'));
      const said = lines.filter(l => c.said.test(l));
      check(c.once ? said.length === 1 : said.length > 0, c.name + ': said so (' + (said[0] || 'nothing') + ')');
      if (c.aside) {
        await setShown(phone, false);
        const stored = await records(phone.page);
        const kept = stored.find(r => r.key.startsWith(DATA + '.bad'));
        check(kept && JSON.stringify(kept.bytes) === JSON.stringify(c.aside), c.name + ': its bytes are stored aside as ' + (kept && kept.key));
        const fresh = stored.find(r => r.key === DATA);
        check(fresh && progress(fresh.bytes) !== null, c.name + ': and a readable progress file beside them');
      }
      check(phone.errors.length === 0, c.name + ': no page errors' + (phone.errors.length ? ': ' + phone.errors.join(' | ') : ''));
    } finally {
      await phone.close();
    }
  }
};
