// Files that pass the page's picture check: the bytes of a real 1x1 PNG under any name.
export const ONE_PIXEL_PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

export const pngBytes = () => Uint8Array.from(atob(ONE_PIXEL_PNG), (c) => c.charCodeAt(0));

export const pngFile = (name = 'frame.png') => new File([pngBytes()], name, { type: 'image/png' });
