// Which key presses the editor's shortcuts leave alone: those typed into a field that takes
// text, and every press while a dialog or menu is open (it has the keys until it closes).
// Sliders, check boxes and buttons don't count as fields: after a click on the zoom slider
// Space still plays.

// Input types that take typed text; the rest (range, checkbox, radio, color, file, buttons)
// take no letters.
const textTypes = new Set([
  '',
  'text',
  'search',
  'email',
  'url',
  'tel',
  'password',
  'number',
  'date',
  'datetime-local',
  'month',
  'week',
  'time',
]);

export function isTextEntry(target: EventTarget | null): boolean {
  if (!target || typeof (target as Element).tagName !== 'string') return false;
  const element = target as HTMLElement;
  switch (element.tagName) {
    case 'INPUT':
      return textTypes.has((element.getAttribute('type') ?? '').toLowerCase());
    case 'TEXTAREA':
    case 'SELECT':
      return true;
    default:
      return element.isContentEditable === true || element.getAttribute?.('contenteditable') === 'true';
  }
}

const overlays = '[role="dialog"], [role="alertdialog"], [role="menu"], [aria-modal="true"]';

/** Whether a dialog or menu is open anywhere on the page. */
export const overlayOpen = (doc: Document = document): boolean => doc.querySelector(overlays) !== null;
