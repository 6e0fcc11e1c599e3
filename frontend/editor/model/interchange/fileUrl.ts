// file: URLs for paths on the server's machine, which may be a Windows drive path, a UNC
// share or a POSIX path.

// A lone surrogate cannot be percent-encoded; it stands for a character lost anyway.
const loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

const encodeSegment = (segment: string) => encodeURIComponent(segment.replace(loneSurrogate, '\uFFFD'));

export function fileUrl(path: string): string {
  const slashed = path.replace(/\\/g, '/');
  const unc = /^\/\/([^/]+)(\/.*)?$/.exec(slashed);
  if (unc) return `file://${encodeSegment(unc[1])}${(unc[2] ?? '').split('/').map(encodeSegment).join('/')}`;
  const drive = /^([A-Za-z]:)(\/.*)?$/.exec(slashed);
  if (drive) return `file:///${drive[1]}${(drive[2] ?? '/').split('/').map(encodeSegment).join('/')}`;
  return `file://${slashed.startsWith('/') ? '' : '/'}${slashed.split('/').map(encodeSegment).join('/')}`;
}
