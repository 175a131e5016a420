// What the page's tests share: a loopback server for the built page, Debian's Chromium, and the
// game in the page driven as a player would (the mouse) and looked at as its own tools do (the
// runner's script language, through the page).
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';

export const DESIGN = { width: 960, height: 640 };

export function fail(message) {
  console.error(`FAIL: ${message}`);
  process.exit(1);
}

// --page DIR (the built page) and --out DIR (where pictures of a failure go); the rest by name.
export function options() {
  const out = { page: null, out: fs.mkdtempSync(path.join(os.tmpdir(), 'bedrockly-web-')) };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || argv[i + 1] === undefined) fail(`unexpected argument ${argv[i]}`);
    out[argv[i].slice(2)] = argv[i + 1];
  }
  if (!out.page || !fs.existsSync(path.join(out.page, 'index.html'))) fail('--page must name a folder holding the built index.html');
  fs.mkdirSync(out.out, { recursive: true });
  return out;
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png' };

// Serves the page's folder on 127.0.0.1 (a port of its own), plus extra routes: path -> handler(req, res).
// Counts the bytes of every file it sends, by name.
export async function serve(folder, routes = {}) {
  const sent = {};
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (routes[url.pathname]) return routes[url.pathname](req, res, url);
    const name = url.pathname === '/' ? 'index.html' : decodeURIComponent(url.pathname.slice(1));
    const file = path.resolve(folder, name);
    if (!file.startsWith(path.resolve(folder) + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        res.writeHead(404).end();
        return;
      }
      sent[name] = (sent[name] || 0) + bytes.length;
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
      res.end(bytes);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, sent, close: () => new Promise((r) => server.close(r)) };
}

// Chromium as found on PATH (or BEDROCKLY_CHROMIUM), with a profile of its own: the profile is the
// browser's storage, so a test that reopens the page opens it on the same one. Started with the
// flags that keep it off this machine's closed network; the sandbox is left on unless we are root,
// where Chromium will not start with it.
export async function launch(profile) {
  let executable = process.env.BEDROCKLY_CHROMIUM;
  if (!executable) {
    for (const name of ['chromium', 'chromium-browser']) {
      try {
        executable = execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
        if (executable) break;
      } catch {}
    }
  }
  if (!executable) fail('no chromium on PATH (scripts/install-web-deps.sh --browser installs Debian\'s)');
  const root = process.getuid?.() === 0;
  return chromium.launchPersistentContext(profile, {
    executablePath: executable,
    headless: true,
    chromiumSandbox: !root,
    viewport: { width: 1000, height: 720 },
    hasTouch: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

// The game in one page of the browser.
export class Game {
  constructor(page) {
    this.page = page;
    this.lines = [];
    page.on('console', (message) => this.lines.push(message.text()));
    page.on('pageerror', (error) => this.lines.push(`pageerror: ${error.message}`));
  }

  static async open(context, url, timeout = 60000) {
    const game = new Game(await context.newPage());
    await game.page.goto(url);
    await game.running(timeout);
    return game;
  }

  async running(timeout = 60000) {
    const deadline = Date.now() + timeout;
    while (!this.lines.includes('bedrockly: running in the page')) {
      const stopped = this.lines.find((l) => l.startsWith('pageerror') || l.includes('cannot start'));
      if (stopped) fail(`the page did not start: ${stopped}`);
      if (Date.now() > deadline) fail(`the page did not start in ${timeout / 1000} s; it said:\n${this.lines.slice(-20).join('\n')}`);
      await this.page.waitForTimeout(50);
    }
  }

  // Runs the runner's script commands in the page (dump, where...) and gives what they printed.
  async script(text) {
    return this.page.evaluate(
      (t) => new Promise((resolve) => Module.pageWhenAwake(() => resolve(Module.ccall('page_script', 'string', ['string'], [t], { async: true })))),
      text);
  }

  async state() {
    const text = await this.script('dump state');
    try {
      return JSON.parse(text);
    } catch {
      fail(`dump state gave no JSON: ${text}`);
    }
  }

  // The kind of the running screen (SceneTitle, SceneMap, SceneGame...).
  async screen() {
    const tree = await this.script('dump tree');
    const match = /kind=(Scene\w+|ChangeScene)/.exec(tree);
    return match ? match[1] : '';
  }

  // Held still, the game plays exactly these frames, then is drawn; a new screen stops it at its first frame.
  async frames(n) {
    await this.page.evaluate((count) => Module._page_grant(count), n);
    await this.page.waitForFunction(() => Module._page_frames_granted() === 0, null, { timeout: 120000 });
    // One more refresh, so that what is on the canvas is the state after the last frame.
    await this.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  }

  // Frames until the running screen is `kind`, a screen change at a time.
  async until(kind, maxFrames = 6000) {
    let played = 0;
    while ((await this.screen()) !== kind) {
      if (played >= maxFrames) fail(`no ${kind} after ${maxFrames} frames; the screen is ${await this.screen()}`);
      await this.frames(300);
      played += 300;
    }
  }

  // Where a node of the running screen is, in design units (origin bottom left).
  async where(tagPath) {
    const text = await this.script(`where ${tagPath}`);
    const match = /^where \S+ (\S+) (\S+)/.exec(text);
    if (!match) fail(`no node at ${tagPath}: ${text.trim()}`);
    return { x: Number(match[1]), y: Number(match[2]) };
  }

  // A click of the mouse on a design point, through the canvas as the page scales it.
  async clickAt(point) {
    const box = await this.page.locator('#canvas').boundingBox();
    const x = box.x + (point.x * box.width) / DESIGN.width;
    const y = box.y + ((DESIGN.height - point.y) * box.height) / DESIGN.height;
    await this.page.mouse.click(x, y);
    // Handed to the game at the next refresh, before its frames.
    await this.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  }

  async click(tagPath) {
    await this.clickAt(await this.where(tagPath));
  }

  // The same with a finger on a touch screen.
  async tap(tagPath) {
    const point = await this.where(tagPath);
    const box = await this.page.locator('#canvas').boundingBox();
    await this.page.touchscreen.tap(box.x + (point.x * box.width) / DESIGN.width,
                                    box.y + ((DESIGN.height - point.y) * box.height) / DESIGN.height);
    await this.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  }

  async shows(tag) {
    return new RegExp(`^\\s*tag=${tag} .*visible=1`, 'm').test(await this.script('dump tree'));
  }

  // The canvas's own pixels, RGBA, as the game drew them.
  async pixels() {
    const data = await this.page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      return { width: image.width, height: image.height, data: Array.from(image.data) };
    });
    return { width: data.width, height: data.height, data: Uint8Array.from(data.data) };
  }

  async savePicture(file) {
    const url = await this.page.evaluate(() => document.getElementById('canvas').toDataURL('image/png'));
    fs.writeFileSync(file, Buffer.from(url.split(',')[1], 'base64'));
  }

  // A new player from the title's first frame to Ferra's mining scene with its cards touched away,
  // held still and stepped as the golden pictures were taken: `atTitle` runs after the title's 300
  // frames, before the touch, `touched` right after it; `atMap` after the map's 90 frames, its card
  // touched away and 60 more.
  async newPlayerToMining({ atTitle = async () => {}, touched = async () => {}, atMap = async () => {} } = {}) {
    await this.frames(300);
    if ((await this.screen()) !== 'SceneTitle') fail(`the page opened on ${await this.screen()}, not the title`);
    await atTitle();
    await this.clickAt({ x: 480, y: 320 });
    await touched();
    // The load behind the ring, then the story, then the map: this is its first frame.
    await this.until('SceneProg');
    await this.until('SceneMap', 9000);
    await this.frames(89);
    await this.click('20000');
    await this.frames(60);
    await atMap();
    // Ferra, the first planet: its animation leads into the mining scene.
    await this.click('1/0/50');
    await this.until('SceneGame');
    await this.frames(150);
    for (let card = 0; card < 6; ++card) {
      await this.click('20000');
      await this.frames(72);
    }
  }

  said(prefix) {
    return this.lines.filter((l) => l.startsWith(prefix));
  }
}
