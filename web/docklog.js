// The caller's terminal: 80 x 25 in the VGA font with the PC's sixteen colours. The door's bytes
// arrive as UTF-8 (its line turns code page 437 into Unicode); the keys go back as the bytes a
// terminal sends (Enter CR, Backspace DEL, arrows ESC [ A-D).
'use strict';

(async function () {
  const status = document.getElementById('status');

  // The VGA palette in ANSI order: the door's colours as a PC showed them.
  const theme = {
    foreground: '#aaaaaa', background: '#000000', cursor: '#aaaaaa', cursorAccent: '#000000',
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
    brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
  };

  // The cells are measured with the font, so it must be there first.
  try {
    await document.fonts.load('16px DocklogVGA');
  } catch (e) {
    // A missing font leaves the browser's monospace font.
  }

  const term = new Terminal({
    cols: 80,
    rows: 25,
    fontFamily: 'DocklogVGA, monospace',
    fontSize: 16,
    lineHeight: 1,
    letterSpacing: 0,
    fontWeight: 'normal',
    fontWeightBold: 'normal',
    drawBoldTextInBrightColors: true,
    minimumContrastRatio: 1,
    // Box and block characters drawn to fill their cells, without gaps between them.
    customGlyphs: true,
    cursorStyle: 'underline',
    cursorBlink: true,
    scrollback: 0,
    theme,
  });
  term.open(document.getElementById('terminal'));
  // The door's window is rows 1-24: on its own screen the 25th row is the sysop's status line.
  // Scrolling in the same rows keeps every screen where the door put it.
  term.write('\x1b[1;24r');
  try {
    term.loadAddon(new CanvasAddon.CanvasAddon());
  } catch (e) {
    // Without a canvas the terminal draws with the page's own elements.
  }
  // What the terminal shows, for whoever inspects the page.
  window.docklog = { term };

  const url = new URL('line', window.location.href);
  url.protocol = url.protocol === 'https:' ? 'wss:' : 'ws:';
  const socket = new WebSocket(url.href);
  socket.binaryType = 'arraybuffer';
  let connected = false;

  socket.addEventListener('open', () => {
    connected = true;
    status.textContent = '';
    term.focus();
  });
  socket.addEventListener('message', (event) => {
    term.write(new Uint8Array(event.data));
  });
  socket.addEventListener('close', () => {
    status.textContent = connected
      ? 'The call has ended.'
      : 'The door did not answer: the node may be busy with another caller.';
  });

  // Keys as bytes; characters the door's code page cannot take from a keyboard are left out.
  term.onData((text) => {
    if (socket.readyState !== WebSocket.OPEN) return;
    const bytes = [];
    for (const ch of text) {
      const code = ch.codePointAt(0);
      if (code < 0x80) bytes.push(code);
    }
    if (bytes.length > 0) socket.send(new Uint8Array(bytes));
  });
})();
