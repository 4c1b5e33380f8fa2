// Offline play: the site's files from the cache, the cache renewed when the
// site changes (its name carries the build's fingerprint).
var CACHE = 'kestrun-@VERSION@';
// Each file and the SHA-256 of its bytes.
var FILES = @FILES@;

function hex(buffer) {
  return Array.prototype.map.call(new Uint8Array(buffer), function (b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('');
}

// Each file checked against its digest. The browser's HTTP cache may still
// hold the last version's files as fresh: a file that does not match is
// fetched again from the server itself, past that cache. One that still does
// not match (a deploy half done) and this version is not installed, to be
// tried again at the next visit. A first visit finds the files it just loaded
// in the HTTP cache and downloads nothing twice.
function fetchChecked(name) {
  var get = function (cache) {
    return fetch(new Request(name, { cache: cache, credentials: 'same-origin' })).then(function (r) {
      if (!r.ok) throw new Error(name + ': HTTP ' + r.status);
      return r.arrayBuffer().then(function (body) {
        return crypto.subtle.digest('SHA-256', body).then(function (d) {
          if (hex(d) !== FILES[name]) throw new Error(name + ': not the file of this version');
          return [name, new Response(body, { status: r.status, statusText: r.statusText, headers: r.headers })];
        });
      });
    });
  };
  return get('default').catch(function () { return get('reload'); });
}

self.addEventListener('install', function (e) {
  e.waitUntil(Promise.all(Object.keys(FILES).map(fetchChecked)).then(function (all) {
    return caches.open(CACHE).then(function (c) {
      return Promise.all(all.map(function (f) { return c.put(f[0], f[1]); }));
    });
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('kestrun-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (e) {
  if (e.request.method !== 'GET' || new URL(e.request.url).origin !== self.location.origin) return;
  e.respondWith(caches.open(CACHE).then(function (c) {
    return c.match(e.request, { ignoreSearch: true }).then(function (hit) { return hit || fetch(e.request); });
  }));
});
