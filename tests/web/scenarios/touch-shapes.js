// A phone, a phone turned sideways and a tablet, played by touch: each menu
// button answers a tap where it is drawn (the game's screen a centred column
// on wide pages; Share and Rate reach the share sheet and a new tab), tilting with the right edge lowered steers right, and the
// interstitial after the game's end closes by a tap on its close. Screenshots
// of the menu, the race, the ad and the game-over panel at each size are kept.
'use strict';
const path = require('path');
const { decodePng, sleep, check, launch, tap, tilt, openGame } = require('../lib');

// Where the menu lays its buttons out: offsets from the screen's centre in the
// 1080-wide reference layout, y up.
const BUTTONS = {
  Level1: [60, 260], Level2: [60, 125], TOUCH: [-180, -155], TILT: [180, -155],
  START: [0, -390], Sound: [-260, -630], Share: [0, -630], Rate: [260, -630],
};

// The page's CSS pixel for a reference offset, through the game's column.
function place(W, H, [rx, ry]) {
  const column = Math.min(W, Math.ceil(H * 9 / 16 - 0.01));
  const s = column / 1080;
  return { x: W / 2 + rx * s, y: H / 2 - ry * s };
}

async function shot(page, file) {
  return decodePng(await page.screenshot({ path: file }));
}

// How many pixels differ between two screenshots within a box around a point.
function changed(a, b, W, at, r) {
  const s = a.width / W;
  let n = 0;
  for (let y = Math.max(0, Math.round((at.y - r) * s)); y < Math.min(a.height, (at.y + r) * s); y++)
    for (let x = Math.max(0, Math.round((at.x - r) * s)); x < Math.min(a.width, (at.x + r) * s); x++) {
      const i = (y * a.width + x) * 4;
      if (Math.abs(a.px[i] - b.px[i]) + Math.abs(a.px[i + 1] - b.px[i + 1]) + Math.abs(a.px[i + 2] - b.px[i + 2]) > 60) n++;
    }
  return n;
}

// The TILT or TOUCH button's face, clear of its text: bright teal while chosen.
function chosen(png, W, H, name) {
  const [rx, ry] = BUTTONS[name], at = place(W, H, [rx + 130, ry + 40]);
  const s = png.width / W, i = (Math.round(at.y * s) * png.width + Math.round(at.x * s)) * 4;
  return png.px[i] < 160 && png.px[i + 1] > 180 && png.px[i + 2] > 140;
}

// The player's car: the centre of its cyan stripes in the bottom fifth of the screen, in CSS pixels.
function carX(png, W) {
  const s = png.width / W;
  let sum = 0, n = 0;
  for (let y = Math.floor(png.height * 0.8); y < png.height * 0.97; y++)
    for (let x = 0; x < png.width; x++) {
      const i = (y * png.width + x) * 4, r = png.px[i], g = png.px[i + 1], b = png.px[i + 2];
      if (r < 110 && g > 150 && b > 170) { sum += x; n++; }
    }
  return n > 20 ? sum / n / s : NaN;
}

exports.run = async ({ url, out }) => {
  for (const [W, H, scale] of [[390, 844, 3], [844, 390, 2], [820, 1180, 2]]) {
    const size = W + 'x' + H, at = name => place(W, H, BUTTONS[name]);
    const phone = await launch({ width: W, height: H, scale });
    const { page, cdp, errors } = phone;
    try {
      // A browser that asks the player before it sends motion events (as iOS does).
      await page.evaluateOnNewDocument(() => {
        window.motionAsked = 0;
        DeviceMotionEvent.requestPermission = () => { window.motionAsked++; return Promise.resolve('granted'); };
        // The share sheet and new tabs, kept instead of opened.
        window.shared = [];
        window.opened = [];
        Object.defineProperty(navigator, 'share', {
          configurable: true, value: d => { window.shared.push(d.text); return Promise.resolve(); } });
        window.open = u => { window.opened.push(String(u)); return null; };
      });
      await page.goto(url, { waitUntil: 'load' });
      await openGame(page);
      let before = await shot(page, path.join(out, 'shapes-' + size + '-menu.png'));
      check(chosen(before, W, H, 'TOUCH') && !chosen(before, W, H, 'TILT'), size + ': the menu starts with TOUCH chosen');
      const hint = await page.evaluate('matchMedia("(any-hover: hover)").matches');
      console.log(size + ': the page ' + (hint ? 'has' : 'has no') + ' hovering pointer');

      await tap(cdp, at('TILT').x, at('TILT').y);
      let now = await shot(page, path.join(out, 'shapes-' + size + '-tilt.png'));
      check(chosen(now, W, H, 'TILT') && !chosen(now, W, H, 'TOUCH'), size + ': a tap on TILT chooses it');
      check(await page.evaluate('window.motionAsked') === 1, size + ': the tap on TILT asks for the motion sensor');
      await tap(cdp, at('TOUCH').x, at('TOUCH').y);
      now = await shot(page, path.join(out, 'shapes-' + size + '-touch.png'));
      check(chosen(now, W, H, 'TOUCH') && !chosen(now, W, H, 'TILT'), size + ': a tap on TOUCH chooses it');
      // A mouse on the same page (the device's pixels finer than its CSS ones) clicks where it points.
      await page.mouse.click(at('TILT').x, at('TILT').y, { delay: 80 });
      await sleep(400);
      now = await shot(page, path.join(out, 'shapes-' + size + '-tilt-mouse.png'));
      check(chosen(now, W, H, 'TILT') && !chosen(now, W, H, 'TOUCH'), size + ': a click on TILT chooses it');

      // The level marker moves beside the entry tapped; the sound icon turns.
      for (const [name, look] of [['Level2', 'Level2'], ['Level1', 'Level1'], ['Sound', 'Sound'], ['Sound', 'Sound']]) {
        before = await shot(page, path.join(out, 'shapes-' + size + '-before.png'));
        await tap(cdp, at(name).x, at(name).y);
        now = await shot(page, path.join(out, 'shapes-' + size + '-after.png'));
        const box = name.startsWith('Level') ? place(W, H, [-300, BUTTONS[look][1]]) : at(look);
        check(changed(before, now, W, box, 12) > 20, size + ': a tap on ' + name + ' answers where it is drawn');
      }

      await tap(cdp, at('Share').x, at('Share').y);
      check(await page.evaluate('window.shared.length === 1 && /http/.test(window.shared[0])'),
        size + ': a tap on Share opens the share sheet with the invitation');
      await tap(cdp, at('Rate').x, at('Rate').y);
      check(await page.evaluate('window.opened.length === 1 && /^https:/.test(window.opened[0])'),
        size + ': a tap on Rate opens the store page');

      await tap(cdp, at('START').x, at('START').y);
      await sleep(13000);
      const still = carX(await shot(page, path.join(out, 'shapes-' + size + '-race.png')), W);
      check(!isNaN(still), size + ': the race shows the player\'s car');
      // Held upright with the right edge lowered, the sensor reads x < 0. A
      // busy machine may still be counting down: the tilt is held a while.
      await tilt(cdp, -2, 9.6, 1);
      let right = still;
      for (let t = 0; t < 12 && !(right > still + 4); t++) {
        await sleep(250);
        right = carX(await shot(page, path.join(out, 'shapes-' + size + '-race-tilt.png')), W);
      }
      await tilt(cdp, 0, 9.8, 0);
      check(right > still + 4, size + ': lowering the right edge steers right (' + still.toFixed(0) + ' -> ' + right.toFixed(0) + ')');

      // Into the wall until the fuel is gone: then the house interstitial, and its close.
      await tilt(cdp, -6, 7.5, 1);
      await page.waitForFunction('Module.engineInputCaptured === true', { timeout: 120000, polling: 200 });
      await tilt(cdp, 0, 9.8, 0);
      await sleep(3500); // its close button shows after 3 s
      await shot(page, path.join(out, 'shapes-' + size + '-interstitial.png'));
      const column = Math.min(W, Math.ceil(H * 9 / 16 - 0.01)), side = 0.09 * Math.min(column, H);
      await tap(cdp, (W - column) / 2 + column - 0.9 * side, 0.9 * side);
      await sleep(600);
      check(await page.evaluate('Module.engineInputCaptured === false'), size + ': a tap on the interstitial\'s close closes it');
      await sleep(1500);
      await shot(page, path.join(out, 'shapes-' + size + '-game-over.png'));
      check(errors.length === 0, size + ': no page errors' + (errors.length ? ': ' + errors.join(' | ') : ''));
    } finally {
      await phone.close();
    }
  }
};
