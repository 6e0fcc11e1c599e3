// Which key presses the editor's shortcuts leave alone: those typed into a field that takes
// text, the keys a focused slider steps by, and every press while a dialog or menu is open (it
// has the keys until it closes). Other keys pass a slider, check box or button by: after a
// click on the zoom slider Space still plays, while its arrows zoom.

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

function isTextEntry(target: EventTarget | null): boolean {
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

/** The keys a slider or spin button moves its own value by. */
const stepKeys = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End']);

function isStepper(target: EventTarget | null): boolean {
  if (!target || typeof (target as Element).tagName !== 'string') return false;
  const element = target as HTMLElement;
  if (element.tagName === 'INPUT') return (element.getAttribute('type') ?? '').toLowerCase() === 'range';
  const role = element.getAttribute?.('role');
  return role === 'slider' || role === 'spinbutton';
}

/** Whether the focused element takes this key itself, so the editor's shortcuts stand aside. */
export function keepsKey(target: EventTarget | null, key: string): boolean {
  return isTextEntry(target) || (stepKeys.has(key) && isStepper(target));
}

const overlays = '[role="dialog"], [role="alertdialog"], [role="menu"], [aria-modal="true"]';

/** Whether a dialog or menu is open anywhere on the page. */
export const overlayOpen = (doc: Document = document): boolean => doc.querySelector(overlays) !== null;
