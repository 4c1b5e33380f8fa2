// The menu's choice outlives the page: a reload, and a page hidden as a phone
// hides it and then a browser killed without another word.
'use strict';
const path = require('path');
const { sleep, check, launch, tap, openGame } = require('../lib');
const { DATA, progress, setShown, watchPuts, killHard, tiltChosen, storedProgress } = require('../storage');

const W = 390, H = 844;

exports.run = async ({ url, out }) => {
  let phone = await launch({ width: W, height: H, scale: 2 });
  const profile = phone.userData;
  try {
    await watchPuts(phone.page);
    await phone.page.goto(url, { waitUntil: 'load' });
    await openGame(phone.page);
    await tap(phone.cdp, 0.666 * W, 0.566 * H); // TILT
    check(await tiltChosen(phone.page, W, H, path.join(out, 'choice-tilt.png')), 'a touch on TILT chooses it');
    await phone.page.reload({ waitUntil: 'load' });
    await openGame(phone.page);
    check(await tiltChosen(phone.page, W, H, path.join(out, 'choice-reloaded.png')), 'after a reload TILT is still chosen');

    await tap(phone.cdp, 0.333 * W, 0.566 * H); // TOUCH
    check(!(await tiltChosen(phone.page, W, H, path.join(out, 'choice-touch.png'))), 'a touch on TOUCH chooses it');
    const cover = await phone.browser.newPage();
    await cover.bringToFront();
    await sleep(150); // the hidden page's own event and its storage, and nothing more
    const inEvent = (await phone.page.evaluate('window.storedInEvent')).filter(p => p.key === DATA);
    const last = inEvent.length ? progress(inEvent[inEvent.length - 1].bytes) : null;
    check(last && last.controlType === 0, 'the hidden event itself stores the progress with TOUCH (' +
      JSON.stringify(inEvent.map(p => p.event)) + ' ' + JSON.stringify(last) + ')');
    await killHard(phone);

    phone = await launch({ width: W, height: H, scale: 2, userData: profile });
    await watchPuts(phone.page);
    await phone.page.goto(url, { waitUntil: 'load' });
    await openGame(phone.page);
    check(!(await tiltChosen(phone.page, W, H, path.join(out, 'choice-after-kill.png'))),
      'after the page was hidden and the browser killed TOUCH is still chosen');
    const kept = await storedProgress(phone.page);
    check(kept && kept.controlType === 0, 'the stored progress holds TOUCH (' + JSON.stringify(kept) + ')');

    // Shown again, the game is back in play: its next hiding pauses and saves again.
    await tap(phone.cdp, 0.666 * W, 0.566 * H); // TILT
    await setShown(phone, false);
    await setShown(phone, true);
    await tap(phone.cdp, 0.333 * W, 0.566 * H); // TOUCH
    await setShown(phone, false);
    const puts = (await phone.page.evaluate('window.storedInEvent')).filter(p => p.key === DATA);
    const lastPut = puts.length ? progress(puts[puts.length - 1].bytes) : null;
    check(lastPut && lastPut.controlType === 0, 'hidden again after being shown, the page stores TOUCH again (' +
      JSON.stringify(lastPut) + ')');
    await setShown(phone, true);
    check(phone.errors.length === 0, 'no page errors' + (phone.errors.length ? ': ' + phone.errors.join(' | ') : ''));
  } finally {
    await phone.close();
    require('fs').rmSync(profile, { recursive: true, force: true });
  }
};
