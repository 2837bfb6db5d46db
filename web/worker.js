// Runs the conversion core (WebAssembly) off the page's thread, so the page keeps answering
// while a large drawing converts. Messages: { id, op, args } in, { id, result, memory } or
// { id, error, memory } out, memory being the bytes of the module's memory; { ready, memory }
// once the module is loaded and { memory } when it is renewed. A result's arrays move to the
// page: the worker keeps nothing of it.
import createPvconv from './pvconv_web.mjs';

// The module's memory grows with the largest drawing it has converted and never shrinks: once
// it passes this size, the next drawing gets a fresh instance of the module, with a memory of
// its own, and the old one is let go. So does the drawing after one whose conversion threw (ran
// out of memory, say), which leaves the instance unfit for another.
const MEMORY_LIMIT = 256 * 1024 * 1024;

// The module compiled once, at load: each instance is made from it without asking the network
// again. Compiled while it downloads where the server names it application/wasm, else from its
// bytes.
const wasmFile = new URL('./pvconv_web.wasm', import.meta.url);
const compiled = WebAssembly.compileStreaming(fetch(wasmFile))
  .catch(() => fetch(wasmFile).then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
const instance = () => createPvconv({
  instantiateWasm(imports, receive) {
    compiled.then(async (module) => receive(await WebAssembly.instantiate(module, imports), module));
    return {};
  },
});

let core = instance();
// The page learns when the module is compiled and the page is ready to convert.
core.then((m) => self.postMessage({ ready: true, memory: m.HEAP8.length }));

function renew() {
  core = instance();
  core.then((m) => self.postMessage({ memory: m.HEAP8.length }));
}

const ops = {
  convert: (m, { name, bytes, whole, tolerance, retrace }) =>
    m.convert(name, bytes, whole, tolerance, retrace),
  rewrite: (m, { bytes, name, reverse }) => m.rewrite(bytes, name, reverse),
  protect: (m, { bytes, password }) => m.protect(bytes, password),
  info: (m, { name, bytes }) => m.info(name, bytes),
  nameHint: (m, { typed }) => ({ hint: m.nameHint(typed), name: m.normalName(typed) }),
};

self.onmessage = async (event) => {
  const { id, op, args } = event.data;
  let m = null;
  try {
    m = await core;
    const started = performance.now();
    const result = ops[op](m, args);
    result.milliseconds = performance.now() - started;
    const transfer = [];
    if (result.pattern) transfer.push(result.pattern.buffer);
    for (const key of ['path', 'leftout', 'leftoutends']) if (result[key]) transfer.push(result[key].buffer);
    self.postMessage({ id, result, memory: m.HEAP8.length }, transfer);
    if (m.HEAP8.length > MEMORY_LIMIT) renew();
  } catch (error) {
    self.postMessage({ id, error: String(error && error.message ? error.message : error), memory: m ? m.HEAP8.length : 0 });
    if (m) renew();
  }
};
