// Runs before the game starts, in the browser and under node.
(function () {
  var isNode = typeof process === 'object' && typeof process.versions === 'object' &&
    typeof process.versions.node === 'string' && typeof window === 'undefined';
  Module.preRun = Module.preRun || [];
  if (isNode) {
    // Headless runs: the machine's files under /host, the working folder the same.
    Module.preRun.push(function () {
      FS.mkdir('/host');
      FS.mount(NODEFS, { root: '/' }, '/host');
      FS.chdir('/host' + (process.env.KESTRUN_CWD || process.cwd()));
    });
    return;
  }
  // The game's data folder is SDL's preference path, copied from IndexedDB
  // before the game starts and back at every save point. The records keep the
  // shape earlier builds wrote (a key a path; timestamp, mode, contents), so
  // their progress still loads. One damaged or stray record must cost nothing
  // else, and a flush must start inside the event that asks for it: a page
  // being unloaded gets no later turn.
  var saveDir = '/libsdl/kestrun/kestrun', STORE = 'FILE_DATA';
  var db = null;       // null: no storage this visit
  var stored = {};     // the keys under saveDir the store holds
  var ours = true;     // this tab saves; a second tab of the game does not
  var failing = false; // the last flush failed, and the player was told

  function gameUp() { return Module.engineFrames > 0 || Module.engineFirstFrameMs > 0; }
  // The engine's words for it (1 no storage, 2 not stored, 3 stored again), once it draws.
  function tell(what) {
    if (gameUp() && Module._kestrun_storage_trouble) Module._kestrun_storage_trouble(what);
    else setTimeout(function () { tell(what); }, 250);
  }
  function noStorage(why) {
    console.warn('kestrun: no storage (' + (why && why.name || why) + '): progress will not be kept');
    tell(1);
  }

  function files() {
    var out = {};
    (function walk(dir) {
      FS.readdir(dir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = dir + '/' + name, st = FS.stat(path);
        if (FS.isDir(st.mode)) {
          out[path] = { timestamp: st.mtime, mode: st.mode };
          walk(path);
        } else if (FS.isFile(st.mode)) {
          out[path] = { timestamp: st.mtime, mode: st.mode, contents: FS.readFile(path) };
        }
      });
    })(saveDir);
    return out;
  }

  // The whole folder in one transaction: a failed one is simply the next save point's to redo.
  function flush() {
    if (!db || !ours) return;
    var now = files(), tx;
    function failed(e) {
      console.warn('kestrun: storing progress failed (' + (e && e.name || e) + ')');
      if (!failing) { failing = true; tell(2); }
    }
    try {
      tx = db.transaction([STORE], 'readwrite');
      tx.oncomplete = function () {
        stored = {};
        Object.keys(now).forEach(function (k) { stored[k] = true; });
        if (failing) { failing = false; tell(3); }
      };
      tx.onabort = function () { failed(tx.error || 'aborted'); };
      var store = tx.objectStore(STORE);
      Object.keys(now).forEach(function (k) { store.put(now[k], k); });
      Object.keys(stored).forEach(function (k) { if (!now[k]) store.delete(k); });
      if (tx.commit) tx.commit();
    } catch (e) {
      failed(e);
      try { if (tx) tx.abort(); } catch (ignored) { /* already over */ }
      if (e && e.name === 'InvalidStateError') reconnect();
    }
  }
  Module.enginePersist = flush;

  // The connection was closed under the game (site data cleared, or another
  // copy upgrading the store): open afresh, and store what this flush could not.
  var reconnecting = false;
  function reconnect() {
    if (reconnecting) return;
    reconnecting = true;
    try {
      var req = window.indexedDB.open(saveDir);
      req.onupgradeneeded = function () {
        if (!req.result.objectStoreNames.contains(STORE)) req.result.createObjectStore(STORE);
      };
      req.onsuccess = function () { reconnecting = false; db = req.result; flush(); };
      req.onerror = function (e) { e.preventDefault(); reconnecting = false; };
    } catch (e) {
      reconnecting = false;
    }
  }

  // A key as a log line may show it: short, its control characters escaped.
  function named(key) {
    return String(key).slice(0, 80).replace(/[\x00-\x1f\x7f]/g, function (ch) {
      return '\\x' + ('0' + ch.charCodeAt(0).toString(16)).slice(-2);
    });
  }

  function bytesOf(c) {
    if (c instanceof ArrayBuffer) return new Uint8Array(c);
    if (ArrayBuffer.isView(c)) return new Uint8Array(c.buffer, c.byteOffset, c.byteLength);
    return null;
  }
  // A record into the folder. A damaged file record's bytes still become the
  // file: the game's own reader judges them and keeps what it cannot read aside.
  function take(key, v, stray) {
    var inside = typeof key === 'string' && key.indexOf(saveDir + '/') === 0 &&
      !/\/\.\.?(\/|$)|\/\//.test(key.slice(saveDir.length));
    if (!inside) {
      if (key !== saveDir) stray.push(named(key));
      return;
    }
    var bytes = bytesOf(v && v.contents), mode = v && v.mode, when = v && v.timestamp;
    var damage = !(when instanceof Date) || isNaN(when.getTime()) ? 'an invalid timestamp'
      : typeof mode !== 'number' || !(FS.isFile(mode) || FS.isDir(mode) && !bytes) ? 'a mode that is not a file'
      : FS.isFile(mode) && !bytes ? 'no contents' : '';
    if (!damage && FS.isDir(mode)) { FS.mkdirTree(key); return; }
    if (damage) {
      console.warn('kestrun: the stored ' + named(key) + ' has ' + damage +
        (bytes ? '; its ' + bytes.length + ' bytes go to the game as the file' : '; nothing in it to keep'));
      if (!bytes) return;
    }
    FS.mkdirTree(key.slice(0, key.lastIndexOf('/')));
    FS.writeFile(key, bytes);
    if (!damage) FS.utime(key, when.getTime(), when.getTime());
    stored[key] = true;
  }

  // done(db) once the folder holds what the store had; late() is true once the game went on without it.
  function load(done, late) {
    var req;
    try {
      req = window.indexedDB.open(saveDir);
    } catch (e) {
      noStorage(e);
      done();
      return;
    }
    req.onupgradeneeded = function () {
      if (!req.result.objectStoreNames.contains(STORE)) req.result.createObjectStore(STORE);
    };
    req.onerror = function (e) {
      e.preventDefault();
      noStorage(req.error);
      done();
    };
    req.onsuccess = function () {
      var d = req.result, stray = [];
      try {
        var tx = d.transaction([STORE], 'readonly'), cursor = tx.objectStore(STORE).openCursor();
        cursor.onsuccess = function () {
          var c = cursor.result;
          if (!c || late()) return;
          try {
            take(c.key, c.value, stray);
          } catch (e) {
            console.warn('kestrun: cannot load the stored ' + named(c.key) + ': ' + e);
          }
          c.continue();
        };
        tx.oncomplete = function () {
          if (stray.length) {
            console.warn('kestrun: ignored ' + stray.length + ' stored record(s) outside the data folder: ' +
              stray.slice(0, 3).join(', ') + (stray.length > 3 ? ', ...' : ''));
          }
          done(d);
        };
        tx.onabort = function () { noStorage(tx.error); done(); };
      } catch (e) {
        noStorage(e);
        done();
      }
    };
  }

  // One saving tab: the lock is held for the page's life. Without Web Locks
  // there is nothing to ask.
  function claim(then) {
    var once = false;
    function done() { if (!once) { once = true; then(); } }
    try {
      navigator.locks.request('kestrun-data-folder', { ifAvailable: true }, function (lock) {
        ours = !!lock;
        Module.engineStorageBusy = !lock;
        done();
        if (lock) return new Promise(function () {});
      }).catch(function () { done(); });
    } catch (e) {
      done();
    }
  }

  var asked = false;
  Module.engineKeepStorage = function () {
    if (asked || !db) return;
    asked = true;
    var s = navigator.storage;
    if (!s || !s.persist) { console.log('kestrun: this browser offers no persistent storage'); return; }
    s.persisted().then(function (already) { return already || s.persist(); }).then(function (granted) {
      console.log('kestrun: persistent storage ' + (granted ? 'granted' : 'not granted'));
    }).catch(function (e) { console.warn('kestrun: asking for persistent storage failed: ' + e); });
  };

  Module.preRun.push(function () {
    FS.mkdirTree(saveDir);
    addRunDependency('kestrun-storage');
    var over = false, timer;
    // A store that never answers must not hold the game at "Downloading data".
    function done(d) {
      if (over) return;
      over = true;
      db = d || null;
      clearTimeout(timer);
      removeRunDependency('kestrun-storage');
    }
    timer = setTimeout(function () {
      if (!over) noStorage('it did not answer');
      done();
    }, 10000);
    claim(function () { load(done, function () { return over; }); });
  });

  // The pause notification (with its save) and the flush run inside these events.
  function hide() {
    if (gameUp() && Module._kestrun_page_shown) Module._kestrun_page_shown(0);
    flush();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') hide();
    else if (gameUp() && Module._kestrun_page_shown) Module._kestrun_page_shown(1);
  });
  window.addEventListener('pagehide', hide);
  window.addEventListener('pageshow', function (e) {
    if (e.persisted && gameUp() && Module._kestrun_page_shown) Module._kestrun_page_shown(1);
  });
})();
