// What the game's log says when the more-games feed cannot be had: each
// failure named for what happened, in the words the desktop uses.
'use strict';
const { serve, sleep, check, launch, openGame, useFeed } = require('../lib');

exports.run = async ({ site }) => {
  const home = await serve(site, {
    '/feed-silent': () => { /* never answers */ },
    '/feed-to-file': (req, res) => { res.writeHead(302, { Location: 'file:///etc/passwd' }); res.end(); },
    '/feed-gone': (req, res) => { res.writeHead(404); res.end(); },
  });
  const other = await serve(site, {
    '/feed': (req, res) => { res.writeHead(200, { 'Content-Type': 'application/json' }); res.end('{}'); },
  });
  const closed = await serve(site);
  const closedPort = closed.address().port;
  closed.close();
  const here = 'http://127.0.0.1:' + home.address().port;
  const phone = await launch();
  const { page } = phone;
  try {
    await page.goto(here + '/', { waitUntil: 'load' });
    await openGame(page);
    const cases = [
      ['a server that never answers', here + '/feed-silent', /timed out/],
      ['another origin without CORS headers', 'http://localhost:' + other.address().port + '/feed', /refused by the server's CORS rules/],
      ['a redirect to file://', here + '/feed-to-file', /redirect to a refused link/],
      ['nothing listening', 'http://127.0.0.1:' + closedPort + '/feed', /connection refused/],
      ['a missing feed', here + '/feed-gone', /HTTP 404/],
    ];
    for (const [name, feed, said] of cases) {
      const lines = await useFeed(page, feed);
      for (let t = 0; t < 250 && lines.length === 0; t++) await sleep(100);
      check(said.test(lines[0] || ''), name + ': ' + (lines[0] || 'no feed message'));
    }
  } finally {
    await phone.close();
    home.close();
    other.close();
  }
};
