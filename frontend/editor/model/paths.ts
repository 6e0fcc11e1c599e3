/** The last component of a server path, which may use "/" or "\". */
export function lastPathComponent(path: string): string {
  return path.split(/[\\/]/).pop() ?? '';
}
