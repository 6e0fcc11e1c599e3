import { afterEach, describe, expect, it, vi } from 'vitest';
import { FALLBACK_WORDING, friendlyError } from './friendlyError';

const GPU = 'Out of GPU memory — try a smaller resolution or close other apps';
const MODEL = 'Required model not found — check model setup';
const UNREACHABLE = 'Backend unreachable — is the server running?';
const TIMEOUT = 'Operation timed out — try again';
const INVALID = 'Invalid input — check your settings';
const DENIED = 'Access denied';
const TOO_MANY = 'Too many requests — wait a moment';
const DISK = 'Disk space low — free up storage';

afterEach(() => vi.restoreAllMocks());

describe('friendlyError wording', () => {
  it.each([
    ['CUDA error: out of memory', GPU],
    ['torch.cuda.OutOfMemoryError: tried to allocate 2 GiB', GPU],
    ['OOM while decoding', GPU],
    ['CUDA failed to alloc 512 MiB', GPU],
    ['VRAM exhausted', GPU],
    ['Zoom-out failed: bad crop', FALLBACK_WORDING],
    ['Bloom filter in room 4', FALLBACK_WORDING],
    ['Model file not found', MODEL],
    ['FileNotFoundError: weights.safetensors', MODEL],
    ['[Errno 2] No such file or directory', MODEL],
    ['connect ECONNREFUSED 127.0.0.1:8000', UNREACHABLE],
    ['Failed to fetch', UNREACHABLE],
    ['Load failed', UNREACHABLE],
    ['NetworkError when attempting to fetch resource.', UNREACHABLE],
    ['fetch failed', UNREACHABLE],
    ['Request timed out', TIMEOUT],
    ['TimeoutError: read', TIMEOUT],
    ['deadline exceeded', TIMEOUT],
    ['Validation error on width', INVALID],
    ['invalid sampler parameter', INVALID],
    ['Request failed (422)', INVALID],
    ['Request failed (401)', DENIED],
    ['403 Forbidden', DENIED],
    ['Unauthorized', DENIED],
    ['HTTP 429', TOO_MANY],
    ['rate limited by catalogue', TOO_MANY],
    ['No space left on device', DISK],
    ['Disk is out of space', DISK],
    // Status numbers only count as whole numbers.
    ['seed 14290 gave a blank frame', FALLBACK_WORDING],
    ['ratio 1.429 rejected', FALLBACK_WORDING],
    ['4011 frames decoded, then crash', FALLBACK_WORDING],
    ['Generation failed', FALLBACK_WORDING],
    // An underscore separates words, as in the server's error codes.
    ['validation_error: width', INVALID],
    ['timeout_error', TIMEOUT],
    ['CUDA_ERROR_OUT_OF_MEMORY', GPU],
    ['cuda_oom', GPU],
    ['model_not_found: flux', MODEL],
    ['FILE_NOT_FOUND_ERROR', MODEL],
    ['rate_limited', TOO_MANY],
    ['no_space_left', DISK],
    ['zoom_out failed', FALLBACK_WORDING],
    ['seed_14290 rejected', FALLBACK_WORDING],
    // The first matching row wins.
    ['VRAM allocation timed out', GPU],
  ])('%s', (message, wording) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(friendlyError(new Error(message))).toBe(wording);
  });

  it('takes plain values and logs the context', () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(friendlyError('HTTP 429', 'Queue')).toBe(TOO_MANY);
    expect(log).toHaveBeenCalledWith('[Queue]', 'HTTP 429');
    friendlyError(new Error('x'));
    expect(log).toHaveBeenLastCalledWith('[Error]', expect.any(Error));
  });
});
