// The game's frames follow the screen's: one engine frame per animation frame
// on a 60 Hz screen, still 60 a second on a screen twice as fast, and none
// while the page is hidden.
'use strict';
const { sleep, check, launch, openGame } = require('../lib');

// Counts the page's animation frames and the engine's over `ms`.
function measure(page, ms) {
  return page.evaluate(ms => new Promise(resolve => {
    const t0 = performance.now(), f0 = Module.engineFrames, s0 = window.kestrunScreenFrames || 0;
    let frames = 0;
    const tick = () => {
      frames++;
      if (performance.now() - t0 < ms) { requestAnimationFrame(tick); return; }
      resolve({ screen: window.kestrunScreenFrames ? window.kestrunScreenFrames - s0 : frames,
        engine: Module.engineFrames - f0, seconds: (performance.now() - t0) / 1000 });
    };
    requestAnimationFrame(tick);
  }), ms);
}

// A 120 Hz screen: every animation frame of Chromium's 60 is shown as two, 8 ms apart.
function doubleRateScreen() {
  const native = window.requestAnimationFrame.bind(window);
  let queue = [];
  window.kestrunScreenFrames = 0;
  window.requestAnimationFrame = cb => { queue.push(cb); return queue.length; };
  const show = () => {
    const due = queue;
    queue = [];
    window.kestrunScreenFrames++;
    for (const cb of due) cb(performance.now());
  };
  const vsync = () => { native(vsync); show(); setTimeout(show, 8); };
  native(vsync);
}

exports.run = async ({ url }) => {
  for (const [screen, setUp] of [['60 Hz', null], ['120 Hz', doubleRateScreen]]) {
    const phone = await launch();
    const { page, browser } = phone;
    try {
      if (setUp) await page.evaluateOnNewDocument(setUp);
      await page.goto(url, { waitUntil: 'load' });
      await openGame(page);
      const m = await measure(page, 3000);
      const perScreen = m.engine / m.screen, perSecond = m.engine / m.seconds;
      console.log(screen + ': ' + m.engine + ' engine frames, ' + m.screen + ' screen frames in ' +
        m.seconds.toFixed(1) + ' s (' + perScreen.toFixed(2) + ' per screen frame, ' + perSecond.toFixed(1) + ' a second)');
      if (!setUp) {
        check(Math.abs(perScreen - 1) <= 0.1, screen + ': one engine frame per animation frame (' + perScreen.toFixed(2) + ')');
      } else {
        check(Math.abs(perSecond / 60 - 1) <= 0.1, screen + ': the game holds its 60 frames a second (' + perSecond.toFixed(1) + ')');
      }
      if (setUp) continue;
      // Another tab in front hides the page.
      const other = await browser.newPage();
      await other.bringToFront();
      const hidden = await page.evaluate('document.visibilityState');
      const before = await page.evaluate('Module.engineFrames');
      await sleep(2000);
      const after = await page.evaluate('Module.engineFrames');
      check(hidden === 'hidden' && after === before, 'no frames while the page is hidden (' + hidden + ', ' + (after - before) + ' frames in 2 s)');
      await page.bringToFront();
      await sleep(500);
      check(await page.evaluate('Module.engineFrames') > after, 'frames go on once the page is shown again');
    } finally {
      await phone.close();
    }
  }
};
