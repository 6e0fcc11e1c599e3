// Local previews of uploaded files. They stay valid for the page's lifetime, as a
// preview may outlive the panel that made it (a frame kept in the face-swap store).
export function localPreview(file: Blob): string {
  return typeof URL.createObjectURL === 'function' ? URL.createObjectURL(file) : '';
}

/** Runs a picked file through `take` and empties the chooser so the same file can be chosen again. */
export function takeChosenFile(input: HTMLInputElement, take: (file: File) => void): void {
  const file = input.files?.[0];
  input.value = '';
  if (file) take(file);
}
