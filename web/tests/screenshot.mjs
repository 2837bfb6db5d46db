// The README's picture of the web page: drawings converted, one previewed.
//   node screenshot.mjs --site build-web/site --out docs/web.png DRAWING...
import path from 'node:path';
import { convertFiles, openPage } from './browser.mjs';

const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const at = argv.indexOf(`--${name}`);
  return at < 0 ? fallback : argv.splice(at, 2)[1];
};
const site = path.resolve(option('site', 'build-web/site'));
const out = path.resolve(option('out', 'docs/web.png'));
const { page, origin, close } = await openPage(site);
await page.setViewport({ width: 1000, height: 1200 });
await page.goto(`${origin}/`);
await page.waitForSelector('html[data-ready]');
const items = await convertFiles(page, argv.map((file) => path.resolve(file)));
for (const item of items) {
  const preview = await item.$('.pattern button:not(.primary)');
  if (preview) {
    await preview.click();
    break;
  }
}
await page.waitForSelector('#review:not([hidden])');
await page.evaluate(() => window.scrollTo(0, 0));
await page.screenshot({ path: out, fullPage: true });
await close();
console.log(out);
