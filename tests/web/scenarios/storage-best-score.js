// A best score reached in a race, on the game-over panel when the browser is
// closed, is there at the next visit.
'use strict';
const path = require('path');
const { decodePng, sleep, check, launch, tap, openGame } = require('../lib');
const { storedProgress } = require('../storage');

const W = 390, H = 844;

// What the screen shows at the end of a race: an advertisement holds the
// game's input while it is up; the game-over panel is navy across the road.
async function ending(page) {
  if (await page.evaluate('Module.engineInputCaptured === true')) return 'interstitial';
  const png = decodePng(await page.screenshot());
  const at = (x, y) => {
    const i = (Math.floor(y * png.height) * png.width + Math.floor(x * png.width)) * 4;
    return [png.px[i], png.px[i + 1], png.px[i + 2]];
  };
  const navy = ([r, g, b]) => r < 45 && g < 50 && b > 30 && b < 80 && b > r + 15;
  if ([0.2, 0.5, 0.8].every(x => navy(at(x, 0.55)))) return 'game over';
  return '';
}

exports.run = async ({ url, out }) => {
  let phone = await launch({ width: W, height: H, scale: 2 });
  const profile = phone.userData;
  try {
    await phone.page.goto(url, { waitUntil: 'load' });
    await openGame(phone.page);
    await tap(phone.cdp, 0.5 * W, 0.666 * H); // START, then no steering: the fuel runs out
    let shown = '';
    for (let t = 0; t < 60 && shown !== 'game over'; t++) {
      await sleep(3000);
      shown = await ending(phone.page);
      if (shown === 'interstitial') await tap(phone.cdp, 0.918 * W, 0.037 * H); // its close
    }
    check(shown === 'game over', 'the race ends on the game-over panel');
    await phone.page.screenshot({ path: path.join(out, 'best-score-game-over.png') });
    const before = await storedProgress(phone.page);
    check(before && before.highScore === 0, 'nothing has stored the best score yet (' + JSON.stringify(before) + ')');

    await phone.page.close(); // the browser closed: its tab first
    await phone.close(true);
    phone = await launch({ width: W, height: H, scale: 2, userData: profile });
    await phone.page.goto(url, { waitUntil: 'load' });
    await openGame(phone.page);
    const after = await storedProgress(phone.page);
    check(after && after.highScore > 0, 'the next visit finds the best score (' + (after && after.highScore) + ')');
  } finally {
    await phone.close();
    require('fs').rmSync(profile, { recursive: true, force: true });
  }
};
