import { GuideExample, GuideSection } from '../../widgets';

export function SoundGuide() {
  return (
    <GuideSection>
      <h4>Music</h4>
      <p>
        Describe the music with tags, add lyrics and set the musical parameters. Write tags comma-separated, from genre to production, and
        name specific instruments.
      </p>
      <GuideExample>
        indie folk, acoustic, warm, intimate, fingerpicked acoustic guitar, soft percussion, breathy clean female vocals, organic
      </GuideExample>
      <h4>Lyrics Format</h4>
      <p>
        Mark sections with labels such as [Verse 1], [Chorus - High Energy], [Guitar Solo], [Outro - Fade Out]. 6-10 syllables per line for
        rhythmic stability. Punctuation, capitals and parentheses shape the delivery; vocal tags such as [raspy vocal], [falsetto],
        [whisper] set the voice.
      </p>
      <h4>Operations</h4>
      <p>
        Start from an existing track to use it as inspiration, create a cover, remix a section, add a layer, isolate stems or extend it.
      </p>
      <h4>Voice</h4>
      <p>Pick a preset speaker or clone from a reference audio clip (10-30s recording). Supports multiple languages.</p>
      <h4>Video to Audio</h4>
      <p>Upload a video (max 15s) and the AI generates matching sound effects. Describe what you hear for better results.</p>
    </GuideSection>
  );
}
