// The page's speed against the native tool, and the size of its first load.
//
//   node bench.mjs --site build-web/site --cli BUILD/bin/pvconv-cli --workloads BUILD/bin/pvconv_make_workloads
//
// Converts each 100,000-segment workload in the page (from the file input to the drawing's
// outcome, as a person waits for it) and with pvconv-cli convert (the whole process), the
// median of three runs each, and prints the ratio next to its target (at most 2); then the
// first load's files compressed with gzip -9 next to theirs (under 1 MB).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { openPage } from './browser.mjs';

const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, arg, i, all) => {
  if (arg.startsWith('--')) pairs.push([arg.slice(2), all[i + 1]]);
  return pairs;
}, []));
const site = path.resolve(args.site ?? 'build-web/site');
const runs = Number(args.runs ?? 3);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pvconv-web-bench-'));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
let missed = 0;
function report(what, value, op, target) {
  const met = op === '<=' ? value <= target : value < target;
  if (!met) missed++;
  console.log(`  ${what}: ${value} (target ${op} ${target}) ${met ? 'met' : 'MISSED'}`);
}

const workloads = ['chain', 'scattered', 'dashed', 'gaps', 'arcs'];
const made = spawnSync(args.workloads, [work, ...workloads.map((w) => `${w}:100000`)], { stdio: 'inherit' });
if (made.status !== 0) throw new Error('the workloads were not made');

const { page, origin, close } = await openPage(site);
await page.goto(`${origin}/`);
await page.waitForSelector('html[data-ready]', { timeout: 30000 });

// Milliseconds from choosing the file to its outcome, measured in the page.
async function pageTime(file) {
  const timing = page.evaluate(() => new Promise((resolve) => {
    const input = document.getElementById('drawings');
    const count = document.querySelectorAll('#results > li').length;
    let start = 0;
    input.addEventListener('change', () => { start = performance.now(); }, { capture: true, once: true });
    const observer = new MutationObserver(() => {
      const item = document.querySelectorAll('#results > li')[count];
      if (item && item.hasAttribute('data-outcome')) {
        observer.disconnect();
        resolve(performance.now() - start);
      }
    });
    observer.observe(document.getElementById('results'), { subtree: true, childList: true, attributes: true });
  }));
  await (await page.$('input#drawings')).uploadFile(file);
  return timing;
}

function nativeTime(file) {
  const started = process.hrtime.bigint();
  const run = spawnSync(args.cli, ['convert', '-j', '1', '-o', work, file]);
  if (run.status !== 0) throw new Error(`pvconv-cli failed on ${file}`);
  return Number(process.hrtime.bigint() - started) / 1e6;
}

console.log('The web page against pvconv-cli (100,000 segments, median of ' + runs + ' runs):');
let worst = 0;
for (const w of workloads) {
  const file = path.join(work, `${w}_100000.dxf`);
  const native = median(Array.from({ length: runs }, () => nativeTime(file)));
  const inPage = [];
  for (let i = 0; i < runs; i++) inPage.push(await pageTime(file));
  const ratio = median(inPage) / native;
  worst = Math.max(worst, ratio);
  report(`${w} 100,000: page / native (${median(inPage).toFixed(0)} / ${native.toFixed(0)} ms)`, Number(ratio.toFixed(2)), '<=', 2);
}
await close();

// What the first visit loads: the page, its scripts and styles, the module and its code.
const firstLoad = ['index.html', 'style.css', 'app.js', 'preview.js', 'zip.js', 'worker.js', 'pvconv_web.mjs', 'pvconv_web.wasm'];
const compressed = firstLoad.reduce((sum, name) =>
  sum + zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length, 0);
report('first load, gzip -9 (KB)', Number((compressed / 1024).toFixed(1)), '<', 1024);
fs.rmSync(work, { recursive: true, force: true });
console.log(missed ? `${missed} web target(s) missed.` : 'Every web target met.');
process.exit(missed ? 1 : 0);
