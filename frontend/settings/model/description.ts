// Catalogue descriptions arrive as HTML from outside: the page shows their text only.

const BREAKS = 'br, p, div, li, h1, h2, h3, h4, h5, h6';

/** The visible text of an HTML fragment; parsed in an inert document, so nothing runs or loads. */
export function descriptionText(html: string | undefined): string {
  if (!html) return '';
  const doc = new DOMParser().parseFromString(html, 'text/html');
  doc.querySelectorAll('script, style, template').forEach((node) => node.remove());
  doc.querySelectorAll(BREAKS).forEach((node) => node.append('\n'));
  return (doc.body.textContent ?? '')
    .replace(/[ \t\r\f]+/g, ' ')
    .replace(/ *\n */g, '\n')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
}
