import { GuideExample, GuideSection } from '../../widgets';

export function AnimateGuide() {
  return (
    <GuideSection>
      <h4>How to Write Video Prompts</h4>
      <p>
        Write as a <strong>single flowing paragraph</strong>, not a list of keywords. Cover these 6 aspects in order:
      </p>
      <ul>
        <li>
          <strong>Shot type</strong> — <em>"A cinematic wide shot"</em>, <em>"A medium close-up"</em>, <em>"A tracking shot"</em>
        </li>
        <li>
          <strong>Scene</strong> — Lighting, colors, textures, materials, spatial layout (left/right, foreground/background)
        </li>
        <li>
          <strong>Action</strong> — Present tense <strong>verbs</strong> drive motion. <em>"She steps forward, coat flapping"</em> — not{' '}
          <em>"a woman standing"</em>
        </li>
        <li>
          <strong>Characters</strong> — Physical details: age, clothing, hair, posture. Show emotion through gesture, not labels
        </li>
        <li>
          <strong>Camera</strong> — <strong>One</strong> movement per clip: <em>"slow dolly in"</em>, <em>"camera orbits"</em>,{' '}
          <em>"static locked-off frame"</em>
        </li>
        <li>
          <strong>Audio</strong> — Always describe sound: <em>"rustling leaves"</em>, <em>"muffled city traffic"</em>,{' '}
          <em>"distant birdsong"</em>
        </li>
      </ul>
      <h4>Example</h4>
      <GuideExample>
        A cinematic medium shot captures a young woman in a wool coat walking along a forest path of amber leaves. Golden hour light filters
        through the canopy, casting warm shadows across mossy ground. She moves deliberately, fingers trailing along birch bark. The camera
        tracks alongside her at a gentle pace. Rustling leaves mingle with distant birdsong.
      </GuideExample>
      <h4>Modes</h4>
      <p>
        <strong>Fast</strong> = quick iterations. <strong>Best</strong> = highest quality, slower. Source image = first frame; last/mid
        frames are optional structural guides. Audio file enables audio-reactive generation.
      </p>
      <h4>What to Avoid</h4>
      <ul>
        <li>
          Static, photo-like descriptions — always describe <strong>movement</strong>
        </li>
        <li>Text, logos, or readable signage</li>
        <li>More than 2-3 moving subjects at once</li>
        <li>Multiple conflicting camera movements</li>
        <li>
          Emotional labels without physical cues — <em>sad</em> → describe the posture instead
        </li>
      </ul>
      <h4>Duration Pacing</h4>
      <ul>
        <li>
          <strong>3s</strong> — One action, one camera move
        </li>
        <li>
          <strong>5s</strong> — Action sequence + ambient secondary motion
        </li>
        <li>
          <strong>8-20s</strong> — 2-3 related micro-actions, atmosphere shifts — still one continuous shot
        </li>
      </ul>
    </GuideSection>
  );
}

export const REFERENCE_ADVICE = [
  'If you attach a reference image, don’t just write "apply the style of the image" — that won’t work well. Describe the style you see in the reference image in your own words.',
  'For example, if your reference is an Impressionist painting:\n• "Impressionist oil painting with soft dappled light, visible brushstrokes, and a warm pastel palette"',
  'If your reference is a neon cyberpunk scene:\n• "Dark cyberpunk city with neon pink and blue lighting, rain-slicked streets, and lens flares"',
  'The model needs you to spell out the style — it can’t read the reference on its own.',
].join('\n\n');
