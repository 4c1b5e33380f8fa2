// A phone with a notch and a home indicator, as Chromium reports them to the
// page's env(safe-area-inset-*): the banner sits on the home indicator's
// edge, not under it, and the race's score bar starts below the notch.
'use strict';
const path = require('path');
const { decodePng, sleep, check, launch, openGame, tap } = require('../lib');

const W = 390, H = 844, ink = [20, 23, 41];

// Rows (CSS pixels from the bottom) where the banner's dark strip begins, read at the screen's left edge.
function bannerBottom(png) {
  const s = png.width / W, x = 3 * s;
  for (let y = png.height - 1; y > png.height / 2; y--) {
    const i = (y * png.width + x) * 4;
    if (ink.every((v, k) => Math.abs(png.px[i + k] - v) < 12)) return (png.height - 1 - y) / s;
  }
  return NaN;
}

// The first row from the top (CSS pixels) of the score bar's gold caption, "SCORE", at the left.
function scoreTop(png) {
  const s = png.width / W;
  for (let y = 0; y < png.height / 4; y++) {
    for (let x = 0; x < png.width * 0.3; x++) {
      const i = (y * png.width + x) * 4;
      if (png.px[i] > 230 && png.px[i + 1] > 190 && png.px[i + 1] < 225 && png.px[i + 2] < 90) return y / s;
    }
  }
  return NaN;
}

exports.run = async ({ url, out }) => {
  const cases = [['no insets', null], ['notch 47 and home indicator 34', { top: 47, bottom: 34 }]];
  const seen = {};
  for (const [name, insets] of cases) {
    const phone = await launch({ width: W, height: H, scale: 3 });
    const { page, cdp } = phone;
    try {
      if (insets) await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: Object.assign({ left: 0, right: 0 }, insets) });
      await page.goto(url, { waitUntil: 'load' });
      await openGame(page);
      await sleep(3000); // the banner loads and the footer follows it
      const menu = decodePng(await page.screenshot({ path: path.join(out, 'safe-area-menu-' + (insets ? 'insets' : 'none') + '.png') }));
      await tap(cdp, 0.5 * W, 0.666 * H); // START
      await sleep(13000);
      const race = decodePng(await page.screenshot({ path: path.join(out, 'safe-area-race-' + (insets ? 'insets' : 'none') + '.png') }));
      seen[name] = { banner: bannerBottom(menu), score: scoreTop(race) };
      console.log(name + ': banner from ' + seen[name].banner.toFixed(1) + ' px above the bottom, SCORE from ' +
        seen[name].score.toFixed(1) + ' px below the top');
    } finally {
      await phone.close();
    }
  }
  const none = seen['no insets'], notch = seen['notch 47 and home indicator 34'];
  check(none.banner < 2, 'without insets the banner lies on the bottom edge (' + none.banner + ')');
  check(Math.abs(notch.banner - 34) < 2, 'the banner sits on the home indicator\'s edge (' + notch.banner + ' px up)');
  check(notch.score >= 47 && notch.score - none.score >= 40, 'the score bar starts below the notch (' +
    none.score.toFixed(0) + ' -> ' + notch.score.toFixed(0) + ' px)');
};
