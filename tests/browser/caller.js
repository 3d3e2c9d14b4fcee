// A caller in a real browser for the browser test: Debian's Chromium, headless, driven by
// playwright-core. Commands come one a line on standard input and each answer ends with a line
// "end" (or "error ..."):
//   open URL        the door's page in a tab, until its terminal is there
//   type TEXT       typed key by key, as a person types
//   press KEY       one key by its name (Enter, Backspace, ArrowUp, Space)
//   screen          25 lines "row <text>", then 25 lines "colours <hex>": per cell the PC
//                   foreground (two digits, 16 added when it blinks) and background (one digit)
//   status          the line under the terminal
//   visit URL       what another tab finds there (status and text), the tab closed again
//   shot PATH       a picture of the page
//   close           the caller closes the tab (a hang-up)
//   quit            the browser ends
'use strict';

const readline = require('readline');
const { chromium } = require('playwright-core');

const executablePath = process.env.CHROMIUM || '/usr/bin/chromium';
let browser = null;
let page = null;

function say(text) {
  process.stdout.write(text + '\n');
}

// Read in the page: the terminal's cells as the caller sees them.
function readScreen() {
  // ANSI colour index to PC colour.
  const pcFromAnsi = [0, 4, 2, 6, 1, 5, 3, 7];
  const term = window.docklog.term;
  const buffer = term.buffer.active;
  const rows = [];
  const colours = [];
  let cell;
  for (let y = 0; y < term.rows; ++y) {
    const line = buffer.getLine(buffer.viewportY + y);
    let text = '';
    let hex = '';
    for (let x = 0; x < term.cols; ++x) {
      cell = line ? line.getCell(x, cell) : undefined;
      const chars = cell ? cell.getChars() : '';
      text += chars === '' ? ' ' : chars;
      let fore = 7;
      let back = 0;
      if (cell && cell.isFgPalette()) {
        const index = cell.getFgColor();
        fore = pcFromAnsi[index & 7] + (index >= 8 ? 8 : 0);
      }
      if (cell && cell.isBold()) fore |= 8;
      if (cell && cell.isBlink()) fore += 16;
      if (cell && cell.isBgPalette()) back = pcFromAnsi[cell.getBgColor() & 7];
      hex += fore.toString(16).padStart(2, '0') + back.toString(16);
    }
    rows.push(text);
    colours.push(hex);
  }
  return { rows, colours };
}

async function run(command, argument) {
  switch (command) {
    case 'open':
      if (!browser) {
        browser = await chromium.launch({ executablePath, args: ['--no-sandbox'] });
      }
      page = await browser.newPage({ viewport: { width: 768, height: 480 } });
      await page.goto(argument);
      await page.waitForFunction(() => window.docklog && window.docklog.term, null, {
        timeout: 10000,
      });
      break;
    case 'type':
      await page.keyboard.type(argument, { delay: 5 });
      break;
    case 'press':
      await page.keyboard.press(argument);
      break;
    case 'screen': {
      const { rows, colours } = await page.evaluate(readScreen);
      for (const row of rows) say('row ' + row);
      for (const row of colours) say('colours ' + row);
      break;
    }
    case 'status':
      say('status ' + (await page.locator('#status').innerText()));
      break;
    case 'visit': {
      const other = await browser.newPage();
      const response = await other.goto(argument);
      const text = (await other.locator('body').innerText()).replace(/\n/g, ' ');
      say('visit ' + (response ? response.status() : 0) + ' ' + text);
      await other.close();
      break;
    }
    case 'shot':
      await page.screenshot({ path: argument });
      break;
    case 'close':
      await page.close();
      page = null;
      break;
    case 'quit':
      if (browser) await browser.close();
      browser = null;
      say('end');
      process.exit(0);
      break;
    default:
      throw new Error('unknown command ' + command);
  }
}

async function main() {
  const lines = readline.createInterface({ input: process.stdin });
  for await (const line of lines) {
    const space = line.indexOf(' ');
    const command = space < 0 ? line : line.slice(0, space);
    const argument = space < 0 ? '' : line.slice(space + 1);
    try {
      await run(command, argument);
      say('end');
    } catch (error) {
      say('error ' + String(error.message || error).replace(/\n/g, ' '));
    }
  }
  if (browser) await browser.close();
}

main();
