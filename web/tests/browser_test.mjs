// The web page in a real browser (Debian's chromium or Firefox ESR, headless, driven by
// puppeteer-core), used as a person uses it: the file input, clicks, downloads. What it writes
// is compared byte for byte with what pvconv-cli writes for the same drawings.
//
//   node browser_test.mjs --site build-web/site --cli build/bin/pvconv-cli [--corpus DIR]
//     [--svg-corpus DIR] [--sample N] [--browser chromium|firefox|PATH]
//
// Prints one line per check and exits non-zero when any fails.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { convertFiles as convertThrough, downloadCollector, openPage } from './browser.mjs';

const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, arg, i, all) => {
  if (arg.startsWith('--')) pairs.push([arg.slice(2), all[i + 1]]);
  return pairs;
}, []));
const site = path.resolve(args.site ?? 'build-web/site');
const cliPath = path.resolve(args.cli ?? 'build/bin/pvconv-cli');
const corpus = args.corpus ? path.resolve(args.corpus) : null;
const svgCorpus = args['svg-corpus'] ? path.resolve(args['svg-corpus']) : null;
const sampleSize = Number(args.sample ?? 8);
const browserName = args.browser ?? 'chromium';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pvconv-web-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));
let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${ok || !detail ? '' : `\n     ${detail}`}`);
  if (!ok) failures++;
  return ok;
}

function cli(...cliArgs) {
  const run = spawnSync(cliPath, cliArgs, { encoding: 'utf8', maxBuffer: 1 << 26 });
  if (run.error) throw run.error;
  return run;
}

// The line pvconv-cli prints for each input, keyed by input, without where it saved the
// pattern: what the page's status line says.
function cliLines(stdout, inputs) {
  const lines = new Map();
  for (const line of stdout.split('\n')) {
    const input = inputs.find((file) => line.startsWith(`${file}: `));
    if (input) lines.set(input, line.slice(input.length + 2).replace(/, saved as '.*$/, ''));
  }
  return lines;
}

// --- Drawings made here -------------------------------------------------------------------

const dxfHeader = '0\nSECTION\n2\nENTITIES\n';
const dxfFooter = '0\nENDSEC\n0\nEOF\n';
const line = (x1, y1, x2, y2) => `0\nLINE\n8\n0\n10\n${x1}\n20\n${y1}\n30\n0\n11\n${x2}\n21\n${y2}\n31\n0\n`;
function write(name, text) {
  const file = path.join(work, 'drawings', name);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, text);
  return file;
}
const squareText = dxfHeader + line(0, 0, 40, 0) + line(40, 0, 40, 25) + line(40, 25, 0, 25) +
  line(0, 25, 0, 0) + line(60, 0, 70, 10) + dxfFooter;
const square = write('square.dxf', squareText);
const broken = write('broken.dxf', '0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n');
// count loose segments strewn over the plane (a fixed sequence), which take the reader a
// while to join.
function scatteredText(count) {
  const parts = [dxfHeader];
  let seed = 12345;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648 * 1000;
  for (let i = 0; i < count; i++) {
    const x = next(), y = next();
    parts.push(line(x.toFixed(3), y.toFixed(3), (x + 1).toFixed(3), (y + 0.5).toFixed(3)));
  }
  parts.push(dxfFooter);
  return parts.join('');
}
const scattered = write('scattered_100000.dxf', scatteredText(100000));

// A sample of the corpus spread over it, one drawing per name (pvconv-cli numbers a second
// drawing of the same name), the same sample on every run.
function corpusSample() {
  if (!corpus || !fs.existsSync(corpus)) return [];
  const all = filesUnder(corpus, /\.dxf$/i);
  const sample = [];
  const names = new Set();
  const step = Math.max(1, Math.floor(all.length / sampleSize));
  for (let i = 0; i < all.length && sample.length < sampleSize; i += step) {
    const name = nameOf(all[i]);
    if (names.has(name) || fs.statSync(all[i]).size > (8 << 20)) continue;
    names.add(name);
    sample.push(all[i]);
  }
  return sample;
}
// The pattern name a drawing gets, as a key: its file name without the extension, cut to the
// pattern name's 30 bytes. Two drawings of one key in one run would have pvconv-cli number the
// second, and its pattern would then hold another name than the page's.
const nameOf = (file) => Buffer.from(path.basename(file).slice(0, -4).trim().toLowerCase()).subarray(0, 30).toString('latin1');

// Corpus drawings whose whole-drawing patterns once came out different in the page: where the
// C libraries' sine and cosine rounded apart (Blocktest), where the routing's pairing left
// ties as each standard library's sort left them (insert_bricscad_level_1), and where each
// library drew its own random numbers for the routing's kicks (hound, DEMO). They join the
// whole-drawing sample unless a drawing of their name is in it already.
const partedOnce = ['joco-nz_dxf2gcode-plasma/Blocktest.dxf', 'mozman_ezdxf/insert_bricscad_level_1.dxf',
  'LibreCAD_LibreCAD/hound.dxf', 'joco-nz_dxf2gcode-plasma/DEMO.DXF'];
function withPartedOnce(sample) {
  const names = new Set(sample.map(nameOf));
  const more = partedOnce.map((file) => path.join(corpus ?? '', file))
    .filter((file) => corpus && fs.existsSync(file) && !names.has(nameOf(file)));
  return [...sample, ...more];
}

// Every file under the folder whose name matches, sorted by path.
function filesUnder(folder, pattern) {
  const all = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (pattern.test(entry.name)) all.push(full);
    }
  };
  walk(folder);
  return all.sort();
}

// SVG drawings: a small one with a straight shape, curves and a circle, and drawings that
// are no SVG drawing, each with its own reason: XML that is not well formed, entities that
// expand without bound, another root element.
const svgPetal = write('petal.svg', `<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="60mm" height="40mm" viewBox="0 0 60 40">
  <rect x="5" y="5" width="30" height="20" fill="none" stroke="black"/>
  <path d="M40 5 C 55 5, 55 35, 40 35 Q 30 20 40 5 Z" fill="none" stroke="black"/>
  <circle cx="50" cy="20" r="4" transform="rotate(30 50 20)"/>
</svg>
`);
const laughs = ['<!ENTITY a "ha ha ha ha ha ha ha ha ha ha">'];
for (let i = 1; i < 12; i++) {
  const [ref, name] = [String.fromCharCode(96 + i), String.fromCharCode(97 + i)];
  laughs.push(`<!ENTITY ${name} "${`&${ref};`.repeat(10)}">`);
}
const svgBad = [
  ['unclosed.svg', '<svg xmlns="http://www.w3.org/2000/svg">\n<rect width="10" height="10">\n</svg>\n'],
  ['laughs.svg', `<?xml version="1.0"?>\n<!DOCTYPE svg [\n${laughs.join('\n')}\n]>\n` +
    '<svg xmlns="http://www.w3.org/2000/svg"><desc>&l;</desc><rect width="10" height="10"/></svg>\n'],
  ['html.svg', '<html><body><p>no drawing</p></body></html>\n'],
].map(([name, text]) => write(name, text));

// The SVG corpus, or a sample spread over it, in batches of distinct file names (the
// pattern's name is the drawing's, and a second of one name is numbered).
function svgCorpusBatches() {
  if (!svgCorpus || !fs.existsSync(svgCorpus)) return [];
  const all = filesUnder(svgCorpus, /\.svg$/i);
  const step = Math.max(1, Math.floor(all.length / sampleSize));
  const batches = [];
  for (let i = 0; i < all.length; i += step) {
    const name = nameOf(all[i]);
    let batch = batches.find((b) => !b.names.has(name));
    if (!batch) batches.push(batch = { names: new Set(), files: [] });
    batch.names.add(name);
    batch.files.push(all[i]);
  }
  return batches.map((b) => b.files);
}

// --- The browser --------------------------------------------------------------------------

const { browser, kind, page, origin, close } = await openPage(site, browserName);
console.log(`in ${kind === 'firefox' ? 'Firefox' : 'chromium'}: ${await browser.version()}`);
const downloads = path.join(work, 'downloads');
fs.mkdirSync(downloads);
const download = await downloadCollector(browser, page, kind, downloads);

// Every blob URL the page makes and has not revoked, counted by wrapping URL's two functions
// before the page's scripts run: a blob URL holds its bytes for as long as the page lives.
await page.evaluateOnNewDocument(() => {
  const live = new Set();
  globalThis.pvconvLiveBlobUrls = live;
  const create = URL.createObjectURL.bind(URL), revoke = URL.revokeObjectURL.bind(URL);
  URL.createObjectURL = (object) => {
    const url = create(object);
    live.add(url);
    return url;
  };
  URL.revokeObjectURL = (url) => {
    live.delete(url);
    revoke(url);
  };
});
// The page's live blob URLs that no element on it offers.
const unofferedBlobUrls = () => page.evaluate(() => {
  const offered = new Set([...document.querySelectorAll('a[href^="blob:"]')].map((a) => a.href));
  return [...globalThis.pvconvLiveBlobUrls].filter((url) => !offered.has(url)).length;
});

const errors = [];
page.on('pageerror', (error) => errors.push(error.message));
let ready = false;
const lateRequests = [];
page.on('request', (request) => {
  const url = request.url();
  if (ready && !url.startsWith('blob:') && !url.startsWith('data:')) lateRequests.push(url);
});
await page.goto(`${origin}/`);
await page.waitForSelector('html[data-ready]', { timeout: 30000 });
ready = true;

const convertFiles = (files) => convertThrough(page, files);
const attribute = (handle, name) => handle.evaluate((e, n) => e.getAttribute(n), name);
const statusOf = (handle) => handle.$eval('.status', (e) => e.textContent);
const outcomeFor = { success: 'converted', issues: 'issues', nopattern: 'failed', failed: 'failed' };

async function setWhole(whole) {
  if (await page.$eval('input#whole', (e) => e.checked) !== whole) await page.click('input#whole');
}

// --- Checks -------------------------------------------------------------------------------

async function sameAsCli(files, whole, label = whole ? 'whole' : 'default') {
  const mode = whole ? 'whole' : 'default';
  const out = path.join(work, `cli-${label}`);
  fs.mkdirSync(out);
  const scratch = path.join(work, `scratch-${label}`);
  fs.mkdirSync(scratch);
  const run = cli('convert', '-j', '1', '-o', out, ...(whole ? ['--whole'] : []), ...files);
  const json = cli('convert', '--json', '-j', '1', '-o', scratch, ...(whole ? ['--whole'] : []), ...files);
  const results = json.stdout.trim().split('\n').map((text) => JSON.parse(text));
  const lines = cliLines(run.stdout, files);
  await setWhole(whole);
  const items = await convertFiles(files);
  let patterns = 0, identical = 0;
  for (let i = 0; i < files.length; i++) {
    const name = path.basename(files[i]);
    const item = items[i];
    const expected = results[i];
    check(await attribute(item, 'data-file') === name, `${mode}: ${name} is shown under its file name`);
    const outcome = await attribute(item, 'data-outcome');
    check(outcome === outcomeFor[expected.outcome], `${mode}: ${name} ${outcome}, as pvconv-cli`, `pvconv-cli: ${expected.outcome}`);
    const status = await statusOf(item);
    check(status === `${name}: ${lines.get(files[i])}`, `${mode}: ${name} says what pvconv-cli says`,
      `page: ${status}\n     cli:  ${lines.get(files[i])}`);
    const link = await item.$('a[download]');
    if (!expected.output) {
      check(link === null, `${mode}: ${name} offers no pattern`);
      continue;
    }
    if (!check(link !== null, `${mode}: ${name} offers its pattern`)) continue;
    const bytes = await download(link);
    const cliBytes = fs.readFileSync(expected.output.replace(scratch, out));
    patterns++;
    if (check(Buffer.compare(bytes, cliBytes) === 0, `${mode}: ${name}'s download is pvconv-cli's pattern, byte for byte`,
      `${bytes.length} bytes against ${cliBytes.length}`)) identical++;
  }
  return { patterns, identical };
}

// How many of a set's patterns came out as pvconv-cli's, byte for byte.
function tell(what, counts) {
  const sum = [counts].flat().reduce((a, c) => ({ patterns: a.patterns + c.patterns, identical: a.identical + c.identical }),
    { patterns: 0, identical: 0 });
  console.log(`${what}: ${sum.identical} of ${sum.patterns} patterns identical to pvconv-cli's`);
}

const sample = corpusSample();
if (!sample.length) console.log(`skip the corpus sample: no corpus at ${corpus ?? '(none given)'}`);
tell('default mode', await sameAsCli([square, broken, ...sample], false));
tell('whole-drawing mode', await sameAsCli([square, ...withPartedOnce(sample)], true));

// SVG drawings, always converted as whole drawings, whatever the check box says: the page's
// patterns and reasons are pvconv-cli's.
async function svgSameAsCli() {
  await sameAsCli([svgPetal, ...svgBad], false, 'svg-default');
  await sameAsCli([svgPetal, ...svgBad], true, 'svg-whole');
  const batches = svgCorpusBatches();
  if (!batches.length) console.log(`skip the SVG corpus: no corpus at ${svgCorpus ?? '(none given)'}`);
  const counts = [];
  for (const [i, batch] of batches.entries()) counts.push(await sameAsCli(batch, true, `svg-corpus-${i}`));
  if (batches.length) tell('SVG corpus', counts);
}
await svgSameAsCli();

// The page keeps answering while a 100,000-segment drawing converts. The frames are watched
// from before the drawing is given: a conversion that is quick on this machine is then still
// seen from its first frame, where a watch started after its list item showed could begin
// only once the drawing was done.
{
  await setWhole(false);
  const input = await page.$('input#drawings');
  const before = await page.$$eval('#results > li', (items) => items.length);
  await page.evaluate((n) => {
    window.responsiveWhileConverting = new Promise((resolve) => {
      // Frames drawn, and a check box that answers two clicks, between the drawing's list
      // item showing and its outcome.
      let frames = 0, answered = false;
      const frame = () => {
        const item = document.querySelectorAll('#results > li')[n];
        const done = () => item.hasAttribute('data-outcome');
        if (item && done()) {
          resolve({ frames, answered });
          return;
        }
        if (item) frames++;
        if (frames === 3) {
          const box = document.getElementById('whole');
          const was = box.checked;
          box.click();
          const changed = box.checked !== was;
          box.click();
          answered = changed && box.checked === was && !done();
        }
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    });
  }, before);
  await input.uploadFile(scattered);
  const answer = await page.evaluate(() => window.responsiveWhileConverting);
  check(answer.frames >= 5 && answer.answered,
    'the page draws frames and answers clicks while a 100,000-segment drawing converts', JSON.stringify(answer));
  await page.waitForFunction((n) => document.querySelectorAll('#results > li')[n].hasAttribute('data-outcome'), { timeout: 600000 }, before);
  const item = (await page.$$('#results > li'))[before];
  const out = path.join(work, 'cli-scattered');
  fs.mkdirSync(out);
  cli('convert', '-o', out, scattered);
  const bytes = await download(await item.$('a[download]'));
  check(Buffer.compare(bytes, fs.readFileSync(path.join(out, 'scattered_100000.pvp'))) === 0,
    'the 100,000-segment drawing gives pvconv-cli\'s pattern, byte for byte');
}

// Declined drawings let go of their points and pattern bytes: the page's array buffers after
// three copies of the 100,000-segment drawing are converted and declined are what they were
// before (chromium tells their size through the DevTools protocol).
if (kind === 'chrome') {
  await setWhole(false);
  const session = await page.createCDPSession();
  const buffers = async () => {
    await session.send('HeapProfiler.collectGarbage');
    return (await session.send('Runtime.getHeapUsage')).backingStorageSize;
  };
  const before = await buffers();
  const copies = await convertFiles([scattered, scattered, scattered]);
  const kept = await buffers() - before;
  for (const item of copies) {
    await (await item.$$('.pattern button'))[2].click();  // Decline
    await page.waitForFunction((e) => e.dataset.state === 'declined', {}, item);
  }
  const left = await buffers() - before;
  check(kept > 0 && left < kept / 10, 'declined drawings let go of their points and pattern bytes',
    `${kept} bytes of array buffers while kept, ${left} after declining`);
  await session.detach();
} else {
  console.log('skip the array buffers of declined drawings: only chromium tells their size');
}

// A drawing that grows the worker's WebAssembly memory past 256 MB (a million loose segments
// as a whole drawing) is the last in that memory: the next drawing is converted in a fresh
// instance of the module, to pvconv-cli's pattern, and the page's hook tells the memory's size.
{
  const huge = write('scattered_1000000.dxf', scatteredText(1000000));
  await page.evaluate(() => {
    const html = document.documentElement;
    globalThis.pvconvPeakWorkerMemory = 0;
    new MutationObserver(() => {
      globalThis.pvconvPeakWorkerMemory = Math.max(globalThis.pvconvPeakWorkerMemory, Number(html.dataset.workerMemory));
    }).observe(html, { attributes: true, attributeFilter: ['data-worker-memory'] });
  });
  await setWhole(true);
  await convertFiles([huge]);
  const [item] = await convertFiles([square]);
  const peak = await page.evaluate(() => globalThis.pvconvPeakWorkerMemory);
  const memory = Number(await page.$eval('html', (e) => e.dataset.workerMemory));
  const limit = 256 * 1024 * 1024;
  check(peak > limit && memory > 0 && memory <= limit,
    'after a drawing that grew the worker\'s memory past 256 MB, the next drawing gets a fresh memory',
    `${peak} bytes at most, ${memory} bytes after`);
  const bytes = await download(await item.$('a[download]'));
  check(Buffer.compare(bytes, fs.readFileSync(path.join(work, 'cli-whole', 'square.pvp'))) === 0,
    'in the fresh memory the drawing gives pvconv-cli\'s pattern, byte for byte');
  fs.rmSync(huge);
}

// Rename, Reverse Order, Accept, Decline and the zip of what was accepted.
{
  await setWhole(false);
  const [first, second, third] = await convertFiles([square, square, square]);
  const nameInput = await first.$('input[type=text]');
  const message = () => first.$eval('.message', (e) => e.textContent);
  const typeName = async (text) => {
    // The whole name selected (a triple click selects nothing in Firefox driven here), then
    // deleted and typed anew.
    await nameInput.click();
    await nameInput.evaluate((e) => e.select());
    await nameInput.press('Backspace');
    await nameInput.type(text);
    await page.waitForFunction((e, t) => e.querySelector('input[type=text]').value === t, {}, first, text);
    await new Promise((resolve) => setTimeout(resolve, 300));
  };
  await typeName('roses/tulips');
  check(await message() === "A name cannot contain '/'.", 'a name with "/" is refused with a message', await message());
  await (await first.$('button.primary')).click();
  await new Promise((resolve) => setTimeout(resolve, 300));
  check(await attribute(first, 'data-state') === 'waiting' && (await message()).includes("it contains a '/'"),
    'Accept keeps a pattern whose name holds "/" and says why', await message());
  const long = 'A very long name for a square pattern';
  await typeName(long);
  check(await message() === "The name will be cut to 30 bytes:\n'A very long name for a square'", 'a name longer than 30 bytes is announced as cut', await message());
  await typeName('Rose petal');
  const renamed = await download(await first.$('a[download]'));
  check(await attribute(await first.$('a[download]'), 'download') === 'Rose petal.pvp', 'the renamed pattern downloads as "Rose petal.pvp"');
  const reference = path.join(work, 'renamed');
  fs.mkdirSync(reference);
  fs.writeFileSync(path.join(reference, 'Rose petal.dxf'), squareText);
  const cliOut = path.join(work, 'cli-renamed');
  fs.mkdirSync(cliOut);
  cli('convert', '-o', cliOut, path.join(reference, 'Rose petal.dxf'));
  const roseBytes = fs.readFileSync(path.join(cliOut, 'Rose petal.pvp'));
  check(Buffer.compare(renamed, roseBytes) === 0, 'the renamed pattern is pvconv-cli\'s for a drawing of that name, byte for byte');

  // Reverse Order: the same file with its points in the opposite order.
  await (await first.$('.pattern button:not(.primary)')).click();  // Preview
  await page.waitForSelector('#review:not([hidden])');
  const hrefBefore = await first.$eval('a[download]', (a) => a.href);
  await page.click('#reverse');
  await page.waitForFunction((e, before) => e.querySelector('a[download]').href !== before, {}, first, hrefBefore);
  const reversed = await download(await first.$('a[download]'));
  const nameAt = roseBytes.indexOf(Buffer.from('Rose petal')) + 'Rose petal'.length;
  const count = roseBytes.readUInt32LE(nameAt + 4) / 4;
  const expected = Buffer.from(roseBytes);
  for (let i = 0; i < count; i++) roseBytes.copy(expected, nameAt + 8 + 8 * i, nameAt + 8 + 8 * (count - 1 - i), nameAt + 16 + 8 * (count - 1 - i));
  check(count > 2 && Buffer.compare(reversed, expected) === 0, 'Reverse Order writes the points in the opposite order');
  await page.click('#reverse');

  await (await second.$$('.pattern button'))[2].click();  // Decline
  await page.waitForFunction((e) => e.dataset.state === 'declined', {}, second);
  check(await second.$('a[download]') === null, 'a declined pattern is no longer offered');
  await (await first.$('button.primary')).click();
  await (await third.$('button.primary')).click();
  await page.waitForFunction((e) => e.dataset.state === 'accepted', {}, third);
  check(await attribute(first, 'data-state') === 'accepted', 'Accept accepts the renamed pattern');
  const zip = await download(await page.$('#download-all'));
  const entries = [];
  for (let at = 0; zip.readUInt32LE(at) === 0x04034b50;) {
    const size = zip.readUInt32LE(at + 18), nameLength = zip.readUInt16LE(at + 26), extra = zip.readUInt16LE(at + 28);
    const name = zip.toString('utf8', at + 30, at + 30 + nameLength);
    entries.push({ name, bytes: zip.subarray(at + 30 + nameLength + extra, at + 30 + nameLength + extra + size) });
    at += 30 + nameLength + extra + size;
  }
  const squareOut = path.join(work, 'cli-default', 'square.pvp');
  check(entries.length === 2 && entries[0].name === 'Rose petal.pvp' && entries[1].name === 'square.pvp' &&
    Buffer.compare(entries[0].bytes, roseBytes) === 0 && Buffer.compare(entries[1].bytes, fs.readFileSync(squareOut)) === 0,
  'the zip holds exactly the accepted patterns, byte for byte', entries.map((e) => e.name).join(', '));
  // Another zip reader (Python's) finds every entry and checksum right.
  {
    fs.writeFileSync(path.join(work, 'patterns.zip'), zip);
    const test = spawnSync('python3', ['-c', 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); print(z.testzip())', path.join(work, 'patterns.zip')], { encoding: 'utf8' });
    check(test.stdout.trim() === 'None', 'the zip reads back in another zip reader with every checksum right', test.stdout + test.stderr);
  }
}

// The password page's job.
{
  const pattern = path.join(work, 'cli-default', 'square.pvp');
  await (await page.$('input#patterns')).uploadFile(pattern);
  await page.type('#password', 'secret');
  await page.type('#password2', 'secrets');
  await page.click('#protect-go');
  await page.waitForFunction(() => document.getElementById('protect-message').textContent !== '');
  check(await page.$eval('#protect-message', (e) => e.textContent) === 'The two passwords differ, no pattern was encoded. Please try again.',
    'two different passwords protect nothing');
  await page.$eval('#password2', (e) => { e.value = ''; });
  await page.type('#password2', 'secret');
  await page.click('#protect-go');
  await page.waitForSelector('#protected a[download]');
  const bytes = await download(await page.$('#protected a[download]'));
  const out = path.join(work, 'cli-protected');
  fs.mkdirSync(out);
  const passwordFile = path.join(work, 'password');
  fs.writeFileSync(passwordFile, 'secret');
  cli('protect', '-o', out, '--password-file', passwordFile, pattern);
  check(Buffer.compare(bytes, fs.readFileSync(path.join(out, 'square.pvp'))) === 0,
    'the protected copy is pvconv-cli protect\'s, byte for byte');
  check(await page.$eval('#protect-message', (e) => e.textContent) === '1 pattern protected', 'the page says how many were protected');

  // Protecting again offers the new copy in place of the old one, and two more zips of the
  // accepted patterns: of the page's blob URLs, only the last zip's may be offered by no link.
  const firstCopy = await page.$eval('#protected a[download]', (a) => a.href);
  await page.click('#protect-go');
  await page.waitForFunction((before) => {
    const link = document.querySelector('#protected a[download]');
    return link && link.href !== before;
  }, {}, firstCopy);
  await download(await page.$('#download-all'));
  await download(await page.$('#download-all'));
  const unoffered = await unofferedBlobUrls();
  check(unoffered <= 1, 'the page keeps no blob URL that it no longer offers, but the last zip\'s', `${unoffered} blob URLs offered by no link`);
}

// The whole-drawing settings are remembered by the browser.
{
  await setWhole(true);
  if (await page.$eval('#retrace', (e) => e.checked)) await page.click('#retrace');
  await page.type('#tolerance', '0.25');
  await page.$eval('#tolerance', (e) => e.dispatchEvent(new Event('change')));
  // A new load, whose requests are no requests after loading.
  ready = false;
  await page.reload();
  await page.waitForSelector('html[data-ready]');
  ready = true;
  const kept = await page.evaluate(() => [document.getElementById('whole').checked,
    document.getElementById('retrace').checked, document.getElementById('tolerance').value]);
  check(JSON.stringify(kept) === JSON.stringify([true, false, '0.25']),
    'the whole-drawing check box, its retrace option and the tolerance are remembered', JSON.stringify(kept));
}

// A browser without WebAssembly is told so, in place of the page's controls.
{
  const bare = await browser.newPage();
  await bare.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; });
  await bare.goto(`${origin}/`);
  await bare.waitForSelector('#nowasm:not([hidden])', { timeout: 10000 });
  check(await bare.$eval('#app', (e) => e.hidden) && (await bare.$eval('#nowasm', (e) => e.textContent)).includes('cannot run WebAssembly'),
    'a browser without WebAssembly gets a clear message instead of the controls');
  await bare.close();
}

check(errors.length === 0, 'no script error on the page', errors.join('\n     '));
check(lateRequests.length === 0, 'nothing is requested from the network once the page is loaded', lateRequests.join('\n     '));

await close();
console.log(failures ? `${failures} check(s) failed` : 'all checks passed');
process.exit(failures ? 1 : 0);
