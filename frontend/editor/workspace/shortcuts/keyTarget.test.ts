import { afterEach, describe, expect, it } from 'vitest';
import { keepsKey, overlayOpen } from './keyTarget';

const element = (html: string) => {
  const box = document.createElement('div');
  box.innerHTML = html;
  return box.firstElementChild!;
};

describe('which focused elements keep which keys from the editor', () => {
  // focused element, key, whether it keeps the key
  it.each([
    ['<input>', 's', true],
    ['<input type="text">', ' ', true],
    ['<input type="search">', 'ArrowLeft', true],
    ['<input type="number">', 'ArrowUp', true],
    ['<input type="TEXT">', 'b', true],
    ['<textarea></textarea>', 'Delete', true],
    ['<select><option>a</option></select>', 'ArrowDown', true],
    ['<div contenteditable="true"></div>', 'i', true],
    ['<input type="range">', 'ArrowLeft', true],
    ['<input type="range">', 'ArrowRight', true],
    ['<input type="range">', 'ArrowUp', true],
    ['<input type="range">', 'ArrowDown', true],
    ['<input type="range">', 'PageUp', true],
    ['<input type="range">', 'PageDown', true],
    ['<input type="range">', 'Home', true],
    ['<input type="range">', 'End', true],
    ['<div role="slider" tabindex="0"></div>', 'ArrowLeft', true],
    ['<div role="spinbutton" tabindex="0"></div>', 'PageDown', true],
    ['<input type="range">', ' ', false],
    ['<input type="range">', 'b', false],
    ['<input type="range">', 'Delete', false],
    ['<input type="checkbox">', 'ArrowLeft', false],
    ['<input type="checkbox">', ' ', false],
    ['<input type="radio">', 's', false],
    ['<input type="color">', 'i', false],
    ['<input type="file">', 'o', false],
    ['<input type="button">', ' ', false],
    ['<button>Play</button>', 'ArrowLeft', false],
    ['<div tabindex="0"></div>', 'Home', false],
  ])('%s keeps %j: %s', (html, key, keeps) => {
    expect(keepsKey(element(html), key)).toBe(keeps);
  });

  it('a press on no element, or on the window, goes to the editor', () => {
    expect(keepsKey(null, 'ArrowLeft')).toBe(false);
    expect(keepsKey(window, 'ArrowLeft')).toBe(false);
  });
});

describe('an open dialog or menu', () => {
  afterEach(() => document.body.replaceChildren());

  it.each([
    ['<div role="dialog"></div>', true],
    ['<div role="alertdialog"></div>', true],
    ['<div role="menu"></div>', true],
    ['<div aria-modal="true"></div>', true],
    ['<div role="tooltip"></div>', false],
    ['<div role="tablist"></div>', false],
  ])('%s takes the keys: %s', (html, open) => {
    document.body.append(element(html));
    expect(overlayOpen()).toBe(open);
  });
});
