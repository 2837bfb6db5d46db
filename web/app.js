// The page: drawings in, patterns out, all on this computer. The core runs in worker.js.
import { makeZip } from './zip.js';
import { Preview, advance, pathFacts } from './preview.js';

const $ = (id) => document.getElementById(id);

const hasWasm = typeof WebAssembly === 'object' && typeof WebAssembly.instantiate === 'function';
if (!hasWasm) {
  $('nowasm').hidden = false;
  $('app').hidden = true;
  throw new Error('no WebAssembly');
}

// --- The worker ---------------------------------------------------------------------------

const worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
let nextId = 1;
const waiting = new Map();
worker.onmessage = (event) => {
  const { id, result, error, ready, memory } = event.data;
  // A hook for scripts: the bytes of the worker's WebAssembly memory, as it last told.
  if (memory !== undefined) document.documentElement.dataset.workerMemory = String(memory);
  if (ready) {
    // A hook for scripts: everything the page needs is loaded.
    document.documentElement.dataset.ready = 'true';
  }
  if (id === undefined) return;
  const promise = waiting.get(id);
  waiting.delete(id);
  if (error !== undefined) promise.reject(new Error(error));
  else promise.resolve(result);
};

// args go to the worker; the buffers in transfer move there instead of being copied.
function call(op, args, transfer = []) {
  return new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, { resolve, reject });
    worker.postMessage({ id, op, args }, transfer);
  });
}

// --- Settings, remembered in this browser -------------------------------------------------

const settings = [
  ['whole', 'checked', false],
  ['retrace', 'checked', true],
  ['tolerance', 'value', ''],
];
for (const [id, property, fallback] of settings) {
  const key = `pvconv.${id}`;
  const kept = localStorage.getItem(key);
  $(id)[property] = kept === null ? fallback : property === 'checked' ? kept === 'true' : kept;
  $(id).addEventListener('change', () => localStorage.setItem(key, String($(id)[property])));
}
const wholeChanged = () => {
  $('retrace').disabled = !$('whole').checked;
  $('tolerance').disabled = !$('whole').checked;
};
$('whole').addEventListener('change', wholeChanged);
wholeChanged();

// --- Drawings in --------------------------------------------------------------------------

const isDrawing = (name) => /\.(dxf|svg)$/i.test(name) && name.length > 4;

// Every file of a dropped folder, read to its end (a folder reader gives its entries in parts).
async function filesOfEntry(entry) {
  if (entry.isFile) return [await new Promise((resolve, reject) => entry.file(resolve, reject))];
  if (!entry.isDirectory) return [];
  const reader = entry.createReader();
  const entries = [];
  for (;;) {
    const part = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (!part.length) break;
    entries.push(...part);
  }
  entries.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  const files = [];
  for (const child of entries) files.push(...await filesOfEntry(child));
  return files;
}

const drop = $('drop');
drop.addEventListener('dragover', (e) => {
  e.preventDefault();
  drop.classList.add('over');
});
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', async (e) => {
  e.preventDefault();
  drop.classList.remove('over');
  const files = [];
  const entries = [...e.dataTransfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry());
  if (entries.every(Boolean)) {
    for (const entry of entries) files.push(...await filesOfEntry(entry));
  } else {
    files.push(...e.dataTransfer.files);
  }
  convertAll(files);
});
$('drawings').addEventListener('change', () => {
  const files = [...$('drawings').files];
  $('drawings').value = '';
  convertAll(files);
});

// --- Converting ---------------------------------------------------------------------------

// Every drawing of the page: { file, li, result, blob, name, state }. A pattern's bytes are
// held once, in its blob (what its download link offers); its path and left-out pieces as the
// typed arrays the worker sent, until it is declined.
const items = [];
let queue = Promise.resolve();
let pending = 0, finished = 0;
const tally = { total: 0, converted: 0, issues: 0, failed: 0 };

function options() {
  const tolerance = Number.parseFloat($('tolerance').value);
  return {
    whole: $('whole').checked,
    tolerance: Number.isFinite(tolerance) && tolerance > 0 ? tolerance : 0,
    retrace: $('retrace').checked,
  };
}

function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    if (key === 'text') node.textContent = value;
    else node.setAttribute(key, value);
  }
  node.append(...children);
  return node;
}

function showProgress() {
  const box = $('progress-box');
  box.hidden = false;
  const total = pending + finished;
  $('progress').max = Math.max(total, 1);
  $('progress').value = finished;
  $('progress-text').textContent = finished < total ? `File ${finished + 1} of ${total}` : `${finished} of ${total} files done`;
}

function convertAll(files) {
  const drawings = files.filter((file) => isDrawing(file.name));
  if (!drawings.length) {
    $('summary').textContent = 'There are no DXF files selected to convert, please revise your selection.';
    return;
  }
  const chosen = options();
  for (const file of drawings) {
    const li = element('li', { 'data-file': file.name },
      element('span', { class: 'status', text: `${file.name}: waiting` }));
    $('results').append(li);
    const item = { file, li, state: 'waiting' };
    items.push(item);
    pending++;
    queue = queue.then(() => convertOne(item, chosen));
  }
  showProgress();
  queue = queue.then(() => {
    $('summary').textContent = `Finished ${tally.total} ${tally.total === 1 ? 'file' : 'files'}: ` +
      `${tally.converted} converted, ${tally.issues} with possible issues, ${tally.failed} failed`;
  });
}

async function convertOne(item, chosen) {
  const status = item.li.querySelector('.status');
  status.textContent = `${item.file.name}: converting…`;
  let result;
  try {
    const bytes = await item.file.arrayBuffer();
    result = await call('convert', { name: item.file.name, bytes: new Uint8Array(bytes), ...chosen }, [bytes]);
  } catch (error) {
    result = { outcome: 'failed', line: `${item.file.name}: failed: ${error.message}`, reason: error.message, hint: '', figures: '', pattern: null };
  }
  if (!(result.path && result.path.length)) dropPoints(result);
  item.result = result;
  status.textContent = result.line;
  for (const text of [result.figures, result.hint && `hint: "Stitch the whole drawing" would also stitch ${result.hint}`]) {
    if (text) item.li.append(element('p', { class: 'hint', text }));
  }
  tally.total++;
  tally[result.outcome === 'converted' ? 'converted' : result.outcome === 'issues' ? 'issues' : 'failed']++;
  if (result.pattern) addPatternControls(item);
  delete result.pattern;
  item.li.dataset.outcome = result.outcome;
  pending--;
  finished++;
  showProgress();
}

// The path and the left-out pieces of a result, let go of: a drawing without a path, or one
// declined.
function dropPoints(result) {
  result.path = new Float64Array(0);
  result.leftout = new Float64Array(0);
  result.leftoutends = new Uint32Array(0);
}

// The path and then each left-out piece, as views into the arrays the worker sent: made for
// the preview when it is shown, not kept per drawing.
function plinesOf(result) {
  if (!result.path.length) return [];
  const plines = [result.path];
  let start = 0;
  for (const end of result.leftoutends) {
    plines.push(result.leftout.subarray(2 * start, 2 * end));
    start = end;
  }
  return plines;
}

// A file offered for download with a click (the zip of accepted patterns). Its blob URL lives
// until the next one is offered, so that the browser has long read it.
let offered = null;
function download(name, bytes, type = 'application/octet-stream') {
  if (offered) URL.revokeObjectURL(offered);
  offered = URL.createObjectURL(new Blob([bytes], { type }));
  const a = element('a', { href: offered, download: name });
  document.body.append(a);
  a.click();
  a.remove();
}

// The pattern under another name (null: its own) and/or reversed. One pattern's rewrites run
// one after the other, each from the bytes the one before left, so that the last name typed
// is the one it keeps. Resolves with the worker's answer ({ pattern } or { reason }),
// { unchanged: true } when there is nothing to do, or null when the pattern was declined.
function rewrite(item, name, reverse) {
  const run = (item.rewriting ?? Promise.resolve()).then(async () => {
    const target = name ?? item.name;
    if (!item.blob) return null;
    if (!reverse && target === item.name) return { unchanged: true };
    const bytes = new Uint8Array(await item.blob.arrayBuffer());
    const rewritten = await call('rewrite', { bytes, name: target, reverse }, [bytes.buffer]);
    if (!item.blob) return null;
    if (rewritten.pattern) setPattern(item, rewritten.pattern, target);
    return rewritten;
  });
  item.rewriting = run.catch(() => {});
  return run;
}

function setPattern(item, bytes, name) {
  item.blob = new Blob([bytes], { type: 'application/octet-stream' });
  item.name = name;
  if (item.link.href) URL.revokeObjectURL(item.link.href);
  item.link.href = URL.createObjectURL(item.blob);
  item.link.download = `${name}.pvp`;
  item.link.textContent = `Download ${name}.pvp`;
}

function addPatternControls(item) {
  const id = `name-${items.indexOf(item)}`;
  const input = element('input', { id, type: 'text', value: item.result.name, 'aria-describedby': `${id}-message`, spellcheck: 'false' });
  const message = element('p', { id: `${id}-message`, class: 'message', 'aria-live': 'polite' });
  const accept = element('button', { type: 'button', class: 'primary', accesskey: 'a', text: 'Accept' });
  const decline = element('button', { type: 'button', accesskey: 'd', text: 'Decline' });
  const preview = element('button', { type: 'button', text: 'Preview' });
  const state = element('span', { class: 'state', 'aria-live': 'polite' });
  item.link = element('a', {});
  const row = element('div', { class: 'pattern' },
    element('label', { for: id, text: 'Name' }), input, preview, accept, decline, item.link, state);
  item.li.append(row, message);
  item.state = 'waiting';
  item.li.dataset.state = 'waiting';
  setPattern(item, item.result.pattern, item.result.name);

  const rename = async () => {
    const typed = input.value;
    const { hint, name } = await call('nameHint', { typed });
    message.textContent = hint;
    message.classList.toggle('bad', name.includes('/'));
    if (name.includes('/')) return false;
    const rewritten = await rewrite(item, name, false);
    if (!rewritten) return false;
    if (rewritten.reason !== undefined) {
      message.textContent = rewritten.reason;
      message.classList.add('bad');
      return false;
    }
    return true;
  };
  input.addEventListener('input', () => { rename(); });
  input.addEventListener('keydown', (e) => { if (e.key === 'Enter') accept.click(); });
  accept.addEventListener('click', async () => {
    if (!(await rename())) {
      message.textContent = `The name '${input.value.trim()}' cannot be used for a file: it contains a '/'.\nPlease choose another name.`;
      message.classList.add('bad');
      input.focus();
      return;
    }
    item.state = 'accepted';
    item.li.dataset.state = 'accepted';
    state.textContent = 'Accepted';
    updateZip();
  });
  decline.addEventListener('click', () => {
    item.state = 'declined';
    item.li.dataset.state = 'declined';
    URL.revokeObjectURL(item.link.href);
    item.link.remove();
    // Nothing of a declined pattern can be used any more: its bytes and points go.
    item.blob = null;
    item.link = null;
    dropPoints(item.result);
    for (const control of [input, accept, decline, preview]) control.disabled = true;
    state.textContent = 'Declined';
    message.textContent = '';
    if (current === item) closeReview();
    updateZip();
  });
  preview.addEventListener('click', () => review(item));
}

function updateZip() {
  $('download-all').disabled = !items.some((item) => item.state === 'accepted');
}

$('download-all').addEventListener('click', async () => {
  // Two patterns accepted under one name keep both: the later one is numbered.
  const taken = new Set();
  const accepted = [];
  for (const item of items) {
    if (item.state !== 'accepted') continue;
    let name = `${item.name}.pvp`;
    for (let n = 2; taken.has(name); n++) name = `${item.name}-${n}.pvp`;
    taken.add(name);
    accepted.push({ name, blob: item.blob });
  }
  const files = await Promise.all(accepted.map(async ({ name, blob }) => ({ name, bytes: new Uint8Array(await blob.arrayBuffer()) })));
  download('patterns.zip', makeZip(files), 'application/zip');
});

// --- Preview and simulation ---------------------------------------------------------------

const preview = new Preview($('preview'), $('legend'));
let current = null;
let timer = null;

function review(item) {
  stopSimulation();
  current = item;
  $('review').hidden = false;
  $('review-name').textContent = item.file.name;
  preview.show(plinesOf(item.result));
  const path = item.result.path;
  $('scrub').max = String(path.length / 2);
  $('scrub').value = $('scrub').max;
  $('facts').textContent = pathFacts(path);
  $('review').scrollIntoView({ block: 'nearest' });
  $('preview').focus();
}

// The preview closed, holding no drawing's points.
function closeReview() {
  stopSimulation();
  current = null;
  preview.show([]);
  $('review').hidden = true;
}

function stopSimulation() {
  clearInterval(timer);
  timer = null;
  $('pause').disabled = true;
  $('pause').textContent = 'Pause';
}

function tick() {
  const path = current.result.path;
  let position = Number($('scrub').value);
  for (let n = Number($('speed').value); n > 0 && position < path.length / 2; n--) position = advance(path, position);
  $('scrub').value = String(position);
  preview.shown = position;
  preview.draw();
  if (position >= path.length / 2) stopSimulation();
}

$('simulate').addEventListener('click', () => {
  if (!current) return;
  stopSimulation();
  $('scrub').value = '0';
  $('pause').disabled = false;
  timer = setInterval(tick, 30);
});
$('pause').addEventListener('click', () => {
  if (timer) {
    clearInterval(timer);
    timer = null;
    $('pause').textContent = 'Resume';
  } else {
    timer = setInterval(tick, 30);
    $('pause').textContent = 'Pause';
  }
});
$('scrub').addEventListener('input', () => {
  preview.shown = Number($('scrub').value);
  preview.draw();
});
$('zoom-in').addEventListener('click', () => preview.zoomBy(1.25));
$('zoom-out').addEventListener('click', () => preview.zoomBy(0.8));
$('zoom-fit').addEventListener('click', () => preview.fit());
$('reverse').addEventListener('click', async () => {
  const item = current;
  if (!item || !item.blob) return;
  const rewritten = await rewrite(item, null, true);
  if (!rewritten || !rewritten.pattern) return;
  const path = item.result.path;
  const reversed = new Float64Array(path.length);
  for (let i = 0; i < path.length; i += 2) {
    reversed[path.length - 2 - i] = path[i];
    reversed[path.length - 1 - i] = path[i + 1];
  }
  item.result.path = reversed;
  if (current === item) {
    preview.plines = plinesOf(item.result);
    preview.draw();
  }
});

// --- Password protection ------------------------------------------------------------------

$('protect-form').addEventListener('submit', async (e) => {
  e.preventDefault();
  const say = (text) => { $('protect-message').textContent = text; };
  const files = [...$('patterns').files];
  const password = $('password').value;
  if (!files.length) return say('There are no files selected to encode with a password, please revise your selection.');
  if (!password) return say('The password you have entered is invalid...');
  if ($('password2').value !== password) return say('The two passwords differ, no pattern was encoded. Please try again.');
  const list = $('protected');
  // The copies of an earlier run are no longer offered: their blob URLs go with them.
  for (const link of list.querySelectorAll('a[href]')) URL.revokeObjectURL(link.href);
  list.replaceChildren();
  const failed = [];
  for (const file of files) {
    const result = await call('protect', { bytes: new Uint8Array(await file.arrayBuffer()), password });
    if (result.pattern) {
      const href = URL.createObjectURL(new Blob([result.pattern], { type: 'application/octet-stream' }));
      list.append(element('li', { 'data-file': file.name }, element('a', { href, download: file.name, text: `Download ${file.name}` })));
    } else {
      failed.push(file.name);
      list.append(element('li', { 'data-file': file.name, text: `${file.name}: ${result.reason}` }));
    }
  }
  const done = files.length - failed.length;
  say(failed.length === 0
    ? (done === 1 ? '1 pattern protected' : `${done} patterns protected`)
    : `${done} of ${files.length} patterns encoded with password. These files could not be protected: ${failed.join(', ')}`);
});
