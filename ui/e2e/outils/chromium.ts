// Debian's Chromium driven by playwright-core; never a downloaded browser.
import { chromium, type Browser, type LaunchOptions } from 'playwright-core';

export const DRAPEAUX_CHROMIUM = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

/** Also for persistent contexts, which are launched apart. */
export const OPTIONS_CHROMIUM: LaunchOptions = {
  executablePath: process.env.KORVEL_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: DRAPEAUX_CHROMIUM,
};

export function lancerChromium(): Promise<Browser> {
  return chromium.launch(OPTIONS_CHROMIUM);
}
