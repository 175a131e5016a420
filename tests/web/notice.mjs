// The title's notice fetched in the page through the browser, held to the desktop client's limits:
// a body larger than the notice's 64 KiB cap fails (declared so or not, and is not downloaded to
// its end), a body cut short fails (whole or nothing), a page that never answers fails when the
// notice's time is out, and only then is the title ready without its notice; a page of another
// site is never asked for. Each case is a page of this test's own server, the game's own site.
//
//   node tests/web/notice.mjs --page build-web [--out DIR]
import fs from 'node:fs';
import path from 'node:path';
import { Game, fail, launch, options, serve } from './page.mjs';

const opt = options();
const CAP = 64 * 1024;
// The notice's own limit (scenes/httpData.h), which the desktop's client holds it to as well.
const TIMEOUT_SECONDS = 15;
const notice = '<html><body>{"message":{"gonji":"","gonjien":"Hello","gonjion":"0","gonjionios":"0","adtime":"60","adstar":"25","adview":"1","adviewios":"1"}}</body></html>';

const sentBy = {};
const page = (body, extra = {}) => (req, res, url) => {
  res.writeHead(200, { 'Content-Type': 'text/html', ...extra });
  res.end(body);
  sentBy[url.pathname] = Buffer.byteLength(body);
};
const cases = [
  { name: 'a small page', route: '/ok', handler: page(notice), expect: 'TMPDATA00::{"message"' },
  // Exactly the cap is still the notice.
  { name: 'a page of exactly 64 KiB', route: '/full', handler: page(notice + ' '.repeat(CAP - notice.length)), expect: 'TMPDATA00::{"message"' },
  { name: 'a page one byte over 64 KiB', route: '/over', handler: page(notice + ' '.repeat(CAP + 1 - notice.length)), expect: 'ERROR HTTPD' },
  {
    name: 'a page that declares 4 MiB and sends it slowly',
    route: '/declared',
    handler: (req, res, url) => {
      res.writeHead(200, { 'Content-Type': 'text/html', 'Content-Length': String(4 << 20) });
      sentBy[url.pathname] = 0;
      const chunk = Buffer.alloc(16 * 1024, 32);
      const timer = setInterval(() => {
        if (res.destroyed || sentBy[url.pathname] >= 4 << 20) return clearInterval(timer);
        res.write(chunk);
        sentBy[url.pathname] += chunk.length;
      }, 20);
      res.on('close', () => clearInterval(timer));
    },
    expect: 'ERROR HTTPD',
    // Stopped long before its end.
    check: (route) => sentBy[route] < 2 << 20 || `the client let ${sentBy[route]} bytes of it come`,
  },
  {
    name: 'a page cut off half-way',
    route: '/cut',
    handler: (req, res, url) => {
      res.writeHead(200, { 'Content-Type': 'text/html', 'Content-Length': String(notice.length * 2) });
      res.write(notice);
      sentBy[url.pathname] = notice.length;
      setTimeout(() => res.socket.destroy(), 100);
    },
    expect: 'ERROR HTTPD',
  },
  // Another site's page is never asked for: the title goes on at once, with no notice.
  { name: 'a page of another site', route: '/elsewhere', address: 'http://localhost:1/notice', handler: page(notice), expect: 'no notice' },
  { name: 'a server error', route: '/error', handler: (req, res) => res.writeHead(500).end(notice), expect: 'ERROR HTTPD' },
  {
    name: 'a server that never answers',
    route: '/silent',
    handler: (req, res) => { res.socket.setTimeout(0); },
    expect: 'ERROR HTTPD',
    seconds: [TIMEOUT_SECONDS - 1, TIMEOUT_SECONDS + 10],
  },
];

const routes = {};
for (const c of cases) routes[c.route] = c.handler;
const server = await serve(opt.page, routes);
const context = await launch(fs.mkdtempSync(path.join(opt.out, 'profile-')));
try {
  // One after another: the pages share the browser's storage, which one page at a time may hold.
  const results = [];
  for (const c of cases) results.push(await (async () => {
    const address = c.address || server.url + c.route.slice(1);
    const game = await Game.open(context, `${server.url}index.html?lang=en&notice=${encodeURIComponent(address)}`);
    const started = Date.now();
    const deadline = Date.now() + (TIMEOUT_SECONDS + 20) * 1000;
    let line;
    while (!(line = game.lines.find((l) => l.startsWith('TMPDATA00::') || l === 'ERROR HTTPD' || / no notice is asked for$/.test(l)))) {
      if (Date.now() > deadline) return `${c.name}: the title never ended its notice request`;
      await game.page.waitForTimeout(100);
    }
    const seconds = (Date.now() - started) / 1000;
    await game.page.close();
    if (!line.startsWith(c.expect) && !(c.expect === 'no notice' && / no notice is asked for$/.test(line))) return `${c.name}: the title said ${line.slice(0, 60)}, not ${c.expect}`;
    if (c.seconds && (seconds < c.seconds[0] || seconds > c.seconds[1]))
      return `${c.name}: it ended after ${seconds.toFixed(1)} s, not between ${c.seconds[0]} and ${c.seconds[1]} s`;
    const problem = c.check ? c.check(c.route) : true;
    if (problem !== true) return `${c.name}: ${problem}`;
    const outcome = { 'ERROR HTTPD': 'a failure', 'no notice': 'not asked for' }[c.expect] || 'the notice';
    console.log(`${c.name}: ${outcome}, after ${seconds.toFixed(1)} s`);
    return null;
  })());
  const failures = results.filter((r) => r);
  if (failures.length) fail(failures.join('\n'));
  console.log(`notice: ${cases.length} passed, 0 failed`);
} finally {
  await context.close();
  await server.close();
}
