// The page served from a folder and opened in a headless browser, ready to convert: Debian's
// chromium (through the DevTools protocol) or Firefox ESR (through WebDriver BiDi).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from '../tools/serve.mjs';

// The browser named on a command line: `chromium`, `firefox`, or the path of either's program.
export function browserChoice(name = 'chromium') {
  const known = { chromium: '/usr/bin/chromium', firefox: '/usr/bin/firefox-esr' };
  const executablePath = known[name] ?? name;
  return { executablePath, kind: path.basename(executablePath).includes('firefox') ? 'firefox' : 'chrome' };
}

export async function openPage(site, browserName = 'chromium') {
  const { executablePath, kind } = browserChoice(browserName);
  const server = await serve(site);
  let profile = null;
  let browser;
  if (kind === 'firefox') {
    // puppeteer-core gives Firefox a fresh profile of its own and removes it afterwards.
    browser = await puppeteer.launch({ browser: 'firefox', executablePath, headless: true });
  } else {
    // A fresh profile of its own, removed afterwards, that lets one page download many files.
    profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pvconv-chromium-'));
    fs.mkdirSync(path.join(profile, 'Default'));
    fs.writeFileSync(path.join(profile, 'Default', 'Preferences'), JSON.stringify({
      profile: { default_content_setting_values: { automatic_downloads: 1 } },
    }));
    browser = await puppeteer.launch({
      executablePath,
      userDataDir: profile,
      headless: true,
      // As root (CI) chromium refuses to start with its sandbox.
      args: [...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []), '--disable-gpu'],
    });
  }
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 900 });
  const close = async () => {
    await browser.close();
    server.close();
    if (profile) fs.rmSync(profile, { recursive: true, force: true });
  };
  return { server, browser, kind, page, origin: `http://127.0.0.1:${server.address().port}`, close };
}

// Gives back download(handle): clicks the element and resolves with the bytes it downloaded.
//
// In chromium the browser saves each download under its own id in the folder, as a person's
// download. Firefox's WebDriver BiDi has no download events here, so the page itself collects
// what a click on a download link offers: a listener on the document, before the page's own,
// reads the link's bytes (its blob URL) at the moment of the click and keeps the browser from
// saving them anywhere.
export async function downloadCollector(browser, page, kind, folder) {
  if (kind === 'firefox') {
    const collect = () => {
      globalThis.pvconvDownloads = [];
      document.addEventListener('click', (event) => {
        const link = event.target instanceof Element && event.target.closest('a[download]');
        if (!link) return;
        event.preventDefault();
        const entry = { name: link.download, bytes: null, error: null };
        globalThis.pvconvDownloads.push(entry);
        fetch(link.href).then((r) => r.arrayBuffer()).then((buffer) => {
          // Base64 in slices: the bytes cross to the test as text.
          const bytes = new Uint8Array(buffer);
          let text = '';
          for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
          entry.bytes = btoa(text);
        }, (error) => { entry.error = String(error); });
      }, { capture: true });
    };
    await page.evaluateOnNewDocument(collect);
    return async (handle) => {
      const before = await page.evaluate(() => globalThis.pvconvDownloads.length);
      await handle.click();
      const done = await page.waitForFunction((n) => {
        const entry = globalThis.pvconvDownloads[n];
        return entry && (entry.bytes !== null || entry.error !== null) && entry;
      }, { timeout: 120000, polling: 50 }, before);
      const { bytes, error } = await done.jsonValue();
      if (error) throw new Error(`no download: ${error}`);
      return Buffer.from(bytes, 'base64');
    };
  }
  const session = await browser.target().createCDPSession();
  // Each download is kept under its own id, so that two of one name never meet.
  await session.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: folder, eventsEnabled: true });
  const finished = new Map();
  session.on('Browser.downloadWillBegin', (e) => finished.set(e.guid, { name: e.suggestedFilename, done: false }));
  session.on('Browser.downloadProgress', (e) => {
    if (e.state === 'completed' && finished.has(e.guid)) finished.get(e.guid).done = true;
  });
  // Chromium sometimes lets a click on a download link go by on a busy machine: a link whose
  // download has not begun after a while is clicked once more.
  return async (handle) => {
    const before = new Set(finished.keys());
    await handle.click();
    for (let waited = 0; waited < 120000; waited += 50) {
      for (const [guid, state] of finished) {
        if (!before.has(guid) && state.done) return fs.readFileSync(path.join(folder, guid));
      }
      if (waited === 10000 && [...finished.keys()].every((guid) => before.has(guid))) await handle.click();
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error('no download');
  };
}

// Converts files through input#drawings; resolves with each new drawing's element once all
// are done.
export async function convertFiles(page, files) {
  const before = await page.$$eval('#results > li', (items) => items.length);
  const input = await page.$('input#drawings');
  await input.uploadFile(...files);
  await page.waitForFunction((n) => document.querySelectorAll('#results > li[data-outcome]').length === n,
    { timeout: 600000, polling: 50 }, before + files.length);
  return (await page.$$('#results > li')).slice(before);
}
