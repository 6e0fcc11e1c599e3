// Hands a text the page made to the browser as a file download.
import { downloadBlob } from '../../shell/media';

export function downloadText(fileName: string, text: string, type: string): void {
  downloadBlob(fileName, new Blob([text], { type }));
}
