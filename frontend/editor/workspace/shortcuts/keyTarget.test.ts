import { afterEach, describe, expect, it } from 'vitest';
import { isTextEntry, overlayOpen } from './keyTarget';

const element = (html: string) => {
  const box = document.createElement('div');
  box.innerHTML = html;
  return box.firstElementChild!;
};

describe('which focused elements keep the keys from the editor', () => {
  it.each([
    ['<input>', true],
    ['<input type="text">', true],
    ['<input type="search">', true],
    ['<input type="number">', true],
    ['<input type="TEXT">', true],
    ['<textarea></textarea>', true],
    ['<select><option>a</option></select>', true],
    ['<div contenteditable="true"></div>', true],
    ['<input type="range">', false],
    ['<input type="checkbox">', false],
    ['<input type="radio">', false],
    ['<input type="color">', false],
    ['<input type="file">', false],
    ['<input type="button">', false],
    ['<button>Play</button>', false],
    ['<div tabindex="0"></div>', false],
  ])('%s: %s', (html, keeps) => {
    expect(isTextEntry(element(html))).toBe(keeps);
  });

  it('a press on no element, or on the window, goes to the editor', () => {
    expect(isTextEntry(null)).toBe(false);
    expect(isTextEntry(window)).toBe(false);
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
