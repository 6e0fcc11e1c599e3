import { useEffect, type KeyboardEvent } from 'react';
import { GenerateButton, measureVideo, takeSubmitKey, useQueueSubmit, panelLayout as frame } from '../../widgets';
import { showToast } from '../../shell/feedback';
import { submitJob } from '../../shell/stores';
import { FoleyForm } from './FoleyForm';
import { loadSoundLists } from './loadSoundLists';
import { buildFoleyBody, buildMusicBody, buildVoiceBody, musicProblem, voiceProblem } from './model/soundBodies';
import { foleyMaxClipSeconds, soundSubModes, type SoundSubMode } from './model/soundOptions';
import { MusicForm } from './MusicForm';
import { SoundGuide } from './SoundGuide';
import { useSoundStore } from './soundStore';
import { useFoleySource, type FoleySource } from './useFoleySource';
import { VoiceForm } from './VoiceForm';

const generateLabels: Record<SoundSubMode, string> = {
  music: 'Generate Music',
  foley: 'Generate Audio',
  voice: 'Generate Voice',
};

const fail = (message: string) => showToast(message, 'error');

/** Queues the job of the form shown; a failed check shows its toast and sends nothing. */
async function submitSound(subMode: SoundSubMode, foley: FoleySource): Promise<void> {
  const s = useSoundStore.getState();
  if (subMode === 'music') {
    const problem = musicProblem(s, s.modelStatus);
    if (problem) return fail(problem);
    await submitJob('/harnoval/music/generate', buildMusicBody(s));
    showToast('Music generation queued', 'success');
  } else if (subMode === 'voice') {
    const problem = voiceProblem(s);
    if (problem) return fail(problem);
    await submitJob('/harnoval/voice/generate', buildVoiceBody(s));
    showToast('Voice generation queued', 'success');
  } else {
    if (!foley.path || !foley.target) return fail('Select or upload a video first');
    if (!foley.trim) {
      // A failed check does not hold the job back.
      const duration = await measureVideo(foley.target).catch(() => null);
      if (duration !== null && duration > foleyMaxClipSeconds) {
        await foley.openTrim();
        return;
      }
    }
    await submitJob('/harnoval/foley/generate', buildFoleyBody(foley.path, s.foleyPrompt, foley.trim));
    showToast('Video-to-audio generation queued', 'success');
  }
}

const modelFor: Record<SoundSubMode, 'ace_step_sft' | 'hunyuan_foley' | 'qwen_tts'> = {
  music: 'ace_step_sft',
  foley: 'hunyuan_foley',
  voice: 'qwen_tts',
};

/** The sound studio: music, voice and video to audio. */
export function SoundPanel() {
  const subMode = useSoundStore((s) => s.subMode);
  const setSubMode = useSoundStore((s) => s.setSubMode);
  const modelReady = useSoundStore((s) => s.modelStatus[modelFor[s.subMode]]);
  const foley = useFoleySource();
  const { submitting: busy, run } = useQueueSubmit('Generation');

  useEffect(() => {
    void loadSoundLists(useSoundStore.getState());
  }, []);

  const submit = () => run(() => submitSound(subMode, foley));
  const onKeyDown = (e: KeyboardEvent) => {
    if (takeSubmitKey(e)) void submit();
  };

  const label = busy ? 'Generating...' : generateLabels[subMode];
  const countedLabel = busy ? undefined : (badge: string) => `${generateLabels[subMode]} · ${badge}`;

  return (
    <div className={frame.panel} data-testid="sound-panel">
      <SoundGuide />
      <div className={frame.segmented} role="tablist">
        {soundSubModes.map((m) => (
          <button
            type="button"
            key={m.key}
            role="tab"
            aria-selected={subMode === m.key}
            className={subMode === m.key ? `${frame.segment} ${frame.segmentOn}` : frame.segment}
            onClick={() => setSubMode(m.key)}
          >
            {m.label}
          </button>
        ))}
      </div>
      {subMode === 'music' && <MusicForm onKeyDown={onKeyDown} />}
      {subMode === 'voice' && <VoiceForm onKeyDown={onKeyDown} />}
      {subMode === 'foley' && <FoleyForm source={foley} onKeyDown={onKeyDown} />}
      <div className={frame.foot}>
        <GenerateButton label={label} counted={countedLabel} disabled={busy || !modelReady} onClick={() => void submit()} height={44} />
      </div>
    </div>
  );
}
