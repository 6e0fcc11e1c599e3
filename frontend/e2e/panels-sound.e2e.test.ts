// The sound studio in Chromium against the real stand-in: music with lyrics, a preset voice,
// saved voices that outlive a server restart, and a microphone recording as a clone reference.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { silentWav } from './fixtureFiles';
import { ORIGIN, recordPosts, saveScreenshot, toast } from './harness';
import { studioLifecycle } from './studioLifecycle';
import { CLIENT_HEADERS } from '../shell/api/config';

const studio = studioLifecycle({
  pelmar: { warmupSeconds: 0 },
  open: true,
  browserArgs: ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'],
});

const panel = (page: Page) => page.getByTestId('sound-panel');

/** Loads the page again after a restart; the landing stays dismissed for the session. */
async function reopen(page: Page) {
  await page.goto(`${ORIGIN}/`);
  await page.locator('button[data-mode="harnoval"]').first().waitFor();
}

async function openSound(page: Page, tab: 'Music' | 'Voice' | 'Video to Audio') {
  await page.locator('button[data-mode="harnoval"]').first().click();
  await panel(page).getByRole('tab', { name: tab }).click();
}

const savedVoices = async () =>
  (
    (await (await fetch(`${ORIGIN}/api/harnoval/voice/speakers`, { headers: CLIENT_HEADERS })).json()) as {
      saved_voices: { id: string; name: string }[];
    }
  ).saved_voices;

describe('sound studio in Chromium', () => {
  it('queues music with lyrics and plays the finished track on the canvas', async () => {
    const { page } = studio.browser;
    const posts = recordPosts(page, '/api/harnoval/music/generate');
    await openSound(page, 'Music');
    await panel(page).getByLabel('Music description').fill('lofi piano, rain, warm');
    await panel(page).getByRole('button', { name: 'Add lyrics' }).click();
    await panel(page).getByLabel('Lyrics').fill('[Verse 1]\nSoft rain on the window');
    await saveScreenshot(page, 'panel-sound-music');
    await panel(page)
      .getByRole('button', { name: /^Generate Music/ })
      .click();
    await toast(page, 'Music generation queued').waitFor();
    expect(posts[0].body).toMatchObject({
      prompt: 'lofi piano, rain, warm',
      lyrics: '[Verse 1]\nSoft rain on the window',
      music_mode: 'generate',
    });
    const audio = page.getByTestId('output-canvas').locator('audio');
    await audio.waitFor();
    await expect
      .poll(() => audio.evaluate((a: HTMLAudioElement) => a.duration), { message: 'the sound has loaded with its length' })
      .toBeGreaterThan(1);
    // The player is wide enough for its play button and time line, not shrunk to its frame.
    expect((await audio.boundingBox())?.width).toBeGreaterThan(300);
  });

  it('speaks with a voice preset as a clone of its own reference', async () => {
    const { page } = studio.browser;
    const posts = recordPosts(page, '/api/harnoval/voice/generate');
    await openSound(page, 'Voice');
    const voice = panel(page).getByLabel('Voice', { exact: true });
    await expect.poll(() => voice.locator('option').count(), { message: 'the voice list holds the presets' }).toBeGreaterThan(1);
    const presetValue = await voice.locator('option[value^="vp:"]').first().getAttribute('value');
    await voice.selectOption(presetValue!);
    await panel(page).getByLabel('Text to speak').fill('Good evening, and welcome.');
    await saveScreenshot(page, 'panel-sound-voice');
    await panel(page)
      .getByRole('button', { name: /^Generate Voice/ })
      .click();
    await toast(page, 'Voice generation queued').waitFor();
    expect(posts[0].body).toMatchObject({ voice_mode: 'clone', reference_transcript: '', text: 'Good evening, and welcome.' });
    expect(posts[0].body.reference_audio_path).toBeTruthy();
    await page.getByTestId('output-canvas').locator('audio').waitFor();
  });

  it('saves, renames and deletes a cloned voice, each kept across a server restart', async () => {
    const { page } = studio.browser;
    await openSound(page, 'Voice');
    await panel(page).getByRole('tab', { name: 'Clone Voice' }).click();
    await panel(page)
      .getByTestId('voice-reference-file')
      .setInputFiles({ name: 'me.wav', mimeType: 'audio/wav', buffer: silentWav(3) });
    await panel(page).getByText('me.wav').waitFor();
    await panel(page).getByRole('button', { name: 'Add to Your Voices' }).click();
    await panel(page).getByLabel('New voice name').fill('My voice');
    await panel(page).getByRole('button', { name: 'Save' }).click();
    await toast(page, 'Voice saved').waitFor();

    await studio.restartServer({ warmupSeconds: 0 });
    expect((await savedVoices()).map((v) => v.name)).toEqual(['My voice']);
    await reopen(page);
    await openSound(page, 'Voice');
    const list = panel(page).getByTestId('saved-voices');
    await list.getByText('My voice').waitFor();
    await list.getByRole('button', { name: 'Rename' }).click();
    await list.getByLabel('Voice name').fill('Narrator');
    await list.getByLabel('Voice name').press('Enter');
    await list.getByText('Narrator').waitFor();
    // The saved voice speaks as itself.
    const posts = recordPosts(page, '/api/harnoval/voice/generate');
    const [{ id }] = await savedVoices();
    await panel(page).getByLabel('Voice', { exact: true }).selectOption(`saved:${id}`);
    await panel(page).getByLabel('Text to speak').fill('This is my voice.');
    await panel(page)
      .getByRole('button', { name: /^Generate Voice/ })
      .click();
    await toast(page, 'Voice generation queued').waitFor();
    expect(posts[0].body).toMatchObject({ voice_mode: 'clone', text: 'This is my voice.' });

    await studio.restartServer({ warmupSeconds: 0 });
    expect((await savedVoices()).map((v) => v.name)).toEqual(['Narrator']);
    await reopen(page);
    await openSound(page, 'Voice');
    await panel(page).getByTestId('saved-voices').getByRole('button', { name: 'Delete' }).click();
    await toast(page, 'Voice deleted').waitFor();
    await studio.restartServer({ warmupSeconds: 0 });
    expect(await savedVoices()).toEqual([]);
  });

  it('records the microphone as the clone reference', async () => {
    const { page } = studio.browser;
    await openSound(page, 'Voice');
    await panel(page).getByRole('tab', { name: 'Clone Voice' }).click();
    await panel(page).getByRole('button', { name: 'Record Mic' }).click();
    const stop = panel(page).getByRole('button', { name: /^Stop \(\d+s \/ 10-30s\)$/ });
    await stop.waitFor();
    await expect.poll(() => stop.textContent(), { message: "the recording's Stop button counts seconds" }).toMatch(/Stop \([1-9]\d*s/);
    await saveScreenshot(page, 'panel-sound-recording');
    await stop.click();
    await toast(page, 'Mic recording uploaded').waitFor();
    await panel(page).getByText('Mic recording', { exact: true }).waitFor();
    const posts = recordPosts(page, '/api/harnoval/voice/generate');
    await panel(page).getByLabel('Text to speak').fill('Cloned from the microphone.');
    await panel(page)
      .getByRole('button', { name: /^Generate Voice/ })
      .click();
    await toast(page, 'Voice generation queued').waitFor();
    expect(posts[0].body).toMatchObject({ voice_mode: 'clone' });
    const reference = String(posts[0].body.reference_audio_path);
    expect(reference).toMatch(/^uploads\//);
    // The fake microphone's tone arrived as a real recording, not an empty file.
    const stored = await fetch(`${ORIGIN}/api/outputs/${reference.split('/').pop()}`);
    expect(stored.status).toBe(200);
    expect((await stored.arrayBuffer()).byteLength).toBeGreaterThan(1000);
  });
});
