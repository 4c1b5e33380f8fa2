// The site installs as an app: Chromium finds nothing in the way, and the
// manifest's icons are what launchers ask for: 192 and 512 pixels as drawn,
// and a maskable one that is opaque to its edges with the car inside the
// centred circle of 0.4 of its width that every mask keeps.
'use strict';
const { decodePng, check, launch, openGame } = require('../lib');

exports.run = async ({ url }) => {
  const phone = await launch();
  const { page, cdp } = phone;
  try {
    await page.goto(url, { waitUntil: 'load' });
    await openGame(page);
    await page.waitForFunction('navigator.serviceWorker.controller !== null', { timeout: 30000 });
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0, 'Chromium finds the site installable' +
      (installabilityErrors.length ? ': ' + JSON.stringify(installabilityErrors) : ''));
    const manifest = await cdp.send('Page.getAppManifest');
    check(manifest.errors.length === 0, 'the manifest reads without errors' +
      (manifest.errors.length ? ': ' + JSON.stringify(manifest.errors) : ''));

    const icons = JSON.parse(manifest.data).icons;
    const drawn = {};
    for (const icon of icons) {
      const bytes = await page.evaluate(src => fetch(src).then(r => r.arrayBuffer()).then(b => Array.from(new Uint8Array(b))), icon.src);
      const png = decodePng(Buffer.from(bytes));
      check(icon.sizes === png.width + 'x' + png.height, icon.src + ' is ' + icon.sizes + ' as declared (' + png.width + 'x' + png.height + ')');
      for (const purpose of (icon.purpose || 'any').split(' ')) drawn[purpose + ' ' + png.width] = png;
    }
    check(drawn['any 192'] && drawn['any 512'], 'icons of 192 and 512 pixels');

    const mask = drawn['maskable 512'];
    check(!!mask, 'a maskable icon of 512 pixels');
    if (mask) {
      let clear = 0, car = 0, carOutside = 0;
      const c = mask.width / 2, safe = 0.4 * mask.width;
      for (let y = 0; y < mask.height; y++) {
        for (let x = 0; x < mask.width; x++) {
          const i = (y * mask.width + x) * 4;
          if (mask.px[i + 3] < 255) clear++;
          if (mask.px[i] > 180 && mask.px[i + 1] < 90 && mask.px[i + 2] < 90) {
            car++;
            if (Math.hypot(x + 0.5 - c, y + 0.5 - c) > safe) carOutside++;
          }
        }
      }
      check(clear === 0, 'the maskable icon is opaque to its edges (' + clear + ' see-through pixels)');
      check(car > 1000 && carOutside === 0, 'the car lies inside the maskable safe circle (' + carOutside + ' of ' + car + ' red pixels outside)');
    }
  } finally {
    await phone.close();
  }
};
