// Storage that fails on command, as a full one does: the player is told once,
// the next save point stores what the failed one could not, and it goes on
// doing so after failing again, and after its connection was closed.
'use strict';
const path = require('path');
const { check, launch, tap, openGame } = require('../lib');
const { setShown, storedProgress, tiltChosen, noticeShown, consoleLines } = require('../storage');

const W = 390, H = 844;
const TOLD = 'Progress could not be stored';

exports.run = async ({ url, out }) => {
  const phone = await launch({ width: W, height: H, scale: 2 });
  const { page, cdp } = phone;
  try {
    const lines = consoleLines(page);
    // Every write fails while window.storageFails is set: its transaction is aborted.
    await page.evaluateOnNewDocument(() => {
      window.storageConnections = [];
      const open = IDBFactory.prototype.open;
      IDBFactory.prototype.open = function () {
        const request = open.apply(this, arguments);
        request.addEventListener('success', () => window.storageConnections.push(request.result));
        return request;
      };
      window.storageFails = false;
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function () {
        const request = put.apply(this, arguments);
        if (window.storageFails) this.transaction.abort();
        return request;
      };
    });
    await page.goto(url, { waitUntil: 'load' });
    await openGame(page);
    check(!(await noticeShown(page, path.join(out, 'failing-before.png'))), 'no notice while storage works');

    const told = () => lines.filter(l => l.includes(TOLD)).length;
    const round = [
      { choose: 'TILT', x: 0.666, controlType: 1 },
      { choose: 'TOUCH', x: 0.333, controlType: 0 },
    ];
    for (const r of round) {
      const before = told();
      await page.evaluate('window.storageFails = true');
      await tap(cdp, r.x * W, 0.566 * H);
      await setShown(phone, false); // two save points, both failing
      await setShown(phone, true);
      await setShown(phone, false);
      check(told() === before + 1, r.choose + ': the player is told once that progress could not be stored (' +
        (told() - before) + ' times)');
      await setShown(phone, true);
      if (r.choose === 'TILT') check(await noticeShown(page, path.join(out, 'failing-told.png')), 'the notice is on screen');
      const kept = await storedProgress(page);
      check(kept && kept.controlType !== r.controlType, r.choose + ': nothing reached storage while it failed');

      await page.evaluate('window.storageFails = false');
      await setShown(phone, false); // the next save point, with storage back
      await setShown(phone, true);
      const now = await storedProgress(page);
      check(now && now.controlType === r.controlType, r.choose + ': the next save point stores it (' + JSON.stringify(now) + ')');
    }

    // The game's connection to the store closed under it, as clearing the site's data does.
    await page.evaluate('window.storageConnections.forEach(d => d.close())');
    await tap(cdp, 0.666 * W, 0.566 * H); // TILT
    await setShown(phone, false);
    await setShown(phone, true);
    const reopened = await storedProgress(page);
    check(reopened && reopened.controlType === 1, 'with its connection closed, the next save point still stores TILT (' +
      JSON.stringify(reopened) + ')');
    await tap(cdp, 0.333 * W, 0.566 * H); // TOUCH
    await setShown(phone, false);
    await setShown(phone, true);

    await page.reload({ waitUntil: 'load' });
    await openGame(page);
    check(!(await tiltChosen(page, W, H, path.join(out, 'failing-reloaded.png'))), 'after a reload the last choice, TOUCH, holds');
    check(phone.errors.length === 0, 'no page errors' + (phone.errors.length ? ': ' + phone.errors.join(' | ') : ''));
  } finally {
    await phone.close();
  }
};
