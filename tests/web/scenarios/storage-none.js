// A browser that keeps no storage (IndexedDB missing, or refusing): the game
// starts and plays, and says once, on screen, that progress will not be kept.
'use strict';
const path = require('path');
const { sleep, check, launch, tap, openGame } = require('../lib');
const { setShown, noticeShown, raceShown, consoleLines } = require('../storage');

const W = 390, H = 844;
const NOTICE = 'No storage here: progress will not be kept';

const cases = [
  { name: 'missing', setup: () => Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }) },
  { name: 'refusing', setup: () => {
    IDBFactory.prototype.open = () => { throw new DOMException('The user denied access', 'SecurityError'); };
  } },
];

exports.run = async ({ url, out }) => {
  for (const c of cases) {
    const phone = await launch({ width: W, height: H, scale: 2 });
    try {
      const lines = consoleLines(phone.page);
      await phone.page.evaluateOnNewDocument(c.setup);
      await phone.page.goto(url, { waitUntil: 'load' });
      await openGame(phone.page);
      check(await noticeShown(phone.page, path.join(out, 'no-storage-' + c.name + '.png')),
        c.name + ': the menu shows a notice');
      await tap(phone.cdp, 0.5 * W, 0.666 * H); // START
      await sleep(13000);
      check(await raceShown(phone.page, path.join(out, 'no-storage-' + c.name + '-race.png')), c.name + ': the race is on');
      await setShown(phone, false); // a save point, and another as it comes back
      await setShown(phone, true);
      const told = lines.filter(l => l.includes(NOTICE)).length;
      check(told === 1, c.name + ': the player is told once that progress will not be kept (' + told + ' times)');
      check(phone.errors.length === 0, c.name + ': no page errors' + (phone.errors.length ? ': ' + phone.errors.join(' | ') : ''));
    } finally {
      await phone.close();
    }
  }
};
