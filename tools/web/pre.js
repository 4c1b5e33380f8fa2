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
  // The progress file lives in IndexedDB; the game's data folder is SDL's
  // preference path, loaded from storage before the game starts.
  var saveDir = '/libsdl/kestrun/kestrun';
  var syncing = false, again = false;
  Module.enginePersist = function () {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('kestrun: saving to storage failed', err);
      if (again) { again = false; Module.enginePersist(); }
    });
  };
  Module.preRun.push(function () {
    FS.mkdirTree(saveDir);
    FS.mount(IDBFS, {}, saveDir);
    addRunDependency('kestrun-storage');
    FS.syncfs(true, function (err) {
      if (err) console.warn('kestrun: reading storage failed', err);
      removeRunDependency('kestrun-storage');
    });
  });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module.enginePersist();
  });
  window.addEventListener('pagehide', function () { Module.enginePersist(); });
})();
