// Vite plugin that gives the page the studio's icon, written into index.html itself: a
// browser then asks the server for no /favicon.ico, and the host's asset table stays as it is.
import { readFileSync } from 'node:fs';
import type { Plugin } from 'vite';

export function studioIcon(pngPath: string): Plugin {
  return {
    name: 'ostrelo-studio-icon',
    transformIndexHtml() {
      const href = `data:image/png;base64,${readFileSync(pngPath).toString('base64')}`;
      return [{ tag: 'link', attrs: { rel: 'icon', type: 'image/png', href }, injectTo: 'head' }];
    },
  };
}
