import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeServer } from '../test/fakeServer';
import { openExternal } from './openExternal';

afterEach(() => vi.unstubAllGlobals());

describe('openExternal', () => {
  it.each([
    ['https://example.org/a', true],
    ['http://example.org', true],
    ['javascript:alert(1)', false],
    ['file:///etc/passwd', false],
    ['ms-settings:', false],
    ['not an address', false],
  ])('%s goes to the server: %s', async (url, sent) => {
    const server = installFakeServer({ 'POST /api/open-external': { json: { ok: true } } });
    const event = { preventDefault: vi.fn() };
    await openExternal(url, event);
    expect(event.preventDefault).toHaveBeenCalled();
    expect(server.sent('POST', '/api/open-external').map((r) => r.body)).toEqual(sent ? [{ url }] : []);
  });

  it('opens a new window only when the request itself fails', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    installFakeServer({ 'POST /api/open-external': { status: 500, json: {} } });
    await openExternal('https://example.org/a');
    expect(open).not.toHaveBeenCalled();
    vi.stubGlobal('fetch', vi.fn().mockRejectedValue(new TypeError('Failed to fetch')));
    await openExternal('https://example.org/a');
    expect(open).toHaveBeenCalledWith('https://example.org/a', '_blank', 'noopener');
    await openExternal('javascript:alert(1)');
    expect(open).toHaveBeenCalledTimes(1);
  });
});
