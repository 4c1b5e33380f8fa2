// The page around the game: its canvas, the size it starts at, and what a
// browser allows only inside a player's gesture (sound, motion sensors, full
// screen).
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');

  // Browsers start sound suspended until a gesture; keep every context the
  // game's OpenAL makes so the first touch can start it.
  var contexts = [];
  var Native = window.AudioContext || window.webkitAudioContext;
  if (Native) {
    var Kept = function (options) {
      var c = new Native(options);
      contexts.push(c);
      return c;
    };
    Kept.prototype = Native.prototype;
    window.AudioContext = Kept;
    window.webkitAudioContext = Kept;
  }

  // Links the game opens go to a new tab that gets no hold on this page.
  var nativeOpen = window.open.bind(window);
  window.open = function (url, target, features) {
    return nativeOpen(url, target || '_blank', features ? features + ',noopener' : 'noopener');
  };

  var askedMotion = false;
  function askMotion() {
    if (window.Module.engineWantsMotion && !askedMotion && window.DeviceMotionEvent &&
        typeof DeviceMotionEvent.requestPermission === 'function') {
      askedMotion = true;
      DeviceMotionEvent.requestPermission().catch(function () { askedMotion = false; });
    }
  }
  var triedFullscreen = false;
  var standalone = window.matchMedia && window.matchMedia('(display-mode: fullscreen), (display-mode: standalone)').matches;
  function onGesture() {
    contexts.forEach(function (c) {
      if (c.state !== 'running') c.resume().catch(function () {});
    });
    // iOS asks the player before it sends motion events; only once TILT is
    // chosen. The tap on TILT itself reaches the game a frame after this
    // handler: look again then, still within the tap's activation.
    askMotion();
    requestAnimationFrame(function () { requestAnimationFrame(askMotion); });
    var root = document.documentElement;
    if (!standalone && !triedFullscreen && !document.fullscreenElement && document.fullscreenEnabled &&
        root.requestFullscreen) {
      triedFullscreen = true;
      root.requestFullscreen({ navigationUI: 'hide' }).then(function () {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('portrait');
      }).catch(function () {});
    }
  }
  ['touchend', 'mouseup', 'keydown'].forEach(function (type) {
    document.addEventListener(type, onGesture, { capture: true, passive: true });
  });
  // No page scrolling, zooming or context menu under the player's fingers.
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  document.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });

  window.Module = {
    canvas: canvas,
    arguments: ['--window', Math.max(1, window.innerWidth) + 'x' + Math.max(1, window.innerHeight)],
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    setStatus: function (t) {
      if (/^Running/.test(t)) t = ''; // the game's first frame is on its way: nothing over it
      status.textContent = t;
      status.style.display = t ? 'block' : 'none';
    },
    onAbort: function (what) {
      status.textContent = 'Kestrun stopped: ' + what;
      status.style.display = 'block';
    }
  };
  window.Module.setStatus('Loading\u2026');

  // The edges a notch, round corners or a home indicator take from the page
  // (viewport-fit=cover lets it reach under them), in CSS pixels; the game
  // reads them each frame and keeps its interface inside.
  var edges = document.createElement('div');
  edges.style.cssText = 'position:fixed;left:0;top:0;visibility:hidden;pointer-events:none;' +
    'padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)';
  document.body.appendChild(edges);
  window.Module.engineSafeArea = function () {
    var c = getComputedStyle(edges);
    return [c.paddingTop, c.paddingRight, c.paddingBottom, c.paddingLeft].map(function (v) { return parseFloat(v) || 0; });
  };

  // A new version takes over as soon as it is installed whole (sw.js). A page
  // still loading the game then starts again on it, so one run never mixes
  // the files of two versions; a game already running has every file it needs
  // and plays on, and the next start has the new version.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    var workers = navigator.serviceWorker;
    var hadVersion = !!workers.controller;
    workers.addEventListener('controllerchange', function () {
      if (hadVersion && !(window.Module.engineFirstFrameMs > 0)) location.reload();
    });
    window.addEventListener('load', function () {
      workers.register('sw.js').catch(function (e) { console.warn('kestrun: no offline play', e); });
    });
  }
})();
