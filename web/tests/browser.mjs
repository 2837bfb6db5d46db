// The page served from a folder and opened in headless chromium, ready to convert.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from '../tools/serve.mjs';

export async function openPage(site, browserPath = '/usr/bin/chromium') {
  const server = await serve(site);
  // A fresh profile of its own, removed afterwards, that lets one page download many files.
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pvconv-chromium-'));
  fs.mkdirSync(path.join(profile, 'Default'));
  fs.writeFileSync(path.join(profile, 'Default', 'Preferences'), JSON.stringify({
    profile: { default_content_setting_values: { automatic_downloads: 1 } },
  }));
  const browser = await puppeteer.launch({
    executablePath: browserPath,
    userDataDir: profile,
    headless: true,
    // As root (CI) chromium refuses to start with its sandbox.
    args: [...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []), '--disable-gpu'],
  });
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 900 });
  const close = async () => {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { server, browser, page, origin: `http://127.0.0.1:${server.address().port}`, close };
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
