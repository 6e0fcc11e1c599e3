/** Where an arrow, Home or End moves the focus among a menu's items; null for other keys. */
export function menuKeyTarget<T>(items: readonly T[], current: unknown, key: string): T | null {
  if (items.length === 0) return null;
  const at = items.indexOf(current as T);
  switch (key) {
    case 'ArrowDown':
      return items[(at + 1) % items.length];
    case 'ArrowUp':
      return items[(at <= 0 ? items.length : at) - 1];
    case 'Home':
      return items[0];
    case 'End':
      return items[items.length - 1];
    default:
      return null;
  }
}
