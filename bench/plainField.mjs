// The reference of the typing figures: a plain field of the same kind holding the same text,
// laid over the same page and typed into the same way, then taken away.

/** Adds the plain field, focused with the caret at its end; `kind` is "textarea", "input" or "editable". */
export async function addPlainField(page, kind, text) {
  await page.evaluate(
    ([kind, text]) => {
      const field = document.createElement(kind === 'editable' ? 'div' : kind);
      field.id = 'bench-plain-field';
      field.style.cssText = 'position:fixed;left:8px;top:8px;width:480px;height:160px;z-index:2147483647;background:#fff;color:#000';
      if (kind === 'editable') {
        field.contentEditable = 'true';
        field.textContent = text;
      } else field.value = text;
      document.body.append(field);
      field.focus();
      if (kind === 'editable') getSelection().selectAllChildren(field), getSelection().collapseToEnd();
      else field.setSelectionRange(text.length, text.length);
    },
    [kind, text],
  );
}

export const removePlainField = (page) => page.evaluate(() => document.getElementById('bench-plain-field')?.remove());

/**
 * Per-key time of `keys` inserts into the focused field, each followed by a task yield (no timer
 * clamping): what the composer and panel benches time in their own fields.
 */
export const typeKeys = (page, keys) =>
  page.evaluate(async (keys) => {
    const yieldTask = () =>
      new Promise((r) => {
        const c = new MessageChannel();
        c.port1.onmessage = r;
        c.port2.postMessage(0);
      });
    const t0 = performance.now();
    for (let i = 0; i < keys; i++) {
      document.execCommand('insertText', false, i % 8 === 7 ? ' ' : 'a');
      await yieldTask();
    }
    return (performance.now() - t0) / keys;
  }, keys);

/** Per-key time in a plain field of `kind` holding `text`. */
export async function plainFieldKeys(page, kind, text, keys) {
  await addPlainField(page, kind, text);
  try {
    return await typeKeys(page, keys);
  } finally {
    await removePlainField(page);
  }
}
