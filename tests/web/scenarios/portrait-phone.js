// A portrait phone: the menu takes TILT and START by touch, the car steers by
// tilt and by touch, the choice survives a reload, and screenshots of the
// menu and the race are kept.
'use strict';
const fs = require('fs');
const path = require('path');
const { decodePng, sleep, check, launch, tap, tilt, openGame } = require('../lib');

const W = 390, H = 844;

// The player's car: the centre of its cyan stripes in the bottom fifth of the screen, in CSS pixels.
async function carX(page, shot) {
  const png = decodePng(await page.screenshot({ path: shot }));
  const s = png.width / W;
  let sum = 0, n = 0;
  for (let y = Math.floor(png.height * 0.8); y < png.height * 0.97; y++) {
    for (let x = 0; x < png.width; x++) {
      const i = (y * png.width + x) * 4, r = png.px[i], g = png.px[i + 1], b = png.px[i + 2];
      if (r < 110 && g > 150 && b > 170) { sum += x; n++; }
    }
  }
  return n > 20 ? sum / n / s : NaN;
}

// The TILT button's face, read from the menu: bright teal while chosen.
async function tiltChosen(page, shot) {
  const png = decodePng(await page.screenshot({ path: shot }));
  const s = png.width / W, x = Math.round(0.55 * W * s), y = Math.round(0.566 * H * s);
  const i = (y * png.width + x) * 4;
  return png.px[i] < 160 && png.px[i + 1] > 180 && png.px[i + 2] > 140;
}

exports.run = async ({ url, out }) => {
  const phone = await launch({ width: W, height: H, scale: 3 });
  const { page, cdp, errors } = phone;
  try {
    // Every change of the page's status line, with its time: what a player saw when.
    await page.evaluateOnNewDocument(function () {
      window.statusLog = [];
      new MutationObserver(function () {
        var s = document.getElementById('status');
        if (s) window.statusLog.push([performance.now(), s.style.display === 'none' ? '' : s.textContent]);
      }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
    });
    await page.goto(url, { waitUntil: 'load' });
    const first = await openGame(page);
    console.log('first frame ' + first.firstFrame.toFixed(0) + ' ms after navigation started');
    // The status line as it stood when the first frame was drawn.
    const statusShown = await page.evaluate(
      'statusLog.filter(function (e) { return e[0] <= Module.engineFirstFrameMs; }).map(function (e) { return e[1]; }).pop() || ""');
    check(!statusShown, 'no status text over the first frame' + (statusShown ? ' (' + statusShown + ')' : ''));
    check(!(await tiltChosen(page, path.join(out, 'menu.png'))), 'the menu starts with TOUCH chosen');

    await tap(cdp, 0.666 * W, 0.566 * H); // TILT
    check(await tiltChosen(page, path.join(out, 'menu-tilt.png')), 'a touch on TILT chooses it');

    await tap(cdp, 0.5 * W, 0.666 * H); // START
    await sleep(13000); // the wipe, the scene, the start sequence with its countdown
    const still = await carX(page, path.join(out, 'race.png'));
    check(!isNaN(still), 'the race shows the player\'s car');
    await tilt(cdp, -2, 9.6, 1); // held upright with the right edge lowered: the sensor reads x < 0
    await sleep(350);
    await tilt(cdp, 0);
    const tilted = await carX(page, path.join(out, 'race-tilt.png'));
    check(tilted > still + 8, 'lowering the right edge steers right (' + still.toFixed(0) + ' -> ' + tilted.toFixed(0) + ')');

    // Touch steering is the menu's other choice: it is tested after the reload.
    await page.reload({ waitUntil: 'load' });
    await openGame(page);
    check(await tiltChosen(page, path.join(out, 'menu-reloaded.png')), 'after a reload TILT is still chosen');
    await tap(cdp, 0.333 * W, 0.566 * H); // TOUCH
    await tap(cdp, 0.5 * W, 0.666 * H);  // START
    await sleep(13000);
    const start = await carX(page, path.join(out, 'race-touch.png'));
    const hold = [{ x: 0.15 * W, y: 0.5 * H, id: 2, radiusX: 4, radiusY: 4, force: 1 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: hold });
    await sleep(700);
    const held = await carX(page, path.join(out, 'race-touch-left.png'));
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    check(held < start - 8, 'holding the left half steers left (' + start.toFixed(0) + ' -> ' + held.toFixed(0) + ')');
    check(errors.length === 0, 'no page errors' + (errors.length ? ': ' + errors.join(' | ') : ''));
    fs.writeFileSync(path.join(out, 'first-frame-ms.txt'), first.firstFrame.toFixed(0) + '\n');
  } finally {
    await phone.close();
  }
};
