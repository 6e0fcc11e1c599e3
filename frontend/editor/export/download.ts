// Hands a text the page made to the browser as a file download.
export function downloadText(fileName: string, text: string, type: string): void {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.click();
  // After the click has started the download; revoking at once can cancel it in some engines.
  setTimeout(() => URL.revokeObjectURL(url), 0);
}
