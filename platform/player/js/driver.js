// The player process: Ruffle in Debian's chromium, driven through playwright-core, answering one
// command line at a time on standard input with one line on standard output ("ok[ value]" or
// "err text"). Fields of a command are separated by tabs. Logs go to standard error.
//
//   node driver.js <chromium path>
//
// A loopback HTTP server on an ephemeral port serves the page, Ruffle and, once a movie is
// loaded, the movie's folder and the controller movie: nothing else. Commands:
//   load <control|plain> <movie folder> <movie file name> <controller path or -> <width> <height>
//        [error|warn|info]              the console's level for this movie (default: the
//                                       driver's QOV_PLAYER_LOG, else error)
//   visit <http://127.0.0.1:port/> <width> <height>   a player page of another loopback server
//                                       (scripts/watch.py --serve) that plays its movie itself
//   call <target> <method> <n|s> <argument>   a method of a clip of the loaded movie, with a
//                                       number or a text (controller only)
//   get <target> <property>             a property of a clip (controller only)
//   paint [divisor]                     "ok <width> <height> <base64 RGB, top row first>", the
//                                       view scaled down by the divisor (default 1)
//   click <x> <y>
//   press <x> <y> <ms>                  the mouse button held down at a point for ms
//   mouse <down|move|up> <x> <y>        the mouse moved to a point, its button pressed or let
//                                       go there
//   log                                 the page's console lines since the last look
//   opened                              the addresses the movie opened since the last look or
//                                       load (outside the server or a page of its own: refused)
//   clock <real|held>                   the player's clock follows the page's, or stands still
//                                       (held also for the movies loaded after it)
//   park                                the page lets its movie go and stands empty, the clock
//                                       real for the next load
//   step <ms>                           a held clock moves on by ms and the player draws
//   frames <n> <ms> <divisor>           n steps of a held clock, each followed by the view scaled
//                                       down by the divisor: "ok <width> <height> <base64 RGB of
//                                       the n pictures, one after the other>"
//   mixed                               the blocks of sound the player mixed since the last look,
//                                       in order: a JSON array of [clock ms, RMS level 0..1,
//                                       frequency Hz, samples mixed before it, first sounding
//                                       sample or -1, sample rate]
//   quit
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const readline = require('readline');
const zlib = require('zlib');

const here = __dirname;
const ruffleDir = path.join(here, 'node_modules', '@ruffle-rs', 'ruffle');

function fail(text) {
  process.stdout.write('err ' + String(text).replace(/[\r\n]+/g, ' ') + '\n');
}

if (Number(process.versions.node.split('.')[0]) < 20) {
  fail('Node.js 20 or later is needed, this is ' + process.versions.node);
  process.exit(1);
}


// What the server may hand out besides the page and Ruffle's own files.
const served = { movieFolder: null, control: null };

// A file below root named by a URL path's rest, or null (no way out through "..", links or
// encoded separators: the real path must stay inside the real root).
function inside(root, rest) {
  let name;
  try {
    name = decodeURIComponent(rest);
  } catch {
    return null;
  }
  if (name.includes('\0') || name === '') return null;
  try {
    const realRoot = fs.realpathSync(root);
    const real = fs.realpathSync(path.resolve(realRoot, name));
    if (!real.startsWith(realRoot + path.sep)) return null;
    return fs.statSync(real).isFile() ? real : null;
  } catch {
    return null;
  }
}

function fileFor(urlPath) {
  if (urlPath === '/') return path.join(here, 'page.html');
  if (urlPath === '/control.swf') return served.control;
  const m = /^\/ruffle\/([\w.-]+)$/.exec(urlPath);
  if (m) return inside(ruffleDir, m[1]);
  if (urlPath.startsWith('/movie/') && served.movieFolder) {
    return inside(served.movieFolder, urlPath.slice('/movie/'.length));
  }
  return null;
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.swf': 'application/x-shockwave-flash',
};

let origin = '';

function serve(req, res) {
  let file = null;
  if ((req.method === 'GET' || req.method === 'HEAD') && req.headers.host === origin.slice(7)) {
    try {
      file = fileFor(new URL(req.url, origin).pathname);
    } catch {
      file = null;
    }
  }
  if (!file) {
    res.writeHead(404, { 'Content-Type': 'text/plain' });
    res.end('not found');
    return;
  }
  fs.readFile(file, (err, data) => {
    if (err) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found');
      return;
    }
    const type = types[path.extname(file).toLowerCase()] || 'application/octet-stream';
    res.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
    res.end(req.method === 'HEAD' ? undefined : data);
  });
}

// RGB bytes of a PNG that chromium wrote (8-bit RGB or RGBA, not interlaced).
function decodePng(png) {
  let pos = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos + 8 <= png.length) {
    const length = png.readUInt32BE(pos);
    const type = png.toString('latin1', pos + 4, pos + 8);
    const data = png.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unexpected PNG form');
      channels = { 2: 3, 6: 4 }[data[9]];
      if (!channels) throw new Error('unexpected PNG colour type ' + data[9]);
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; x++) {
      line.copy(out, (y * width + x) * 3, x * channels, x * channels + 3);
    }
    prev = line;
  }
  return { width, height, rgb: out };
}

let browser = null;
let page = null;
let cdp = null;
let view = { width: 0, height: 0, control: false };
let consoleLines = [];
let openedAddresses = [];
let clockHeld = false;
let visited = null;  // the origin of a page opened by "visit"

async function start(executablePath) {
  const server = http.createServer(serve);
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  server.unref();
  origin = 'http://127.0.0.1:' + server.address().port;
  if (!fs.existsSync(executablePath)) throw new Error('no browser at ' + executablePath);
  let chromium;
  try {
    ({ chromium } = require('playwright-core'));
  } catch (e) {
    throw new Error('playwright-core is not installed (scripts/setup.sh installs it): ' + e.message);
  }
  browser = await chromium.launch({
    executablePath,
    headless: true,
    // The sandbox needs a user other than root.
    chromiumSandbox: typeof process.getuid === 'function' && process.getuid() !== 0,
    // Sound plays without a gesture (muted on the machine; the page's tap still hears it).
    args: [
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
      '--mute-audio',
      '--autoplay-policy=no-user-gesture-required',
    ],
  });
  const context = await browser.newContext({ viewport: { width: 64, height: 64 }, deviceScaleFactor: 1 });
  // A movie's links open their addresses (in a new window or this page): what is asked for
  // outside the server, and any page but the player's own, is noted and refused, so nothing
  // leaves the machine, the player stays and the tests see it. A window opened for it is closed
  // (below).
  await context.route('**/*', async (route) => {
    const request = route.request();
    const url = request.url();
    const ours = url === origin || url.startsWith(origin + '/');
    if (ours && (!request.isNavigationRequest() || url === origin + '/')) return route.continue();
    if (visited && url.startsWith(visited + '/')) {
      if (!request.isNavigationRequest() || new URL(url).pathname === '/') return route.continue();
    }
    openedAddresses.push(url);
    if (openedAddresses.length > 1000) openedAddresses.shift();
    await route.abort('blockedbyclient');
  });
  page = await context.newPage();
  // A window a movie opens is closed as it appears (its first request comes before its page is
  // known, so the refusal above cannot close it): left open, it stands in front of the player's
  // page, whose frames then come once a second for the rest of the browser's life.
  context.on('page', (opened) => {
    if (opened !== page) opened.close().catch(() => {});
  });
  // Nor does it open at all: its address is noted as the refusal above notes it (a window that
  // came and went leaves the page's scaled pictures black). ActionScript 1 opens a window,
  // ActionScript 3 sends a form to one.
  await page.exposeFunction('qovOpened', (url) => {
    openedAddresses.push(url);
    if (openedAddresses.length > 1000) openedAddresses.shift();
  });
  await page.addInitScript(() => {
    window.open = (url) => {
      window.qovOpened(new URL(String(url), location.href).href);
      return null;
    };
    const submit = HTMLFormElement.prototype.submit;
    HTMLFormElement.prototype.submit = function () {
      const target = (this.getAttribute('target') || '').toLowerCase();
      if (['', '_self', '_top', '_parent'].includes(target)) return submit.call(this);
      const url = new URL(this.getAttribute('action') || '', location.href);
      if ((this.getAttribute('method') || 'get').toLowerCase() !== 'get') {
        return window.qovOpened(url.href);
      }
      // The fields are the query, which the browser writes even when empty ("...?").
      url.search = '';
      url.hash = '';
      window.qovOpened(url.href + '?' + new URLSearchParams(new FormData(this)).toString());
    };
  });
  // An audio tap: whatever the page connects to its audio output also feeds an analyser.
  await page.addInitScript(() => {
    const connect = AudioNode.prototype.connect;
    window.qtaps = [];
    AudioNode.prototype.connect = function (target, ...rest) {
      if (target instanceof AudioDestinationNode) {
        const ctx = target.context;
        if (!ctx.qtap) {
          ctx.qtap = ctx.createAnalyser();
          ctx.qtap.fftSize = 8192;
          window.qtaps.push(ctx.qtap);
        }
        connect.call(this, ctx.qtap);
      }
      return connect.call(this, target, ...rest);
    };
  });
  // What the player mixes: each block of sound it hands to the page's audio output, in order,
  // with the clock's time then, its level, its frequency (from the zero crossings), the samples
  // mixed before it, its first sounding sample (-1: none) and its rate: the blocks are one
  // stream, so a sound's place in it is known to the sample.
  await page.addInitScript(() => {
    window.qmix = [];
    window.qmixed = 0;
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...args) {
      const b = this.buffer;
      if (b && b.numberOfChannels > 0 && b.length > 0) {
        const wave = b.getChannelData(0);
        // The frequency over the part that sounds (a sound may start or end inside a block).
        let sum = 0;
        let crossings = 0;
        let from = -1;
        let to = -1;
        for (let i = 0; i < wave.length; ++i) {
          sum += wave[i] * wave[i];
          if (Math.abs(wave[i]) > 0.01) {
            if (from < 0) from = i;
            to = i;
          }
          if (i > 0 && (wave[i - 1] < 0) !== (wave[i] < 0) && from >= 0) ++crossings;
        }
        const hz = to > from ? (crossings * b.sampleRate) / (2 * (to - from + 1)) : 0;
        const handed = window.qclock ? window.qclock.handed : 0;
        window.qmix.push([handed, Math.sqrt(sum / wave.length), hz, window.qmixed, from, b.sampleRate]);
        window.qmixed += b.length;
        if (window.qmix.length > 20000) window.qmix.shift();
      }
      return start.apply(this, args);
    };
  });
  // The player's clock: the time its animation frames are handed. Held, it stands still (the
  // player ticks on with no time passing: loads finish, frames wait) until "step" moves it, so
  // that a movie is seen frame by frame however slowly it is painted.
  await page.addInitScript(() => {
    // The movie's loads on their way (until the whole body is in): a step waits for them, so a
    // load takes the same frames on a fast machine and a slow one.
    window.qloads = 0;
    const fetch = window.fetch.bind(window);
    window.fetch = (...args) => {
      window.qloads += 1;
      const answer = fetch(...args);
      answer
        .then((r) => r.clone().arrayBuffer())
        .catch(() => {})
        .finally(() => {
          window.qloads -= 1;
        });
      return answer;
    };
    const raf = window.requestAnimationFrame.bind(window);
    window.qrealRaf = raf;
    window.qclock = { held: false, t: 0, handed: 0 };
    // The time the player reads stands still with its clock too: it measures how long its frames
    // take and, when they seem slow, plays fewer of the frames a tick is due than it is handed
    // (a busy machine would make a step play fewer frames than its time holds). The driver's own
    // time limits read the page's real time.
    const now = performance.now.bind(performance);
    window.qrealNow = now;
    let read = 0;
    performance.now = () => (read = Math.max(read, window.qclock.held ? window.qclock.t : now()));
    window.requestAnimationFrame = (cb) =>
      raf((t) => {
        if (!window.qclock.held) window.qclock.t = t;
        window.qclock.handed = window.qclock.t;
        cb(window.qclock.t);
      });
  });
  page.on('pageerror', (e) => process.stderr.write('player page: ' + e.message + '\n'));
  // The player's own console output (Ruffle logs the script errors of a movie there), kept for
  // the "log" command.
  page.on('console', (m) => {
    consoleLines.push(m.type() + ': ' + m.text());
    if (consoleLines.length > 1000) consoleLines.shift();
  });
}

// Every wait for the page has a time limit, below the caller's for a command: what does not come
// within it fails the command with what was waited for (a player that stands still is reported,
// never waited on).
const kWaitMs = 20000;
function within(what, promise, ms = kWaitMs) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: nothing within ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

async function poll(what, test, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await within(what, test());
    if (value !== undefined && value !== null && value !== false) return value;
    if (Date.now() > deadline) throw new Error(what);
    await new Promise((r) => setTimeout(r, 20));
  }
}

async function callback(name, ...args) {
  return within(`the movie's answer to ${name}`, page.evaluate(
    ({ name, args }) => {
      const p = window.qplayer;
      try {
        const v = p && p.ruffle().callExternalInterface(name, ...args);
        return v === undefined ? null : v;
      } catch (e) {
        return null;
      }
    },
    { name, args },
  ));
}

async function load(mode, folder, name, control, width, height, level) {
  if (!Number.isInteger(width) || !Number.isInteger(height) || width < 1 || height < 1) {
    throw new Error('bad view size');
  }
  consoleLines = [];
  openedAddresses = [];
  visited = null;
  served.movieFolder = folder;
  served.control = mode === 'control' ? control : null;
  if (!inside(folder, encodeURIComponent(name))) throw new Error('no movie ' + name);
  view = { width, height, control: mode === 'control' };
  await within('the view size', page.setViewportSize({ width, height }));
  await page.goto(origin + '/');
  // A held clock stays held for the new movie: its frames from the first on wait for steps.
  await within('the new page', page.evaluate((held) => {
    window.qclock.held = held;
  }, clockHeld));
  await within('the player on the page', page.evaluate((o) => window.qovPlay(o), {
    width,
    height,
    url: mode === 'control' ? origin + '/control.swf' : origin + '/movie/' + encodeURIComponent(name),
    // Script errors only, unless the load or QOV_PLAYER_LOG asks for more ('info' shows the
    // movie's traces).
    logLevel: [level, process.env.QOV_PLAYER_LOG, 'error'].find((l) =>
      ['error', 'warn', 'info'].includes(l),
    ),
  }));
  if (view.control) {
    // Loaded when the controller answers and the movie on level 1 has all its frames.
    await poll('the movie did not load', async () => {
      const total = await callback('qget', '_level1', '_totalframes');
      const loaded = await callback('qget', '_level1', '_framesloaded');
      return typeof total === 'number' && total > 0 && loaded === total;
    }, 60000);
  } else {
    await poll('the movie did not load', () =>
      page.evaluate(() => !!(window.qplayer && window.qplayer.ruffle().metadata)), 60000);
  }
}

// A player page of another loopback server (scripts/watch.py --serve), which plays its movie
// itself: its origin is then served like ours, its page and the redirect to it included.
async function visit(url, width, height) {
  if (!/^http:\/\/127\.0\.0\.1:\d+\/$/.test(url)) throw new Error('not a loopback page: ' + url);
  if (!Number.isInteger(width) || !Number.isInteger(height) || width < 1 || height < 1) {
    throw new Error('bad view size');
  }
  consoleLines = [];
  openedAddresses = [];
  visited = url.slice(0, -1);
  view = { width, height, control: false };
  await within('the view size', page.setViewportSize({ width, height }));
  await page.goto(url);
  await poll('the movie did not load', () =>
    page.evaluate(() => {
      const p = window.qplayer || document.querySelector('ruffle-player');
      return !!(p && p.ruffle().metadata);
    }), 60000);
}

// Waits until the player has drawn what the last command changed: two frame ticks of the
// controller, or two animation frames of the page for a plain movie.
async function settle() {
  if (view.control) {
    const t0 = await callback('qget', '_level0', 'qticks');
    if (typeof t0 !== 'number') throw new Error('the controller does not answer');
    await poll('the player does not tick', async () => {
      const t = await callback('qget', '_level0', 'qticks');
      return typeof t === 'number' && t >= t0 + 2;
    }, 10000);
  }
  await within('two page frames after the player drew', page.evaluate(
    () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true)))),
  ));
}

// Two animation frames of the page: the player has ticked (and drawn) with the clock as it is.
async function settleClock() {
  await within('two page frames with the new clock', page.evaluate(
    () => new Promise((r) => window.qrealRaf(() => window.qrealRaf(() => r(true)))),
  ));
}

// A held clock moves on by ms, once the loads the movie asked for have come in (within 5 s) and
// the player has taken them: on once the player's own animation frame has had the new time (it
// may skip a page frame), and a page frame later, when what it drew then is shown.
// A player that stops taking its frames (the page's or its own) fails the step within the limit.
async function step(ms) {
  const what = "the player's frame at the held clock's new time";
  await within(what, page.evaluate(
    ({ ms, what, limit }) =>
      new Promise((resolve, reject) => {
        const deadline = window.qrealNow() + 5000;
        const loaded = () => {
          if (window.qloads > 0 && window.qrealNow() < deadline) setTimeout(loaded, 2);
          else setTimeout(go, 0);
        };
        const go = () => {
          const t = (window.qclock.t += ms);
          let late = setTimeout(() => {
            late = null;
            reject(new Error(`${what}: nothing within ${limit / 1000} s`));
          }, limit);
          const wait = () => {
            if (late === null) return;
            if (window.qclock.handed >= t) window.qrealRaf(() => resolve(clearTimeout(late)));
            else window.qrealRaf(wait);
          };
          window.qrealRaf(wait);
        };
        loaded();
      }),
    { ms, what, limit: kWaitMs - 5000 },
  ), kWaitMs + 5000);
}

// A PNG of the view scaled down by a divisor above 1, as it shows now.
async function shot(divisor) {
  if (!cdp) cdp = await page.context().newCDPSession(page);
  const picture = await within('the picture of the view', cdp.send('Page.captureScreenshot', {
    format: 'png',
    clip: { x: 0, y: 0, width: view.width, height: view.height, scale: 1 / divisor },
  }));
  return Buffer.from(picture.data, 'base64');
}

async function paint(divisor = 1) {
  await settle();
  const clip = { x: 0, y: 0, width: view.width, height: view.height };
  let png;
  if (divisor > 1) {
    png = await shot(divisor);
  } else {
    png = await page.screenshot({ clip, type: 'png', timeout: kWaitMs });
  }
  const picture = decodePng(png);
  return `${picture.width} ${picture.height} ${picture.rgb.toString('base64')}`;
}

async function run(fields) {
  const [cmd, ...args] = fields;
  switch (cmd) {
    case 'load':
      if (args.length !== 6 && args.length !== 7) throw new Error('load needs 6 or 7 fields');
      await load(args[0], args[1], args[2], args[3], Number(args[4]), Number(args[5]), args[6]);
      return '';
    case 'visit':
      if (args.length !== 3) throw new Error('visit needs 3 fields');
      await visit(args[0], Number(args[1]), Number(args[2]));
      return '';
    case 'call': {
      if (!view.control) throw new Error('no controller');
      if (args.length !== 4) throw new Error('call needs 4 fields');
      const v = await callback('qcall', args[0], args[1], args[2] === 'n' ? Number(args[3]) : args[3]);
      return v === null ? '' : String(v);
    }
    case 'get': {
      if (!view.control) throw new Error('no controller');
      const v = await callback('qget', args[0], args[1]);
      if (v === null) throw new Error('no value');
      return String(v);
    }
    case 'paint': {
      const divisor = args.length > 0 ? Number(args[0]) : 1;
      if (!(Number.isInteger(divisor) && divisor >= 1 && divisor <= 16)) throw new Error('bad divisor');
      return paint(divisor);
    }
    case 'log': {
      // The console lines since the last "log" command, as one JSON line.
      const lines = consoleLines;
      consoleLines = [];
      return JSON.stringify(lines);
    }
    case 'opened': {
      const urls = openedAddresses;
      openedAddresses = [];
      return JSON.stringify(urls);
    }
    case 'listen': {
      // Every step ms for ms: [time ms, RMS level 0..1, loudest frequency in Hz] of the tap.
      const [ms, step] = [Number(args[0]), Number(args[1])];
      if (!(ms > 0 && ms <= 20000 && step >= 10)) throw new Error('bad listen times');
      return JSON.stringify(
        await within('what the page heard', page.evaluate(
          ({ ms, step }) =>
            new Promise((resolve) => {
              const out = [];
              const t0 = window.qrealNow();
              const take = () => {
                const tap = window.qtaps && window.qtaps[0];
                let rms = 0;
                let hz = 0;
                if (tap) {
                  const wave = new Float32Array(tap.fftSize);
                  tap.getFloatTimeDomainData(wave);
                  rms = Math.sqrt(wave.reduce((a, v) => a + v * v, 0) / wave.length);
                  const bins = new Float32Array(tap.frequencyBinCount);
                  tap.getFloatFrequencyData(bins);
                  let best = 0;
                  for (let i = 1; i < bins.length; ++i) if (bins[i] > bins[best]) best = i;
                  hz = (best * tap.context.sampleRate) / tap.fftSize;
                }
                const t = window.qrealNow() - t0;
                out.push([Math.round(t), rms, hz]);
                if (t >= ms) resolve(out);
                else setTimeout(take, step);
              };
              take();
            }),
          { ms, step },
        ), ms + kWaitMs),
      );
    }
    case 'clock':
      if (args[0] !== 'real' && args[0] !== 'held') throw new Error('clock needs real or held');
      clockHeld = args[0] === 'held';
      // Before the first movie there is no clock yet: the next load takes the setting.
      if (!(await within('the page', page.evaluate(() => !!window.qclock)))) return '';
      await within('the page', page.evaluate((held) => {
        window.qclock.held = held;
      }, clockHeld));
      await settleClock();
      return '';
    case 'park':
      // A movie left playing in real time takes much of a core for its pictures.
      clockHeld = false;
      await page.goto('about:blank');
      return '';
    case 'step': {
      const ms = Number(args[0]);
      if (!(ms > 0 && ms <= 10000)) throw new Error('bad step');
      await step(ms);
      return '';
    }
    case 'frames': {
      const [n, ms, divisor] = [Number(args[0]), Number(args[1]), Number(args[2])];
      if (!(Number.isInteger(n) && n >= 1 && n <= 1000)) throw new Error('bad frame count');
      if (!(ms > 0 && ms <= 10000)) throw new Error('bad step');
      if (!(Number.isInteger(divisor) && divisor >= 2 && divisor <= 16)) throw new Error('bad divisor');
      const pictures = [];
      let size = '';
      for (let i = 0; i < n; ++i) {
        await step(ms);
        const picture = decodePng(await shot(divisor));
        size = `${picture.width} ${picture.height}`;
        pictures.push(picture.rgb);
      }
      return `${size} ${Buffer.concat(pictures).toString('base64')}`;
    }
    case 'mixed':
      return JSON.stringify(
        await within('the sound mixed', page.evaluate(() => {
          const out = window.qmix;
          window.qmix = [];
          return out;
        })),
      );
    case 'click':
      await within('the click', page.mouse.click(Number(args[0]), Number(args[1])));
      return '';
    case 'press':
      await within('the mouse', page.mouse.move(Number(args[0]), Number(args[1])));
      await within('the button pressed', page.mouse.down());
      await new Promise((r) => setTimeout(r, Number(args[2])));
      await within('the button let go', page.mouse.up());
      return '';
    case 'mouse': {
      // The mouse moved to a point (in a few steps, as a hand moves it), its button pressed or
      // let go there: the player sees each as it happens.
      const [x, y] = [Number(args[1]), Number(args[2])];
      if (!Number.isFinite(x) || !Number.isFinite(y)) throw new Error('mouse needs a point');
      if (!['down', 'move', 'up'].includes(args[0])) throw new Error('mouse needs down, move or up');
      await within('the mouse', page.mouse.move(x, y, { steps: 4 }));
      if (args[0] === 'down') await within('the button pressed', page.mouse.down());
      if (args[0] === 'up') await within('the button let go', page.mouse.up());
      return '';
    }
    default:
      throw new Error('unknown command ' + cmd);
  }
}

// QOV_PLAYER_TRACE=1 logs each command's time to standard error.
const trace = process.env.QOV_PLAYER_TRACE === '1';
const began = Date.now();

// Started by a program that has ended, nobody is left to ask for anything: the driver ends at
// once, whatever it waits for, and its end closes the browser. The driver ends with the program
// that started it (a program in between, such as the watch script, counts as the starter);
// QOV_PARENT_PID names the starter that may have ended before the first look.
function endWithParent() {
  const first = process.ppid;
  const named = Number(process.env.QOV_PARENT_PID || 0);
  if (named > 0 && first !== named) {
    try {
      process.kill(named, 0);
    } catch (e) {
      if (e.code === 'ESRCH') process.exit(1);
    }
  }
  setInterval(() => {
    if (process.ppid !== first) process.exit(1);
  }, 100).unref();
}

async function main() {
  endWithParent();
  if (trace) process.stderr.write(`player: node up after ${Date.now() - began} ms\n`);
  try {
    await start(process.argv[2] || '/usr/bin/chromium');
  } catch (e) {
    fail('the browser did not start: ' + e.message);
    process.exit(1);
  }
  if (trace) process.stderr.write(`player: browser up after ${Date.now() - began} ms\n`);
  process.stdout.write('ok ready\n');
  const lines = readline.createInterface({ input: process.stdin, terminal: false });
  for await (const line of lines) {
    const fields = line.split('\t');
    if (fields[0] === 'quit') break;
    try {
      const t0 = Date.now();
      const value = await run(fields);
      if (trace) process.stderr.write(`player: ${fields[0]} ${Date.now() - t0} ms\n`);
      process.stdout.write(value === '' ? 'ok\n' : 'ok ' + value + '\n');
    } catch (e) {
      fail(e.message);
    }
  }
  await browser.close().catch(() => {});
  process.exit(0);
}

main();
