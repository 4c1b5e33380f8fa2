// Two tabs of the game on one origin: the first saves, the second plays but
// does not save and says so, as a second desktop game does; the first tab's
// best score is what the next visit finds. The first tab asks once for its
// storage to be kept, and says what the browser answered.
'use strict';
const path = require('path');
const { sleep, check, launch, tap, openGame } = require('../lib');
const { storedProgress, noticeShown, raceShown, consoleLines } = require('../storage');

const W = 390, H = 844;
const BUSY = 'another Kestrun is using this browser\'s storage in another tab: progress will not be saved';

// A tab of the phone's browser set up as lib.launch sets up its first one.
async function tab(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: W, height: H, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  return { page, cdp: await page.target().createCDPSession(), lines: consoleLines(page) };
}

async function race(t, seconds) {
  await t.page.bringToFront();
  await tap(t.cdp, 0.5 * W, 0.666 * H); // START
  await sleep(13000 + seconds * 1000); // the wipe, the start sequence, then the race itself
}

exports.run = async ({ url, out }) => {
  let phone = await launch({ width: W, height: H, scale: 2 });
  const profile = phone.userData;
  try {
    const first = { page: phone.page, cdp: phone.cdp, lines: consoleLines(phone.page) };
    await first.page.goto(url, { waitUntil: 'load' });
    await openGame(first.page);
    await race(first, 15);

    const second = await tab(phone.browser); // in front: the first tab is hidden, and saves
    await second.page.goto(url, { waitUntil: 'load' });
    await openGame(second.page);
    const saved = await storedProgress(second.page);
    check(saved && saved.highScore > 0, 'the first tab stored its best score when it was hidden (' + JSON.stringify(saved) + ')');
    check(second.lines.filter(l => l.includes(BUSY)).length === 1, 'the second tab says once that it does not save');
    check(await noticeShown(second.page, path.join(out, 'two-tabs-second.png')), 'on screen');
    check(!first.lines.some(l => l.includes(BUSY)), 'the first tab says nothing of the kind');

    await race(second, 30); // longer than the first: a best score of its own would be higher
    check(await raceShown(second.page, path.join(out, 'two-tabs-second-race.png')), 'the second tab plays');
    await first.page.bringToFront(); // the second hidden: its pause save is refused
    await second.page.close();
    const after = await storedProgress(first.page);
    check(JSON.stringify(after) === JSON.stringify(saved), 'the second tab stored nothing (' + JSON.stringify(after) + ')');

    await sleep(1000);
    const asked = first.lines.filter(l => /persistent storage/.test(l));
    check(asked.length === 1, 'the first tab asked once to keep its storage: ' + (asked[0] || 'nothing said'));

    await phone.close(true);
    phone = await launch({ width: W, height: H, scale: 2, userData: profile });
    await phone.page.goto(url, { waitUntil: 'load' });
    await openGame(phone.page);
    const next = await storedProgress(phone.page);
    check(next && next.highScore === saved.highScore, 'the next visit finds the first tab\'s best score (' + (next && next.highScore) + ')');
  } finally {
    await phone.close();
    require('fs').rmSync(profile, { recursive: true, force: true });
  }
};
