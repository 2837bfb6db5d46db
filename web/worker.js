// Runs the conversion core (WebAssembly) off the page's thread, so the page keeps answering
// while a large drawing converts. Messages: { id, op, args } in, { id, result, memory } or
// { id, error, memory } out, memory being the bytes of the module's memory (which grows with
// the largest drawing and never shrinks). A result's arrays move to the page: the worker keeps
// nothing of it.
import createPvconv from './pvconv_web.mjs';

const core = createPvconv();
// The page learns when the module is compiled and the page is ready to convert.
core.then(() => self.postMessage({ ready: true }));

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
  try {
    const m = await core;
    const started = performance.now();
    const result = ops[op](m, args);
    result.milliseconds = performance.now() - started;
    const transfer = [];
    if (result.pattern) transfer.push(result.pattern.buffer);
    for (const key of ['path', 'leftout', 'leftoutends']) if (result[key]) transfer.push(result[key].buffer);
    self.postMessage({ id, result, memory: m.HEAP8.length }, transfer);
  } catch (error) {
    const m = await core.catch(() => null);
    self.postMessage({ id, error: String(error && error.message ? error.message : error), memory: m ? m.HEAP8.length : 0 });
  }
};
