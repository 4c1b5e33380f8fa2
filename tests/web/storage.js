// What the storage scenarios share: the game's records in IndexedDB read and
// written from the page, the progress file's numbers, the page hidden and
// shown as a phone does, the browser killed hard, and the menu's choice read
// off the screen.
'use strict';
const { decodePng, sleep } = require('./lib');

const DIR = '/libsdl/kestrun/kestrun', DB = DIR, STORE = 'FILE_DATA', DATA = DIR + '/data.dat';

// Every record of the game's store: { key, mode, timestamp (ms, NaN when not a date), bytes (array or null) }.
function records(page) {
  return page.evaluate((db, store) => new Promise((resolve, reject) => {
    const open = indexedDB.open(db);
    open.onupgradeneeded = () => open.result.createObjectStore(store);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const out = [], tx = open.result.transaction([store], 'readonly');
      const cursor = tx.objectStore(store).openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return;
        const v = c.value || {};
        const bytes = v.contents instanceof Uint8Array ? Array.from(v.contents) : null;
        out.push({ key: c.key, mode: v.mode, timestamp: v.timestamp instanceof Date ? v.timestamp.getTime() : NaN, bytes });
        c.continue();
      };
      tx.oncomplete = () => { open.result.close(); resolve(out); };
      tx.onabort = () => reject(tx.error);
    };
  }), DB, STORE);
}

// Puts records { key, mode, timestamp (ms or a value that is no date), bytes } before the game starts.
function putRecords(page, list) {
  return page.evaluate((db, store, list) => new Promise((resolve, reject) => {
    const open = indexedDB.open(db);
    open.onupgradeneeded = () => open.result.createObjectStore(store);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction([store], 'readwrite');
      for (const r of list) {
        const when = typeof r.timestamp === 'number' ? new Date(r.timestamp) : r.timestamp;
        tx.objectStore(store).put({ timestamp: when, mode: r.mode, contents: r.bytes && new Uint8Array(r.bytes) }, r.key);
      }
      tx.oncomplete = () => { open.result.close(); resolve(); };
      tx.onabort = () => reject(tx.error);
    };
  }), DB, STORE, list);
}

// The numbers of a progress file: the six 32-bit fields follow their six type codes and the library's id.
function progress(bytes) {
  if (!bytes) return null;
  const b = Buffer.from(bytes);
  const at = b.indexOf(Buffer.from([8, 8, 8, 8, 8, 8, 2, 0, 0, 0]));
  if (at < 0) return null;
  const names = ['level', 'controlType', 'highScore', 'audioEnabled', 'playCounts', 'versionCode'];
  const out = {};
  names.forEach((n, i) => { out[n] = b.readInt32LE(at + 10 + 4 * i); });
  return out;
}

async function storedProgress(page) {
  const r = (await records(page)).find(x => x.key === DATA);
  return r ? progress(r.bytes) : null;
}

// A phone hides the page when its player switches away: another tab brought to the front does the same here.
async function setShown(phone, shown) {
  if (shown) {
    await phone.page.bringToFront();
  } else {
    phone.cover = phone.cover || await phone.browser.newPage();
    await phone.cover.bringToFront();
  }
  await sleep(300);
}

// From the next load on, window.storedInEvent lists each record put into storage while the page's
// hidden or pagehide event is being dispatched: { event, key, bytes }. A page may be unloaded at any
// time after it is hidden, so what is not put by then may never be.
function watchPuts(page) {
  return page.evaluateOnNewDocument(() => {
    window.storedInEvent = [];
    let during = '';
    const mark = name => () => {
      if (name === 'hidden' && document.visibilityState !== 'hidden') return;
      during = name;
    };
    const end = () => { during = ''; };
    // The first listeners of each event, and, added once the page's own are, the last.
    window.addEventListener('visibilitychange', mark('hidden'), true);
    window.addEventListener('pagehide', mark('pagehide'), true);
    window.addEventListener('load', () => {
      document.addEventListener('visibilitychange', end);
      window.addEventListener('pagehide', end);
    });
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (value, key) {
      if (during) {
        const c = value && value.contents;
        window.storedInEvent.push({ event: during, key, bytes: c ? Array.from(c) : null });
      }
      return put.apply(this, arguments);
    };
  });
}

// The browser's end without a word to the page: its process killed.
async function killHard(phone) {
  const proc = phone.browser.process();
  const gone = new Promise(resolve => proc.once('exit', resolve));
  proc.kill('SIGKILL');
  await gone;
}

// The TILT button's face on the menu of a W x H page: bright teal while chosen.
async function tiltChosen(page, W, H, shot) {
  const png = decodePng(await page.screenshot({ path: shot }));
  const s = png.width / W, x = Math.round(0.55 * W * s), y = Math.round(0.566 * H * s);
  const i = (y * png.width + x) * 4;
  return png.px[i] < 160 && png.px[i + 1] > 180 && png.px[i + 2] > 140;
}

// The notice box over the game is showing: a row of its amber frame across most of the screen's width,
// low on the screen, above the banner.
async function noticeShown(page, shot) {
  const png = decodePng(await page.screenshot({ path: shot }));
  for (let y = Math.floor(png.height * 0.75); y < png.height * 0.92; y++) {
    let amber = 0;
    for (let x = 0; x < png.width; x++) {
      const i = (y * png.width + x) * 4;
      if (png.px[i] > 225 && png.px[i + 1] > 185 && png.px[i + 1] < 230 && png.px[i + 2] > 30 && png.px[i + 2] < 100) amber++;
    }
    if (amber > png.width * 0.6) return true;
  }
  return false;
}

// The player's car (its cyan stripes in the bottom fifth of the screen) is on the screen: a race is on.
async function raceShown(page, shot) {
  const png = decodePng(await page.screenshot({ path: shot }));
  let n = 0;
  for (let y = Math.floor(png.height * 0.8); y < png.height * 0.97; y++) {
    for (let x = 0; x < png.width; x++) {
      const i = (y * png.width + x) * 4;
      if (png.px[i] < 110 && png.px[i + 1] > 150 && png.px[i + 2] > 170) n++;
    }
  }
  return n > 20;
}

// Console lines of a page, kept from now on.
function consoleLines(page) {
  const lines = [];
  page.on('console', m => lines.push(m.text()));
  return lines;
}

module.exports = { DIR, DATA, records, putRecords, progress, storedProgress, setShown, watchPuts, killHard, tiltChosen, noticeShown, raceShown, consoleLines };
